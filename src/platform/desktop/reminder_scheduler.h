#pragma once
// Reminders while the game is closed. The queue (platform/posix/reminder_queue.h) shows what is
// due whenever the game runs; between runs the desktop's own scheduler wakes the game's
// `--show-due-reminders` at the next reminder's time: a transient systemd user timer, made with
// `systemd-run --user` and replaced or removed whenever the queue changes.
//
// Every command is started from an argument vector, never through a shell. The data folder
// reaches the woken game as the literal value of SKYLOOP_DATA_DIR, since systemd rewrites
// "${NAME}" and "$$" in a command's arguments but never in an environment value.
//
// Each data folder has its own timer names, "skyloop-reminder-<hash of the folder>-<due second>":
// a timer woken run re-arms for the next reminder while its own service still runs under the old
// name, so the due second keeps the two apart; all of a folder's timers are stopped by pattern
// before a new one starts.
//
// Without a user manager (systemctl missing, or it says the manager is not running) one line
// says so and nothing more is tried: the reminders then show when the game next opens.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/services.h"

namespace sky {

// Starts a program from its argument vector (found on PATH), waits for it and keeps what it
// wrote on standard output.
class CommandRunner {
public:
    struct Result {
        bool started = false;  // false: the program could not be started; `out` says why
        int status = -1;       // its exit code; -1 when it was killed
        std::string out;
    };
    virtual ~CommandRunner() = default;
    virtual Result run(const std::vector<std::string>& argv) = 0;
};

std::unique_ptr<CommandRunner> make_spawn_runner();

class ReminderScheduler {
public:
    virtual ~ReminderScheduler() = default;
    // Wake the game at `due_utc_ms`, in place of whatever was arranged before; none: no reminder
    // waits, so nothing should wake it.
    virtual void arrange(std::optional<int64_t> due_utc_ms) = 0;
};

class SystemdReminderTimer final : public ReminderScheduler {
public:
    // `game` is the absolute path of the game's program, `data_dir` the absolute data folder.
    SystemdReminderTimer(std::string game, std::string data_dir, Log& log,
                         std::unique_ptr<CommandRunner> runner = make_spawn_runner());
    void arrange(std::optional<int64_t> due_utc_ms) override;

    // "skyloop-reminder-<16 hex digits>": this folder's timers start with it.
    const std::string& unit_prefix() const { return prefix_; }

private:
    bool manager_runs();
    bool run(const std::vector<std::string>& argv);

    std::string game_, data_dir_, prefix_;
    Log& log_;
    std::unique_ptr<CommandRunner> runner_;
    std::optional<bool> usable_;  // asked once
    bool arranged_once_ = false;
    std::optional<int64_t> arranged_;  // the due second last arranged
};

// "2026-12-24 03:34:58 UTC", the whole second at or after `utc_ms`, as systemd reads a calendar
// time.
std::string calendar_utc(int64_t utc_ms);

// The running program's absolute path; "" when it cannot be known.
std::string own_program();

// Only one process shows a data folder's reminders at a time: the game's window holds the folder
// while it is open, and a woken `--show-due-reminders` leaves the reminders to it.
class ReminderHold {
public:
    // Tries once, without waiting; `busy()` when another process holds the folder.
    explicit ReminderHold(const std::string& data_dir);
    ~ReminderHold();
    ReminderHold(const ReminderHold&) = delete;
    ReminderHold& operator=(const ReminderHold&) = delete;
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace sky
