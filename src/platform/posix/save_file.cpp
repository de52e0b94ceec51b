// The match save file: written through a synced temporary file and a rename.
#include "platform/posix/save_file.h"

#include <cerrno>

#include "platform/core/snapshot.h"

namespace sky {

namespace {

// An empty folder gives the bare name, relative to the working directory; "saves" gives
// "saves/match.sav".
std::string join(const std::string& folder, const char* name) {
    return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

FileSaveSlot::FileSaveSlot(std::string folder, Log& log, FileOps& ops)
    : folder_(std::move(folder)),
      main_(join(folder_, "match.sav")),
      tmp_(join(folder_, "match.tmp")),
      log_(log),
      ops_(ops) {}

bool FileSaveSlot::write(std::string_view bytes) {
    std::string why;
    bool ok = write_synced(ops_, tmp_, bytes, why);
    // Only a temporary file that was fully written and synced may replace the last save; errno is
    // read at once, before another call can change it.
    if (ok && ops_.rename(tmp_, main_) != 0) {
        why = failed_call("rename", tmp_, errno);
        ok = false;
    }
    if (ok) ok = sync_folder(ops_, folder_, why);
    if (!ok) {
        // If the folder sync was what failed, the rename has already taken the temporary name away
        // and this finds nothing to remove.
        ops_.unlink(tmp_);
        if (failed_writes_++ == 0)
            log_.warning("match save: could not write " + main_ + " (" + why + ")");
        return false;
    }
    failed_writes_ = 0;
    if (after_durable_write) after_durable_write();
    return true;
}

bool FileSaveSlot::read(std::string& out) const {
    bool missing = false;
    std::string why;
    if (read_whole(ops_, main_, snapshot_format::max_bytes, out, missing, why)) return true;
    // Having no save yet is an ordinary answer: false, without a warning.
    if (!missing) log_.warning("match save: " + why);
    return false;
}

void FileSaveSlot::remove() {
    // Nothing to remove is no error, but the observer is not called then, as nothing changed.
    if (ops_.unlink(main_) != 0) {
        if (errno != ENOENT) log_.warning("match save: " + failed_call("unlink", main_, errno));
        return;
    }
    std::string why;
    if (!sync_folder(ops_, folder_, why)) log_.warning("match save: " + why);
    if (after_durable_write) after_durable_write();
}

}  // namespace sky
