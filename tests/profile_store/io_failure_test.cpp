// A save that fails at any one step: flush says so, one warning, nothing lost in memory, the
// files still load a whole save, and the save is retried at the next change or after a pause,
// never at every frame; what is pending at exit is saved then, or its loss is logged.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>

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

    int calls = 0;  // every call that reached this layer

    int open(const std::string& p, int f, int m) override {
        ++calls;
        if (hit(Call::open, p)) return fail();
        int fd = FileOps::open(p, f, m);
        if (fd >= 0) paths_[fd] = p;
        return fd;
    }
    ssize_t read(int fd, void* d, size_t n) override {
        ++calls;
        return FileOps::read(fd, d, n);
    }
    ssize_t write(int fd, const void* d, size_t n) override {
        ++calls;
        if (!hit(Call::write, paths_[fd])) return FileOps::write(fd, d, n);
        if (n > 1 && !wrote_half_) return wrote_half_ = true, FileOps::write(fd, d, n / 2);
        return fail();
    }
    int fsync(int fd) override {
        ++calls;
        return hit(Call::fsync, paths_[fd]) ? fail() : FileOps::fsync(fd);
    }
    int close(int fd) override {
        ++calls;
        bool h = hit(Call::close, paths_[fd]);
        paths_.erase(fd);
        int r = FileOps::close(fd);
        return h ? fail() : r;  // the descriptor is gone either way, as POSIX has it
    }
    int rename(const std::string& a, const std::string& b) override {
        ++calls;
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

// A store on the faulty calls whose clock the test moves.
struct Rig {
    test::TempDir dir;
    FaultyOps ops;
    MemoryLog log;
    int64_t now_ms = 0;
    int synced = 0;
    std::unique_ptr<FileProfileStore> store;

    Rig() { reopen(); }
    void reopen() {
        store.reset();
        store = std::make_unique<FileProfileStore>(dir.path, log, ops);
        store->monotonic_ms = [this] { return now_ms; };
        store->after_durable_write = [this] { ++synced; };
    }
    int loads() const {
        FileProfileStore fresh(dir.path, test::unread_log());
        return test::generation_of(fresh);
    }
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

TEST(ProfileStoreIoFailure, a_failed_step_loses_nothing_and_is_retried_at_a_change_or_a_pause) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Rig rig;
        FaultyOps& ops = rig.ops;
        FileProfileStore& s = *rig.store;
        ops.call = step.call;
        ops.suffix = *step.suffix ? step.suffix : rig.dir.path;
        ops.error = step.error;
        test::write_generation(s, 1);
        ASSERT_TRUE(s.flush());
        test::write_generation(s, 2);
        ASSERT_TRUE(s.flush());

        ops.armed = true;
        test::write_generation(s, 3);
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(s.saving(), ProfileSaving::failing) << "the game shows this";
        ASSERT_EQ(rig.log.lines.size(), 1u);
        EXPECT_EQ(rig.log.lines[0].level, Log::Level::warning);
        EXPECT_NE(rig.log.lines[0].text.find(s.main_path()), std::string::npos)
            << rig.log.lines[0].text;
        EXPECT_EQ(test::generation_of(s), 3) << "the change stays in memory";
        EXPECT_EQ(rig.synced, 2);
        EXPECT_EQ(rig.loads(), step.loads_after_failure);
        EXPECT_FALSE(std::filesystem::exists(rig.dir.file("profile.tmp"))) << "no space left taken";

        // The frames that follow touch nothing until the pause is over.
        int calls = ops.calls;
        rig.now_ms += FileProfileStore::retry_ms - 1;
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(ops.calls, calls) << "retried before the pause was over";
        rig.now_ms += 1;
        EXPECT_FALSE(s.flush()) << "still failing";
        EXPECT_GT(ops.calls, calls) << "not retried after the pause";
        EXPECT_EQ(rig.log.lines.size(), 1u) << "one warning for a run of failures";

        // The fault is gone: a change is saved at once, with no pause.
        ops.armed = false;
        calls = ops.calls;
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(ops.calls, calls);
        test::write_generation(s, 4);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(s.saving(), ProfileSaving::working);
        EXPECT_EQ(rig.synced, 3);
        EXPECT_EQ(rig.loads(), 4);
        // The copy before the newest is a whole save too.
        std::filesystem::remove(s.main_path());
        int g = rig.loads();
        EXPECT_TRUE(g == 2 || g == 3) << g;
    }
}

TEST(ProfileStoreIoFailure, what_is_pending_at_exit_is_saved_or_its_loss_logged) {
    for (bool fault_lasts : {false, true}) {
        SCOPED_TRACE(fault_lasts ? "the disk stays full" : "the disk has room again");
        Rig rig;
        test::write_generation(*rig.store, 1);
        ASSERT_TRUE(rig.store->flush());
        rig.ops.armed = true;
        rig.ops.suffix = "profile.tmp";
        rig.ops.call = Call::write;
        rig.ops.error = ENOSPC;
        // The player picks a language on a full disk and quits before the retry is due.
        rig.store->set_string("lunguage", "rus");
        EXPECT_FALSE(rig.store->flush());
        rig.ops.armed = fault_lasts;
        rig.log.lines.clear();
        rig.store.reset();

        FileProfileStore fresh(rig.dir.path, test::unread_log());
        EXPECT_EQ(fresh.get_string("lunguage"), fault_lasts ? "" : "rus");
        if (!fault_lasts) {
            EXPECT_TRUE(rig.log.lines.empty());
            continue;
        }
        ASSERT_EQ(rig.log.lines.size(), 1u);
        EXPECT_EQ(rig.log.lines[0].level, Log::Level::error);
        EXPECT_NE(rig.log.lines[0].text.find("lost"), std::string::npos) << rig.log.lines[0].text;
        EXPECT_NE(rig.log.lines[0].text.find(rig.dir.path), std::string::npos);
    }
}

TEST(ProfileStoreIoFailure, missing_folder_fails_the_flush_without_crashing) {
    test::TempDir dir;
    MemoryLog log;
    {
        FileProfileStore s(dir.file("not/there"), log);
        s.set_int("almaz", 1);
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(s.saving(), ProfileSaving::failing);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(s.get_int("almaz"), 1);
    }
    EXPECT_EQ(log.lines.size(), 2u) << "the loss at exit is logged";
}

}  // namespace
}  // namespace sky
