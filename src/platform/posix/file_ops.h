#pragma once
// The few POSIX file calls the durable stores make, behind one class so tests can make any
// single step fail the way a full disk or a dying device does. The defaults call POSIX directly.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace sky {

class FileOps {
public:
    virtual ~FileOps() = default;
    // Each returns what the POSIX call returns and leaves errno set on failure.
    virtual int open(const std::string& path, int flags, int mode);
    virtual ssize_t read(int fd, void* data, size_t size);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);

    static FileOps& posix();  // the shared default
};

// The durable stores' shared steps. Each failure says why in `why`, naming the call, the path
// and errno.
std::string failed_call(const std::string& what, const std::string& path, int error);
// Writes the whole of `bytes` to `path` (created or emptied, private to the user) and syncs it
// to the device.
[[nodiscard]] bool write_synced(FileOps& ops, const std::string& path, std::string_view bytes,
                                std::string& why);
// Syncs a folder, so that a rename inside it survives a crash ("" is the current folder).
[[nodiscard]] bool sync_folder(FileOps& ops, const std::string& folder, std::string& why);
// Reads a whole file of at most max_bytes; `missing` tells a file that is not there.
[[nodiscard]] bool read_whole(FileOps& ops, const std::string& path, size_t max_bytes,
                              std::string& out, bool& missing, std::string& why);

}  // namespace sky
