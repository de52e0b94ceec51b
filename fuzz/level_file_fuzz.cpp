// Fuzzes the level file reader and validator with whole files.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "check.h"
#include "content/level_file.h"

namespace {

using sky::fuzz::check;

// The reader takes a path; a memory file behind /proc spares the disk.
struct MemoryFile {
    int fd = memfd_create("level", MFD_CLOEXEC);
    std::string path = "/proc/self/fd/" + std::to_string(fd);

    void hold(const uint8_t* data, size_t size) {
        check(fd >= 0 && ftruncate(fd, 0) == 0, "the memory file is there");
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
            check(n > 0, "the memory file takes the input");
            done += size_t(n);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file;
    file.hold(data, size);
    sky::LevelData level;
    std::string error;
    if (sky::read_level(file.path, level, error)) return 0;
    // Text from the file reaches the message only made printable.
    check(error.rfind(file.path + ": ", 0) == 0, "a refusal names the file first");
    for (char c : error) check(c >= 0x20 && c < 0x7f, "a refusal is printable");
    return 0;
}
