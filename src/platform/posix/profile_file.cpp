// The profile file: its format, loading with a fallback to the previous save, durable saves.
#include "platform/posix/profile_file.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace sky {

namespace profile_format {

namespace {

// Turns the profile into checksummed bytes and back, and keeps it in a folder as a main file and
// the save before it. The constructor loads main or, failing that, the previous save; getters and
// setters then work on the map in memory, and flush or the destructor writes the whole map through
// save. Three pieces of state steer the writing: dirty_ says there is something to write, saving_
// whether writing is allowed or failing, and main_is_save_ whether main may be rotated into prev.
constexpr std::string_view magic = "SKYP";
// The header is 4 bytes of magic, 4 of version and 4 of entry count; the trailer is the checksum.
// An empty profile is therefore 20 bytes, the least decode accepts.
constexpr size_t header_bytes = 12, trailer_bytes = 8;
constexpr uint8_t kind_int = 1, kind_string = 2;

// Lowest byte first whatever the machine's own order: 258 is written as 02 01 00 00.
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void put_u64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Does not check the range: the caller makes sure that `at + bytes` lies within `b`.
uint64_t get_le(std::string_view b, size_t at, int bytes) {
    uint64_t v = 0;
    // Without the uint8_t cast a byte of 0x80 or more could be sign-extended where char is signed,
    // and would set every higher bit.
    for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}

// Hands out the body's bytes and refuses any length that runs past its end.
class Reader {
public:
    explicit Reader(std::string_view body) : body_(body) {}
    bool take(size_t n, std::string_view& out) {
        // Compares with what is left instead of adding n to pos_, as that sum could wrap for a
        // huge length where size_t has 32 bits. pos_ never passes the size, so the subtraction
        // cannot wrap.
        if (n > body_.size() - pos_) return false;
        out = body_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    bool number(int bytes, uint64_t& out) {
        std::string_view b;
        if (!take(bytes, b)) return false;
        out = get_le(b, 0, bytes);
        return true;
    }
    bool at_end() const { return pos_ == body_.size(); }

private:
    std::string_view body_;
    size_t pos_ = 0;
};

}  // namespace

// The multiplication is meant to wrap at 64 bits. Changing anything here makes decode refuse every
// existing profile.
uint64_t checksum(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (char c : bytes) h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h;
}

// The map is sorted by key, so equal values always give equal bytes.
std::string encode(const Values& values) {
    std::string out(magic);
    put_u32(out, version);
    put_u32(out, uint32_t(values.size()));
    for (auto& [key, value] : values) {
        auto* i = std::get_if<int32_t>(&value);
        out.push_back(char(i ? kind_int : kind_string));
        put_u32(out, uint32_t(key.size()));
        out += key;
        if (i) {
            // A negative number goes out as its two's complement, -1 as four FF bytes, and decode
            // casts it back the same way.
            put_u32(out, uint32_t(*i));
        } else {
            auto& s = std::get<std::string>(value);
            put_u32(out, uint32_t(s.size()));
            out += s;
        }
    }
    // The checksum is computed before its own bytes are appended, so it covers the header and
    // entries only.
    put_u64(out, checksum(out));
    return out;
}

// The size is checked before any fixed position is read, and the version before the checksum, so a
// file of another version is reported as such and not as damage.
bool decode(std::string_view bytes, Values& out, std::string& why) {
    out.clear();
    why.clear();
    if (bytes.empty())
        why = "empty file";
    else if (bytes.size() < header_bytes + trailer_bytes)
        why = "truncated (" + std::to_string(bytes.size()) + " bytes)";
    else if (bytes.substr(0, magic.size()) != magic)
        why = "not a profile file";
    else if (auto v = get_le(bytes, 4, 4); v != version)
        why = "unsupported version " + std::to_string(v);
    if (!why.empty()) return false;
    // For the 20-byte empty profile this is 12, which leaves the reader no bytes at all.
    size_t body_end = bytes.size() - trailer_bytes;
    if (checksum(bytes.substr(0, body_end)) != get_le(bytes, body_end, 8)) {
        why = "checksum mismatch (damaged or truncated)";
        return false;
    }

    uint64_t count = get_le(bytes, 8, 4);
    Reader r(bytes.substr(header_bytes, body_end - header_bytes));
    // The count needs no limit of its own: an entry takes at least 9 bytes, so a count that is too
    // large soon runs past the end and stops the loop.
    for (uint64_t n = 0; n < count && why.empty(); ++n) {
        std::string_view key, text;
        uint64_t kind = 0, length = 0, number = 0;
        if (!r.number(1, kind) || !r.number(4, length) || !r.take(length, key)) {
            why = "entry " + std::to_string(n) + " runs past the end";
        } else if (kind == kind_int) {
            if (!r.number(4, number))
                why = "entry " + std::to_string(n) + " runs past the end";
            else if (!out.emplace(key, int32_t(uint32_t(number))).second)
                why = "duplicate key";
        } else if (kind == kind_string) {
            // The key has been taken by now, so `length` is free to hold the string's length.
            if (!r.number(4, length) || !r.take(length, text))
                why = "entry " + std::to_string(n) + " runs past the end";
            else if (!out.emplace(key, std::string(text)).second)
                why = "duplicate key";
        } else {
            why = "entry " + std::to_string(n) + " has unknown kind " + std::to_string(kind);
        }
    }
    if (why.empty() && !r.at_end()) why = "bytes after the last entry";
    if (why.empty()) return true;
    // Entries decoded before the fault are dropped too, so a profile is taken whole or not at all.
    out.clear();
    return false;
}

}  // namespace profile_format

namespace {

// An empty folder gives the bare name, relative to the current folder; "/" in front would point to
// the root.
std::string join(const std::string& folder, const char* name) {
    return folder.empty() ? name : folder + "/" + name;
}

int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Members are initialized in the order the class declares them, so folder_ is set before the paths
// joined from it, and log_ and ops_ before load uses them.
FileProfileStore::FileProfileStore(std::string folder, Log& log, FileOps& ops)
    : monotonic_ms(steady_ms),
      folder_(std::move(folder)),
      main_(join(folder_, "profile.dat")),
      prev_(join(folder_, "profile.prev")),
      tmp_(join(folder_, "profile.tmp")),
      damaged_(join(folder_, "profile.damaged")),
      log_(log),
      ops_(ops) {
    load();
}

// The last attempt does not wait for the retry time, as no later one will come. The hooks can run
// here, so whatever they refer to must still be alive.
FileProfileStore::~FileProfileStore() {
    if (!dirty_) return;
    std::string why = "saving is off for this run";
    if (saving_ != ProfileSaving::off) {
        if (before_write) before_write();
        if (save(why)) {
            if (after_durable_write) after_durable_write();
            return;
        }
    }
    log_.error("profile: the changes since the last save are lost, " + folder_ +
               " keeps the save before them (" + why + ")");
}

bool FileProfileStore::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// A missing key and a key holding a string both read as 0; has tells a missing key from a stored
// 0.
int32_t FileProfileStore::get_int(std::string_view key) const {
    auto it = values_.find(key);
    auto* i = it == values_.end() ? nullptr : std::get_if<int32_t>(&it->second);
    return i ? *i : 0;
}

std::string FileProfileStore::get_string(std::string_view key) const {
    auto it = values_.find(key);
    auto* s = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
}

void FileProfileStore::set_int(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        auto* i = std::get_if<int32_t>(&it->second);
        if (i && *i == value) return;  // the menu rewrites every key on each save
        // Also replaces a value of the other type, so a key can change from string to int.
        it->second = value;
    }
    changed();
}

void FileProfileStore::set_string(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::string(value));
    } else {
        auto* s = std::get_if<std::string>(&it->second);
        if (s && *s == value) return;
        it->second = std::string(value);
    }
    changed();
}

