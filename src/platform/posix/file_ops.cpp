// The POSIX file calls of the durable stores, called straight through.
#include "platform/posix/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace sky {

int FileOps::open(const std::string& path, int flags, int mode) {
    return ::open(path.c_str(), flags, mode);
}
ssize_t FileOps::read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
ssize_t FileOps::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileOps::fsync(int fd) { return ::fsync(fd); }
int FileOps::close(int fd) { return ::close(fd); }
int FileOps::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str());
}
int FileOps::unlink(const std::string& path) { return ::unlink(path.c_str()); }

FileOps& FileOps::posix() {
    static FileOps ops;
    return ops;
}

}  // namespace sky
