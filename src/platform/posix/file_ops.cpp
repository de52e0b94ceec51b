// The POSIX file calls behind FileOps, and the durable stores' shared steps.
#include "platform/posix/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sky {

// Hands each FileOps method straight to the C library and builds three larger steps on top:
// writing a whole file to the device, syncing a folder and reading a whole file. Each step works
// through the FileOps it is given, closes the descriptor it opened and reports failure as false
// with a text in `why`. None of them renames or removes a file, so the order that makes a
// replacement survive a crash is up to the caller.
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

// Gives texts such as "open a/b: Permission denied".
std::string failed_call(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

bool write_synced(FileOps& ops, const std::string& path, std::string_view bytes, std::string& why) {
    why.clear();
    // O_TRUNC drops the old contents at once, so a failure further on leaves a partial file at
    // `path`. The mode counts only when the file is created.
    int fd = ops.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = failed_call("open", path, errno);
        return false;
    }
    // A write may take only part: if 4 of 10 bytes go, the next round offers the other 6. EINTR
    // sets no reason, so the loop simply tries again.
    while (!bytes.empty() && why.empty()) {
        ssize_t n = ops.write(fd, bytes.data(), bytes.size());
        if (n > 0)
            bytes.remove_prefix(size_t(n));
        else if (n == 0)
            why = failed_call("write", path, ENOSPC);
        else if (errno != EINTR)
            why = failed_call("write", path, errno);
    }
    if (why.empty() && ops.fsync(fd) != 0) why = failed_call("fsync", path, errno);
    // close can report a write the device refused late.
    if (ops.close(fd) != 0 && why.empty()) why = failed_call("close", path, errno);
    return why.empty();
}

bool sync_folder(FileOps& ops, const std::string& folder_in, std::string& why) {
    // The conditional yields a temporary string, which the const reference keeps alive to the end
    // of the function.
    const std::string& folder = folder_in.empty() ? "." : folder_in;
    int fd = ops.open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        why = failed_call("open", folder, errno);
        return false;
    }
    const bool ok = ops.fsync(fd) == 0;
    // The text is built before close, which could change errno.
    if (!ok) why = failed_call("fsync", folder, errno);
    ops.close(fd);
    return ok;
}

bool read_whole(FileOps& ops, const std::string& path, size_t max_bytes, std::string& out,
                bool& missing, std::string& why) {
    out.clear();
    why.clear();
    int fd = ops.open(path, O_RDONLY | O_CLOEXEC, 0);
    missing = fd < 0 && errno == ENOENT;
    if (fd < 0) {
        why = missing ? "missing" : failed_call("open", path, errno);
        return false;
    }
    char chunk[16384];
    while (why.empty()) {
        ssize_t n = ops.read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            why = failed_call("read", path, errno);
        else if (out.size() + size_t(n) > max_bytes)
            why = "file too large";
        else
            out.append(chunk, size_t(n));
    }
    ops.close(fd);
    // The chunks read before a failure are dropped, so a caller never sees part of a file.
    if (!why.empty()) out.clear();
    return why.empty();
}

}  // namespace sky