std::vector<std::string> FileProfileStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& entry : values_) out.push_back(entry.first);
    return out;
}

void FileProfileStore::clear() {
    // Clearing an empty profile changes nothing and so causes no write.
    if (values_.empty()) return;
    values_.clear();
    changed();
}

void FileProfileStore::changed() {
    dirty_ = true;
    // Lets the next flush try again at once, even when the retry time has not come.
    changed_since_failure_ = true;
    note_change();
}

bool FileProfileStore::flush() {
    if (!dirty_) return true;
    // The changes stay in memory and dirty_ stays set, so the destructor can log that they are
    // lost.
    if (saving_ == ProfileSaving::off) return false;
    // A failing save waits for a change or for its retry time: a full disk is not written to
    // sixty times a second.
    if (saving_ == ProfileSaving::failing && !changed_since_failure_ &&
        monotonic_ms() < retry_at_ms_)
        return false;
    // Runs before save encodes the values, so anything the hook sets in the store goes into this
    // same write.
    if (before_write) before_write();
    std::string why;
    if (!save(why)) {
        saving_ = ProfileSaving::failing;
        changed_since_failure_ = false;
        // Counted from the end of the failed attempt, so a slow device still gets the whole pause.
        retry_at_ms_ = monotonic_ms() + retry_ms;
        if (failed_saves_++ == 0)
            log_.warning("profile: could not save " + main_ + " (" + why +
                         "); the changes are kept in memory and retried");
        return false;
    }
    if (failed_saves_ > 0)
        log_.debug("profile: saved after " + std::to_string(failed_saves_) + " failed attempts");
    failed_saves_ = 0;
    saving_ = ProfileSaving::working;
    // Cleared before the hook runs, so a change the hook makes stays pending for the next flush.
    dirty_ = false;
    if (after_durable_write) after_durable_write();
    return true;
}

