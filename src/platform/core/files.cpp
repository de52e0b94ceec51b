/*
 * Reads a whole file into memory under a size cap and lists a folder's regular files by name
 * ending, through POSIX calls.
 */
#include "platform/services/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sky {

// On failure `out` is untouched if nothing was read yet, else it may hold the part read so far.
bool read_file(const std::string& path, std::size_t max_bytes, std::string& out, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return false;
    }
    out.clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // Checked before appending, so `out` never outgrows the cap: with max_bytes 20000, a first
        // read of 16384 fits, and a second as long would make 32768 and is refused.
        if (out.size() + std::size_t(n) > max_bytes) {
            ::close(fd);
            why = "larger than " + std::to_string(max_bytes) + " bytes";
            return false;
        }
        out.append(buf, std::size_t(n));
    }
    ::close(fd);
    return true;
}

// A folder that cannot be opened gives an empty list, just like one without a match.
std::vector<std::string> list_files(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        struct stat st {};
        if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, so sorting keeps the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace sky
