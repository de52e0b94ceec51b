// A child process saves generation after generation and is killed with SIGKILL at a random
// moment; a fresh start must then load a whole save no older than the last one reported done.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>

#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

// Sleeps a little after every call, so kills land between the steps of a save (between the
// two renames above all) far more often than at full speed.
class DawdlingOps : public FileOps {
public:
    int open(const std::string& p, int f, int m) override { return pause(FileOps::open(p, f, m)); }
    ssize_t write(int fd, const void* d, size_t n) override {
        return pause(FileOps::write(fd, d, n));
    }
    int fsync(int fd) override { return pause(FileOps::fsync(fd)); }
    int rename(const std::string& a, const std::string& b) override {
        return pause(FileOps::rename(a, b));
    }

private:
    template <class T>
    T pause(T result) {
        timespec t{0, 200'000};
        nanosleep(&t, nullptr);
        return result;
    }
};

// The child: from what it finds on disk, saves the next generations and reports each one
// through `report` once flush has returned.
[[noreturn]] void save_until_killed(const std::string& folder, bool dawdle, int report) {
    DawdlingOps slow;
    FileProfileStore s(folder, test::unread_log(), dawdle ? slow : FileOps::posix());
    int g = test::generation_of(s);
    if (g < 0) _exit(3);
    for (;;) {
        test::write_generation(s, ++g);
        if (!s.flush()) _exit(4);
        if (write(report, &g, sizeof g) != sizeof g) _exit(5);
    }
}

struct Tally {
    int trials = 0, newer_than_reported = 0, from_previous = 0;
};

void run_trials(int trials, bool dawdle, uint32_t seed, Tally& tally) {
    test::TempDir dir;
    std::mt19937 rng(seed);
    int loaded = 0;  // the generation on disk before each trial
    for (int t = 0; t < trials; ++t) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            save_until_killed(dir.path, dawdle, fds[1]);
        }
        close(fds[1]);
        timespec wait{0, long(rng() % 15'000'000)};
        nanosleep(&wait, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child gave up with code " << WEXITSTATUS(status);

        int reported = loaded, g = 0;
        while (read(fds[0], &g, sizeof g) == sizeof g) reported = g;
        close(fds[0]);

        MemoryLog log;
        FileProfileStore s(dir.path, log);
        loaded = test::generation_of(s);
        ASSERT_GE(loaded, 0) << "trial " << t << ": a mix of two saves";
        ASSERT_TRUE(loaded == reported || loaded == reported + 1)
            << "trial " << t << ": loaded " << loaded << " after " << reported << " was reported";
        for (auto& line : log.lines) ASSERT_EQ(line.level, Log::Level::debug) << line.text;
        ++tally.trials;
        tally.newer_than_reported += loaded == reported + 1;
        tally.from_previous += !log.lines.empty();
    }
}

TEST(ProfileStoreCrash, killed_mid_save_leaves_the_last_or_the_newer_whole_save) {
    Tally fast, slow;
    run_trials(120, false, 1, fast);
    run_trials(120, true, 2, slow);
    // A kill between the two renames leaves only the previous copy: the dawdling child must
    // have met that moment, or the fallback went untested.
    EXPECT_GT(slow.from_previous, 0);
    RecordProperty("fast_newer_than_reported", fast.newer_than_reported);
    RecordProperty("slow_newer_than_reported", slow.newer_than_reported);
    RecordProperty("slow_loaded_from_previous", slow.from_previous);
    RecordProperty("fast_loaded_from_previous", fast.from_previous);
}

}  // namespace
}  // namespace sky
