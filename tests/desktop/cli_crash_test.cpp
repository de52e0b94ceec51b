// The real skyloop-cli plays match after match on one profile folder and is killed with
// SIGKILL at random moments, in the middle of loading, playing and saving. Every start after a
// kill must load a whole profile no older than the last save the tool reported durable: the
// one it reported, or the one it was writing when it died.
//
// SKYLOOP_CRASH_KILLS sets how many kills (a short run by default); scripts/crash-test runs
// thousands and prints the figures of the last line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

using steady = std::chrono::steady_clock;

struct PlayRun {
    bool killed = false;   // SIGKILL ended it, not its own exit
    int code = -1;         // its exit code when it ended by itself
    std::string out, err;  // what it printed
    double seconds = 0;    // wall time from start to its end
};

// Starts `skyloop-cli --data-dir FOLDER play ARGS` with its output in files of `scratch`, and
// kills it after `kill_us` microseconds (never when negative).
PlayRun play(const std::string& scratch, const std::string& folder, const std::string& level,
             uint64_t seed, long kill_us) {
    const std::string out = scratch + "/out", err = scratch + "/err";
    const std::string seed_text = std::to_string(seed % 1000000000);
    // A kill before the child opens its files must not leave the last run's lines to be read.
    std::remove(out.c_str());
    std::remove(err.c_str());
    const auto start = steady::now();
    pid_t pid = fork();
    if (pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(120);
        execl(SKYLOOP_CLI, "skyloop-cli", "--data-dir", folder.c_str(), "play", "--level",
              level.c_str(), "--seed", seed_text.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    PlayRun r;
    if (pid < 0) return r;
    if (kill_us >= 0) {
        timespec wait{kill_us / 1'000'000, (kill_us % 1'000'000) * 1000};
        nanosleep(&wait, nullptr);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.seconds = std::chrono::duration<double>(steady::now() - start).count();
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = test::read_bytes(out);
    r.err = test::read_bytes(err);
    return r;
}

std::string digest_of(const profile_format::Values& v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  (unsigned long long)profile_format::checksum(profile_format::encode(v)));
    return text;
}

struct Figures {
    int kills = 0, completed = 0;
    int killed_mid_save = 0;       // a save had begun and was not reported done
    int loaded_newer = 0;          // a start found the save in flight at the kill
    int loaded_from_previous = 0;  // a start found only the previous copy (kill between renames)
};

// What a start may find: the last save reported durable, and every save begun after it.
class Expectation {
public:
    explicit Expectation(std::string first) { allowed_.insert(std::move(first)); }

    // Follows one run's lines; false with `why` at the first that breaks the rule.
    bool follow(const PlayRun& r, Figures& f, std::string& why) {
        std::istringstream lines(r.out);
        bool in_flight = false;
        for (std::string line; std::getline(lines, line);) {
            std::string what, digest;
            std::istringstream words(line);
            if (!(words >> what >> what >> digest) || line.rfind("profile: ", 0) != 0) continue;
            if (what == "loaded") {
                if (!allowed_.count(digest)) {
                    why = "loaded " + digest + ", which is older than the last durable save";
                    return false;
                }
                f.loaded_newer += digest != durable_;
                allowed_ = {digest};
                durable_ = digest;
            } else if (what == "saving") {
                allowed_.insert(digest);
                in_flight = true;
            } else if (what == "saved") {
                allowed_ = {digest};
                durable_ = digest;
                in_flight = false;
            }
        }
        f.killed_mid_save += r.killed && in_flight;
        return true;
    }
    bool allows(const std::string& digest) const { return allowed_.count(digest) > 0; }

private:
    std::set<std::string> allowed_;
    std::string durable_;
};

// A whole profile loads with no warning: a damaged one would say so on standard error.
bool loaded_cleanly(const PlayRun& r, std::string& why) {
    if (r.err.find("[warning]") == std::string::npos && r.err.find("[error]") == std::string::npos)
        return true;
    why = r.err;
    return false;
}

TEST(CliCrash, killed_at_random_moments_the_profile_loads_whole_and_never_older) {
    const char* wanted = std::getenv("SKYLOOP_CRASH_KILLS");
    const int kills = wanted ? std::max(1, std::atoi(wanted)) : 150;
    test::TempDir scratch;
    const std::string folder = scratch.file("player");
    std::mt19937_64 rng(std::random_device{}());
    const uint64_t seed = rng();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    rng.seed(seed);
    auto level = [&] {
        int n = int(rng() % 31);
        return n == 0 ? std::string("lessons") : std::to_string(n);
    };

    Figures f;
    Expectation expect(digest_of({}));
    // How long an undisturbed run takes here, so kills spread over a whole run on any machine:
    // the median of the runs that ended by themselves so far.
    std::vector<double> undisturbed;
    auto span_us = [&] {
        std::nth_element(undisturbed.begin(), undisturbed.begin() + long(undisturbed.size() / 2),
                         undisturbed.end());
        return std::max(1000L, long(undisturbed[undisturbed.size() / 2] * 1e6));
    };
    for (int i = 0; i < 3; ++i) {
        PlayRun r = play(scratch.path, folder, level(), rng(), -1);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        std::string why;
        ASSERT_TRUE(expect.follow(r, f, why)) << why;
        undisturbed.push_back(r.seconds);
    }

    int runs = 0;
    PlayRun before;
    while (f.kills < kills) {
        PlayRun r = play(scratch.path, folder, level(), rng(), long(rng() % uint64_t(span_us())));
        ++runs;
        std::string why;
        ASSERT_TRUE(expect.follow(r, f, why))
            << "run " << runs << ": " << why << "\n"
            << r.out << r.err << "\nthe run before, " << (before.killed ? "killed" : "not killed")
            << " code " << before.code << " after " << before.seconds << " s"
            << ":\n"
            << before.out << before.err;
        before = r;
        ASSERT_TRUE(loaded_cleanly(r, why)) << "run " << runs << ": " << why;
        if (r.err.find("loaded the previous save") != std::string::npos) ++f.loaded_from_previous;
        if (r.killed) {
            ++f.kills;
        } else {
            ASSERT_TRUE(r.code == 0 || r.code == 3)
                << "run " << runs << " ended with " << r.code << "\n"
                << r.out << r.err;
            ++f.completed;
            undisturbed.push_back(r.seconds);
        }
    }

    // The last word: the store itself, straight from the folder.
    MemoryLog log;
    FileProfileStore after(folder, log);
    EXPECT_TRUE(expect.allows(digest_of(after.values())));
    for (auto& line : log.lines) EXPECT_EQ(line.level, Log::Level::debug) << line.text;

    std::printf(
        "crash test: %d kills and %d runs that ended by themselves; %d kills in the middle of a "
        "save, %d starts found the save in flight, %d found only the previous copy; nothing "
        "older than the last durable save, nothing damaged\n",
        f.kills, f.completed, f.killed_mid_save, f.loaded_newer, f.loaded_from_previous);
    RecordProperty("kills", f.kills);
    RecordProperty("killed_mid_save", f.killed_mid_save);
}

}  // namespace
}  // namespace sky