// The main file is the newest save and prev the one before. Rotating main into prev and then
// renaming the finished temporary file over main means a crash leaves one of: main whole and
// prev whole; main missing and prev the newest save; main the new save. Each loads a whole save.
// The temporary file is fsynced before it is renamed, so a rename that reaches the disk never
// names a file whose bytes did not; the folder is fsynced last, and only then is the save done.
bool FileProfileStore::save(std::string& why) {
    if (!write_synced(ops_, tmp_, profile_format::encode(values_), why)) {
        ops_.unlink(tmp_);  // a full disk wants its space back
        return false;
    }
    // False when main was missing or refused at load. Rotating then could put a damaged file over
    // the good previous save.
    if (main_is_save_) {
        // ENOENT means main has vanished since it was loaded or saved; there is nothing to rotate,
        // and the save goes on.
        if (ops_.rename(main_, prev_) != 0 && errno != ENOENT) {
            why = failed_call("rename", main_, errno);
            ops_.unlink(tmp_);
            return false;
        }
        // Main has been moved away. If the next rename fails, the retry must leave prev alone,
        // since it now holds the newest save.
        main_is_save_ = false;
    }
    if (ops_.rename(tmp_, main_) != 0) {
        why = failed_call("rename", tmp_, errno);
        ops_.unlink(tmp_);
        return false;
    }
    main_is_save_ = true;
    // If this sync fails, the save counts as failed and is tried again, though main already holds
    // the new bytes.
    return sync_folder(ops_, folder_, why);
}

void FileProfileStore::load() {
    Unusable main_kind{}, prev_kind{};
    std::string main_why, prev_why;
    if (read_file(main_, values_, main_kind, main_why)) {
        main_is_save_ = true;
        return;
    }
    // read_file empties values_ first, so if this fails as well the game starts with an empty
    // profile.
    bool prev_ok = read_file(prev_, values_, prev_kind, prev_why);
    // Comes before any rename. Main may be whole but out of reach for now, so even a good previous
    // save is only played from, not saved over.
    if (main_kind == Unusable::unreadable) return switch_saving_off(main_why, prev_ok);
    if (!prev_ok && prev_kind == Unusable::unreadable) return switch_saving_off(prev_why, false);

    // Keep a damaged main file for whoever wants to rescue it; the next save replaces main.
    bool main_missing = main_kind == Unusable::missing;
    std::string kept;
    // Reached only for a file that was read and refused. If the rename fails, main stays where it
    // is and the message does not claim a copy was kept.
    if (!main_missing && ops_.rename(main_, damaged_) == 0) kept = "; it is kept as " + damaged_;
    if (prev_ok) {
        if (main_missing)
            log_.debug("profile: " + main_ + " is missing; loaded the previous save " + prev_);
        else
            log_.warning("profile: " + main_ + " is unusable (" + main_why +
                         "); loaded the previous save " + prev_ + kept);
    } else if (!(main_missing && prev_kind == Unusable::missing)) {
        // When both files are missing it is a first run, and nothing is logged.
        log_.warning("profile: " + main_ + " is unusable (" + main_why +
                     ") and so is the previous save " + prev_ + " (" + prev_why +
                     "); starting with an empty profile" + kept);
    }
}

void FileProfileStore::switch_saving_off(const std::string& why, bool on_previous) {
    // flush returns before it could change this state, so it lasts as long as the store.
    saving_ = ProfileSaving::off;
    log_.error("profile: cannot read the saves in " + folder_ + " (" + why +
               "); saving is off for this run so nothing there is overwritten, and the game "
               "plays on " +
               (on_previous ? "the previous save" : "an empty profile") + " in memory");
}

// `kind` means something only when this returns false.
bool FileProfileStore::read_file(const std::string& path, profile_format::Values& out,
                                 Unusable& kind, std::string& why) {
    out.clear();
    int fd = ops_.open(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        // Only ENOENT counts as missing. Taking a refused permission for a first run would let the
        // next save replace a good profile.
        kind = errno == ENOENT ? Unusable::missing : Unusable::unreadable;
        why = kind == Unusable::missing ? "missing" : failed_call("open", path, errno);
        return false;
    }
    std::string bytes;
    char chunk[16384];
    // Assumed from here on, so an oversized file or one decode rejects needs no further step; only
    // a failing read changes it.
    kind = Unusable::refused;
    why.clear();
    while (why.empty()) {
        ssize_t n = ops_.read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A folder in the file's place is there to be read, and is no profile.
            if (errno != EISDIR) kind = Unusable::unreadable;
            why = failed_call("read", path, errno);
        } else if (bytes.size() + size_t(n) > profile_format::max_file_bytes) {
            why = "file too large";
        } else {
            bytes.append(chunk, size_t(n));
        }
    }
    ops_.close(fd);
    // decode runs only on a file read to its end, so a read error is never mistaken for damage.
    return why.empty() && profile_format::decode(bytes, out, why);
}

}  // namespace sky
