#pragma once
// The few POSIX file calls the durable stores make, behind one class so tests can make any
// single step fail the way a full disk or a dying device does. The defaults call POSIX directly.
#include <sys/types.h>

#include <string>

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

}  // namespace sky
