// The systemd user timer that wakes the game for a reminder, and the commands it runs.
#include "platform/desktop/reminder_scheduler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

extern char** environ;

namespace sky {

namespace {

// The manager answers "degraded" when some other unit of the user failed; timers work all the
// same. "starting" is a manager still bringing the session up.
bool manager_state_usable(const std::string& state) {
    return state == "running" || state == "degraded" || state == "starting";
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// FNV-1a: the same folder gives the same timer names in every build and run.
std::string folder_hash(const std::string& folder) {
    // The 64-bit FNV offset basis; the product wraps modulo 2^64 by design. Reading bytes as
    // unsigned char keeps non-ASCII folder names from hashing differently where char is signed.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : folder) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// Rounds up so a timer never fires before its reminder is due: 1500 ms gives 2, 2000 ms gives 2 as
// well, 2001 ms gives 3.
int64_t second_at_or_after(int64_t ms) { return ms / 1000 + (ms % 1000 > 0 ? 1 : 0); }

class SpawnRunner final : public CommandRunner {
public:
    Result run(const std::vector<std::string>& argv) override {
        Result result;
        int pipe_fds[2];
        // Close-on-exec keeps the child from holding spare copies of the pipe; the dup2 actions
        // below give it plain ones as descriptors 1 and 2.
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
            result.out = std::string("no pipe: ") + std::strerror(errno);
            return result;
        }
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        // Errors share the pipe with normal output, so the line logged after a failed command can
        // be the program's own complaint.
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
        pid_t pid = 0;
        int e = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        // Reading ends only once every write end is closed, hence the close of ours just before.
        // It also precedes waitpid: a child that filled the pipe with nobody reading would never
        // exit.
        if (e == 0) result.out = read_all(pipe_fds[0]);
        ::close(pipe_fds[0]);
        if (e != 0) {
            result.out = std::string("cannot start ") + argv[0] + ": " + std::strerror(e);
            return result;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.started = true;
        // A program ended by a signal has no exit code and keeps -1, which run() treats as a
        // failure.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

private:
    static std::string read_all(int fd) {
        std::string out;
        char buf[512];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // End of file and a read error both end the loop, with whatever arrived so far.
            if (n <= 0) return out;
            out.append(buf, size_t(n));
        }
    }
};

}  // namespace

std::unique_ptr<CommandRunner> make_spawn_runner() { return std::make_unique<SpawnRunner>(); }

// prefix_ is computed from the member data_dir_, as the parameter has been moved from by then;
// this relies on data_dir_ being declared before prefix_.
SystemdReminderTimer::SystemdReminderTimer(std::string game, std::string data_dir, Log& log,
                                           std::unique_ptr<CommandRunner> runner)
    : game_(std::move(game)),
      data_dir_(std::move(data_dir)),
      prefix_("skyloop-reminder-" + folder_hash(data_dir_)),
      log_(log),
      runner_(std::move(runner)) {}

void SystemdReminderTimer::arrange(std::optional<int64_t> due_utc_ms) {
    if (!manager_runs()) return;
    std::optional<int64_t> second;
    if (due_utc_ms) second = second_at_or_after(*due_utc_ms);
    // Compares whole seconds, so 1500 ms followed by 1900 ms starts no commands. The first call
    // always goes on, to clear timers left by earlier runs.
    if (arranged_once_ && second == arranged_) return;
    // Cleared until both commands succeed, so a failure halfway makes the next call try again even
    // for the same second.
    arranged_once_ = false;
    // Every timer of this folder, also one a run before this one left behind.
    if (!run({"systemctl", "--user", "stop", prefix_ + "-*.timer"})) return;
    // With no reminder waiting, stopping the old timers was all there was to do, and that empty
    // state is remembered too.
    if (second &&
        !run({"systemd-run", "--user", "--quiet", "--collect",
              "--unit=" + prefix_ + "-" + std::to_string(*second),
              "--description=Skyloop reminders", "--on-calendar=" + calendar_utc(*due_utc_ms),
              "--timer-property=AccuracySec=1s", "--setenv=SKYLOOP_DATA_DIR=" + data_dir_, "--",
              game_, "--show-due-reminders"}))
        return;
    arranged_once_ = true;
    arranged_ = second;
}

// The answer is kept after the first call, so the warning appears once. The paths are checked
// first, and a bad one means no command is started.
bool SystemdReminderTimer::manager_runs() {
    if (usable_) return *usable_;
    std::string why;
    if (game_.empty() || game_.front() != '/' || game_.find('$') != std::string::npos) {
        why = "the game's own path \"" + game_ + "\" cannot be handed to it";
    } else if (data_dir_.empty() || data_dir_.front() != '/') {
        why = "the data folder \"" + data_dir_ + "\" is not an absolute path";
    } else {
        // The printed state is judged and not the exit status, since systemctl also exits non-zero
        // for usable states such as "degraded".
        CommandRunner::Result r = runner_->run({"systemctl", "--user", "is-system-running"});
        std::string state = first_line(r.out);
        if (!r.started) {
            why = r.out;
        } else if (!manager_state_usable(state)) {
            why = "systemctl --user is-system-running says \"" + state + "\"";
        }
    }
    usable_ = why.empty();
    if (!*usable_) {
        log_.warning("reminders: no systemd user manager to wake the game (" + why +
                     "); they show when the game next opens");
    }
    return *usable_;
}

// False, said in one line, when the command fails; a program that is not there at all ends
// the timers for this run.
bool SystemdReminderTimer::run(const std::vector<std::string>& argv) {
    CommandRunner::Result r = runner_->run(argv);
    if (r.started && r.status == 0) return true;
    std::string said = first_line(r.out);
    if (!r.started) {
        // Overrides the kept answer, so later arrange() calls return at manager_runs() without
        // another warning.
        usable_ = false;
        log_.warning("reminders: " + said + "; they show when the game next opens");
    } else {
        log_.warning("reminders: " + argv[0] + " " + argv[2] + " failed (" +
                     std::to_string(r.status) + "): " + said);
    }
    return false;
}

// Rounds as arrange() does, so the calendar time and the unit's name agree: 1500 ms gives
// "1970-01-01 00:00:02 UTC".
std::string calendar_utc(int64_t utc_ms) {
    time_t seconds = time_t(second_at_or_after(utc_ms));
    std::tm t{};
    gmtime_r(&seconds, &t);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &t);
    return text;
}

std::string own_program() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // An empty path given to SystemdReminderTimer as the game makes manager_runs() refuse it.
    return error ? std::string() : path.string();
}

ReminderHold::ReminderHold(const std::string& data_dir) {
    std::string path = data_dir + "/reminders.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Only a lock held elsewhere counts as busy; if the file cannot be opened, or flock fails
    // otherwise, the caller goes ahead without a hold.
    busy_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

ReminderHold::~ReminderHold() {
    // Closing the descriptor releases the lock, as the kernel also does when the process dies; the
    // lock file itself stays, and its mere presence means nothing.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace sky
