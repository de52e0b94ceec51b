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
// Fills `out` and returns "" when the bytes are a whole, undamaged profile; otherwise leaves
// `out` empty and returns why they were refused.
std::string decode(std::string_view bytes, Values& out);
uint64_t checksum(std::string_view bytes);

}  // namespace profile_format

class FileProfileStore final : public ProfileStore {
public:
    // Loads the profile of `folder` (which must exist to be saved into). Never throws: a
    // damaged file is logged and the previous save, or else an empty profile, is used.
    FileProfileStore(std::string folder, Log* log, FileOps& ops = FileOps::posix());

    bool has(std::string_view key) const override;
    int32_t get_int(std::string_view key) const override;
    std::string get_string(std::string_view key) const override;
    void set_int(std::string_view key, int32_t value) override;
    void set_string(std::string_view key, std::string_view value) override;
    std::vector<std::string> keys() const override;
    void clear() override;
    // Writes the profile when it changed since the last save; no change, no I/O. On failure
    // the change stays pending for the next call and the files on disk are left as they were.
    bool flush() override;
    uint64_t revision() const override { return revision_; }

    // Runs after every save that reached the disk: the web build copies the folder to
    // IndexedDB here.
    std::function<void()> after_durable_write;

    const std::string& main_path() const { return main_; }
    const std::string& previous_path() const { return prev_; }
    const std::string& damaged_path() const { return damaged_; }

private:
    void load();
    std::string read_file(const std::string& path, profile_format::Values& out, bool& missing);
    std::string save();
    std::string write_file(const std::string& path, std::string_view bytes);
    std::string sync_folder();
    void log(Log::Level level, const std::string& line) const;

    std::string folder_, main_, prev_, tmp_, damaged_;
    Log* log_;
    FileOps* ops_;
    profile_format::Values values_;
    bool dirty_ = false;         // changed since the last save
    uint64_t revision_ = 0;      // changes since the store was made
    bool main_is_save_ = false;  // the main file holds a whole save, so rotate it into prev
    int failed_flushes_ = 0;     // failures since the last save; only the first is a warning
};

}  // namespace sky
