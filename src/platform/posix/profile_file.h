#pragma once
// The player's profile on disk: every key lives in memory and the whole profile is written to
// one file when something changed. A save goes to a temporary file first and is renamed into
// place, and the save before it is kept, so a crash at any moment leaves a complete save behind.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/posix/file_ops.h"
#include "platform/services/services.h"

namespace sky {

// One profile file, all numbers little-endian:
//   "SKYP", u32 version, u32 entry count,
//   each entry: u8 kind (1 int, 2 string), u32 key length, the key's bytes,
//               then an i32 (int) or a u32 length and the string's bytes,
//   u64 FNV-1a of every byte before it.
namespace profile_format {

using Values = std::map<std::string, std::variant<int32_t, std::string>, std::less<>>;

constexpr uint32_t version = 1;
constexpr size_t max_file_bytes = 16 << 20;  // far above any real profile; bounds what we read

std::string encode(const Values& values);
// Fills `out` when the bytes are a whole, undamaged profile; otherwise leaves `out` empty and
// says in `why` why they were refused.
[[nodiscard]] bool decode(std::string_view bytes, Values& out, std::string& why);
uint64_t checksum(std::string_view bytes);

}  // namespace profile_format

// Loading: only a missing file, or one read whole and refused by the decoder, counts as damage
// (the previous save is used and a damaged main file is kept aside). Any other failure to open
// or read (permissions, a failing device, no descriptors or memory left) renames nothing and
// writes nothing: the game plays on in memory with saving switched off, so the saves stay as
// they are for the player to rescue. A missing folder reads as a first run.
//
// Saving: a failed save keeps every change in memory and is retried at the next change, or
// every `retry_ms` while nothing changes; the game shows `saving()` to the player. At
// destruction whatever is still pending is saved, or its loss is logged.
class FileProfileStore final : public ProfileStore {
public:
    // Loads the profile of `folder` (which must exist to be saved into). Never throws.
    FileProfileStore(std::string folder, Log& log, FileOps& ops = FileOps::posix());
    ~FileProfileStore() override;
    FileProfileStore(const FileProfileStore&) = delete;
    FileProfileStore& operator=(const FileProfileStore&) = delete;

    bool has(std::string_view key) const override;
    int32_t get_int(std::string_view key) const override;
    std::string get_string(std::string_view key) const override;
    void set_int(std::string_view key, int32_t value) override;
    void set_string(std::string_view key, std::string_view value) override;
    std::vector<std::string> keys() const override;
    void clear() override;
    // Writes the profile when it changed since the last save; no change, no I/O. On failure
    // the change stays pending and the files on disk are left as they were.
    bool flush() override;
    ProfileSaving saving() const override { return saving_; }

    // Runs before every attempt to write a save, and after every save that reached the disk:
    // the command-line tool reports its saves here, the web build copies the folder to
    // IndexedDB.
    std::function<void()> before_write;
    std::function<void()> after_durable_write;
    // Milliseconds of a clock that never goes back; spaces the retries of a failing save.
    std::function<int64_t()> monotonic_ms;
    static constexpr int64_t retry_ms = 3000;

    const profile_format::Values& values() const { return values_; }
    const std::string& main_path() const { return main_; }
    const std::string& previous_path() const { return prev_; }
    const std::string& damaged_path() const { return damaged_; }

private:
    // Why a file gave no profile: damage (missing, or refused whole) or a failure to read it.
    enum class Unusable { missing, refused, unreadable };

    void load();
    void switch_saving_off(const std::string& why, bool on_previous);
    [[nodiscard]] bool read_file(const std::string& path, profile_format::Values& out,
                                 Unusable& kind, std::string& why);
    [[nodiscard]] bool save(std::string& why);
    void changed();

    std::string folder_, main_, prev_, tmp_, damaged_;
    Log& log_;
    FileOps& ops_;
    profile_format::Values values_;
    bool dirty_ = false;         // changed since the last save
    bool main_is_save_ = false;  // the main file holds a whole save, so rotate it into prev
    ProfileSaving saving_ = ProfileSaving::working;
    bool changed_since_failure_ = false;  // a failing save is retried at once after a change
    int64_t retry_at_ms_ = 0;             // or once this time has come
    int failed_saves_ = 0;  // failures since the last save; only the first is a warning
};

}  // namespace sky
