// A save that fails at any one step: flush says so, one warning, nothing lost in memory, the
// files still load a whole save, and the next flush writes the change.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

// Fails one kind of call on paths ending in `suffix`; a failing write first writes half of
// its bytes, as a disk that fills up does.
class FaultyOps : public FileOps {
public:
    enum class Call { open, write, fsync, close, rename };
    bool armed = false;
    Call call = Call::open;
    std::string suffix;
    int error = EIO;

    int open(const std::string& p, int f, int m) override {
        if (hit(Call::open, p)) return fail();
        int fd = FileOps::open(p, f, m);
        if (fd >= 0) paths_[fd] = p;
        return fd;
    }
    ssize_t write(int fd, const void* d, size_t n) override {
        if (!hit(Call::write, paths_[fd])) return FileOps::write(fd, d, n);
        if (n > 1 && !wrote_half_) return wrote_half_ = true, FileOps::write(fd, d, n / 2);
        return fail();
    }
    int fsync(int fd) override {
        return hit(Call::fsync, paths_[fd]) ? fail() : FileOps::fsync(fd);
    }
    int close(int fd) override {
        bool h = hit(Call::close, paths_[fd]);
        paths_.erase(fd);
        int r = FileOps::close(fd);
        return h ? fail() : r;  // the descriptor is gone either way, as POSIX has it
    }
    int rename(const std::string& a, const std::string& b) override {
        return hit(Call::rename, b) ? fail() : FileOps::rename(a, b);
    }

private:
    bool hit(Call c, const std::string& path) const {
        return armed && c == call && path.size() >= suffix.size() &&
               path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    int fail() {
        errno = error;
        return -1;
    }
    std::map<int, std::string> paths_;
    bool wrote_half_ = false;
};

using Call = FaultyOps::Call;

struct Step {
    const char* name;
    Call call;
    const char* suffix;  // "" matches the folder itself: its path is the scratch folder's
    int error;
    int loads_after_failure;  // the generation a fresh start sees while the fault lasts
};

// Generation 2 is saved (1 before it) when generation 3 fails to save.
const Step steps[] = {
    {"create the temporary file, disk full", Call::open, "profile.tmp", ENOSPC, 2},
    {"write the temporary file, disk full", Call::write, "profile.tmp", ENOSPC, 2},
    {"fsync the temporary file", Call::fsync, "profile.tmp", EIO, 2},
    {"close the temporary file", Call::close, "profile.tmp", EIO, 2},
    {"keep the main file as the previous save", Call::rename, "profile.prev", EIO, 2},
    {"rename the temporary file over the main file", Call::rename, "profile.dat", EIO, 2},
    // The renames are done by then: the new save is in place but not known durable.
    {"open the folder", Call::open, "", EMFILE, 3},
    {"fsync the folder", Call::fsync, "", EIO, 3},
};

TEST(ProfileStoreIoFailure, a_failed_step_loses_nothing_and_the_next_flush_saves) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        test::TempDir dir;
        FaultyOps ops;
        ops.call = step.call;
        ops.suffix = *step.suffix ? step.suffix : dir.path;
        ops.error = step.error;
        MemoryLog log;
        FileProfileStore s(dir.path, &log, ops);
        int synced = 0;
        s.after_durable_write = [&] { ++synced; };
        test::write_generation(s, 1);
        ASSERT_TRUE(s.flush());
        test::write_generation(s, 2);
        ASSERT_TRUE(s.flush());

        ops.armed = true;
        test::write_generation(s, 3);
        EXPECT_FALSE(s.flush());
        EXPECT_FALSE(s.flush()) << "still failing";
        ASSERT_EQ(log.lines.size(), 1u) << "one warning for a run of failures";
        EXPECT_EQ(log.lines[0].level, Log::Level::warning);
        EXPECT_NE(log.lines[0].text.find(s.main_path()), std::string::npos) << log.lines[0].text;
        EXPECT_EQ(test::generation_of(s), 3) << "the change stays in memory";
        EXPECT_EQ(synced, 2);
        {
            FileProfileStore fresh(dir.path, nullptr);
            EXPECT_EQ(test::generation_of(fresh), step.loads_after_failure);
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("profile.tmp"))) << "no space left taken";

        ops.armed = false;
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(synced, 3);
        {
            FileProfileStore fresh(dir.path, nullptr);
            EXPECT_EQ(test::generation_of(fresh), 3);
        }
        // The copy before the newest is a whole save too.
        std::filesystem::remove(s.main_path());
        FileProfileStore previous(dir.path, nullptr);
        int g = test::generation_of(previous);
        EXPECT_TRUE(g == 2 || g == 3) << g;
    }
}

TEST(ProfileStoreIoFailure, missing_folder_fails_the_flush_without_crashing) {
    test::TempDir dir;
    MemoryLog log;
    FileProfileStore s(dir.file("not/there"), &log);
    s.set_int("almaz", 1);
    EXPECT_FALSE(s.flush());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(s.get_int("almaz"), 1);
}

}  // namespace
}  // namespace sky
