// A save that cannot be read for any reason but damage (permissions left by a run with sudo, a
// failing device, no descriptors or memory left): nothing in the folder is renamed or written,
// the game plays on in memory with saving off, and one line names the folder and the reason.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

// Fails opening or reading the file whose name ends in `suffix`, and counts every call that
// could change the folder.
class UnreadableOps : public FileOps {
public:
    std::string suffix;
    bool at_read = false;  // fail the first read instead of the open
    int error = EIO;
    int changes = 0;

    int open(const std::string& p, int f, int m) override {
        if ((f & O_ACCMODE) != O_RDONLY || (f & O_CREAT)) ++changes;
        if (!at_read && matches(p)) {
            errno = error;
            return -1;
        }
        int fd = FileOps::open(p, f, m);
        if (fd >= 0) paths_[fd] = p;
        return fd;
    }
    ssize_t read(int fd, void* d, size_t n) override {
        if (at_read && matches(paths_[fd])) {
            errno = error;
            return -1;
        }
        return FileOps::read(fd, d, n);
    }
    ssize_t write(int fd, const void* d, size_t n) override {
        ++changes;
        return FileOps::write(fd, d, n);
    }
    int close(int fd) override {
        paths_.erase(fd);
        return FileOps::close(fd);
    }
    int rename(const std::string& a, const std::string& b) override {
        ++changes;
        return FileOps::rename(a, b);
    }
    int unlink(const std::string& p) override {
        ++changes;
        return FileOps::unlink(p);
    }

private:
    bool matches(const std::string& p) const { return p.ends_with(suffix); }
    std::map<int, std::string> paths_;
};

// Every file of the folder with its bytes.
std::map<std::string, std::string> folder_bytes(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (auto& e : std::filesystem::directory_iterator(folder))
        out[e.path().filename().string()] = test::read_bytes(e.path().string());
    return out;
}

enum class Main { whole, damaged, missing };

struct Case {
    const char* name;
    const char* unreadable;  // the file that cannot be read
    Main main;               // what the main file holds
    int plays_on;            // the generation the game goes on with in memory
};

// Generation 2 is the main file and 1 the previous save.
const Case cases[] = {
    {"main file unreadable", "profile.dat", Main::whole, 1},
    {"previous save unreadable behind a damaged main file", "profile.prev", Main::damaged, 0},
    {"previous save unreadable, main file missing", "profile.prev", Main::missing, 0},
};

const int errors[] = {EACCES, EIO, EMFILE, ENFILE, ENOMEM};

TEST(ProfileStoreReadFailure, nothing_is_renamed_or_written_and_saving_is_off) {
    for (const Case& c : cases)
        for (int error : errors)
            for (bool at_read : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::strerror(error) +
                             (at_read ? " at read" : " at open"));
                test::TempDir dir;
                {
                    FileProfileStore s(dir.path, test::unread_log());
                    test::write_generation(s, 1);
                    ASSERT_TRUE(s.flush());
                    test::write_generation(s, 2);
                    ASSERT_TRUE(s.flush());
                }
                if (c.main == Main::damaged) test::write_bytes(dir.file("profile.dat"), "junk");
                if (c.main == Main::missing) std::filesystem::remove(dir.file("profile.dat"));
                const auto before = folder_bytes(dir.path);

                UnreadableOps ops;
                ops.suffix = c.unreadable;
                ops.at_read = at_read;
                ops.error = error;
                MemoryLog log;
                {
                    FileProfileStore s(dir.path, log, ops);
                    EXPECT_EQ(s.saving(), ProfileSaving::off);
                    EXPECT_EQ(test::generation_of(s), c.plays_on);
                    ASSERT_EQ(log.lines.size(), 1u);
                    const std::string& line = log.lines[0].text;
                    EXPECT_NE(line.find(dir.path + " ("), std::string::npos) << line;
                    EXPECT_NE(line.find(std::strerror(error)), std::string::npos) << line;

                    // The player goes on and the game saves as usual, at every frame.
                    for (int g = 7; g <= 9; ++g) {
                        test::write_generation(s, g);
                        EXPECT_FALSE(s.flush());
                        EXPECT_EQ(test::generation_of(s), g);
                    }
                    log.lines.clear();
                }
                EXPECT_EQ(ops.changes, 0);
                EXPECT_TRUE(folder_bytes(dir.path) == before)
                    << "the folder changed: a save was renamed, written or removed";
                ASSERT_EQ(log.lines.size(), 1u) << "the loss at exit is logged";
                EXPECT_NE(log.lines[0].text.find("lost"), std::string::npos);

                // Once the file can be read again, the saves are all there.
                FileProfileStore again(dir.path, test::unread_log());
                EXPECT_EQ(again.saving(), ProfileSaving::working);
                EXPECT_EQ(test::generation_of(again), c.main == Main::whole ? 2 : 1);
            }
}

}  // namespace
}  // namespace sky
