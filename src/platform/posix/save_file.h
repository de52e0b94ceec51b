#pragma once
// The match save on disk: one file beside the profile, "match.sav", holding one snapshot (its
// format is in platform/core/snapshot.h). A save goes to "match.tmp", is synced and renamed over
// the last one, and the folder is synced, as the profile does: a crash leaves the old save or the
// new one, never a part. The file itself is not read here: whoever restores it checks it.
#include <functional>
#include <string>

#include "platform/posix/file_ops.h"
#include "platform/services/services.h"

namespace sky {

class FileSaveSlot final : public SaveSlot {
public:
    FileSaveSlot(std::string folder, Log& log, FileOps& ops = FileOps::posix());

    bool write(std::string_view bytes) override;
    bool read(std::string& out) const override;
    void remove() override;

    // Runs after every write or removal that reached the disk: the web build copies the folder
    // to IndexedDB here.
    std::function<void()> after_durable_write;

    const std::string& path() const { return main_; }

private:
    std::string folder_, main_, tmp_;
    Log& log_;
    FileOps& ops_;
    int failed_writes_ = 0;  // since the last good one; only the first is a warning
};

}  // namespace sky
