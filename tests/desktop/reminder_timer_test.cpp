// The timer that wakes the closed game for a reminder: the exact commands it runs, a real
// systemd user manager firing it, and `skyloop --show-due-reminders` against a real daemon.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/desktop/notifier.h"
#include "platform/desktop/reminder_scheduler.h"
#include "platform/headless/doubles.h"
#include "platform/posix/system_clock.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// Answers each program by its name and keeps every argument vector it was given.
struct Recorded {
    // In call order, so tests can check the sequence as well as the content.
    std::vector<Argv> commands;
    std::map<std::string, CommandRunner::Result> answers;  // by program; else exit 0
};

// The timer takes ownership of its runner, so the recording lives outside it, in a Recorded that
// must outlive the timer. The fixture's member does, since the timers are locals of the test body.
class RecordingRunner final : public CommandRunner {
public:
    explicit RecordingRunner(Recorded* r) : r_(r) {}
    Result run(const Argv& argv) override {
        r_->commands.push_back(argv);
        // Looked up by program alone: an answer set for systemctl serves both the state query and
        // the stop.
        auto it = r_->answers.find(argv[0]);
        if (it != r_->answers.end()) return it->second;
        // Reads argv[2], so a command without a prepared answer needs at least three elements.
        return {true, 0, argv[2] == "is-system-running" ? "running\n" : ""};
    }

private:
    Recorded* r_;
};

// The space would split the path if it were ever joined into one command string.
const std::string game = "/opt/sky loop/skyloop";
const int64_t t0 = 1766397600000;  // 2025-12-22T10:00:00Z

struct TimerTest : ::testing::Test {
    Recorded rec;
    MemoryLog log;
    // Timers made here share the fixture's recording and log, so a second one stands for a later
    // start of the game.
    std::unique_ptr<SystemdReminderTimer> timer(const std::string& folder = "/home/p/.skyloop") {
        return std::make_unique<SystemdReminderTimer>(game, folder, log,
                                                      std::make_unique<RecordingRunner>(&rec));
    }
    // Leaves the list empty, so the next check sees just the commands run since this one.
    std::vector<Argv> take() { return std::exchange(rec.commands, {}); }
};

// The pattern covers whatever second the armed timer has in its name, including one armed by an
// earlier run. No shell is involved; systemctl itself matches the star.
Argv stop(const std::string& prefix) {
    return {"systemctl", "--user", "stop", prefix + "-*.timer"};
}

// `second` is the Unix time that ends the unit name and `calendar` is the same instant as text.
// AccuracySec matters because systemd may otherwise delay a timer by up to a minute, and the bare
// -- keeps the game's own option from being read by systemd-run.
Argv start(const std::string& prefix, const std::string& second, const std::string& calendar,
           const std::string& folder) {
    return {"systemd-run",
            "--user",
            "--quiet",
            "--collect",
            "--unit=" + prefix + "-" + second,
            "--description=Skyloop reminders",
            "--on-calendar=" + calendar,
            "--timer-property=AccuracySec=1s",
            "--setenv=SKYLOOP_DATA_DIR=" + folder,
            "--",
            game,
            "--show-due-reminders"};
}

TEST_F(TimerTest, ArmsReplacesAndRemovesTheFolderTimer) {
    auto t = timer();
    const std::string p = t->unit_prefix();
    const std::string stem = "skyloop-reminder-";
    // The prefix is the stem and exactly 16 lowercase hex digits, with nothing that a unit name or
    // the stop pattern would treat specially.
    EXPECT_TRUE(p.size() == stem.size() + 16 && p.starts_with(stem) &&
                p.find_first_not_of("0123456789abcdef", stem.size()) == std::string::npos)
        << p;

    // The first call also asks for the manager's state; later calls on the same timer go straight
    // to stop and start. One day after t0 is 1766397600 + 86400 = 1766484000.
    t->arrange(t0 + 86400000);
    EXPECT_EQ(take(), (std::vector<Argv>{
                          {"systemctl", "--user", "is-system-running"},
                          stop(p),
                          start(p, "1766484000", "2025-12-23 10:00:00 UTC", "/home/p/.skyloop"),
                      }));
    // 400 ms earlier still rounds up to second 1766484000, so no command is due.
    t->arrange(t0 + 86400000 - 400);
    EXPECT_TRUE(take().empty()) << "the same second is armed already";
    // 25 hours and 1 ms after t0: 1766397600 + 90000 is 1766487600, and the extra millisecond
    // rounds it up to 1766487601.
    t->arrange(t0 + 90000001);
    EXPECT_EQ(take(), (std::vector<Argv>{
                          stop(p),
                          start(p, "1766487601", "2025-12-23 11:00:01 UTC", "/home/p/.skyloop"),
                      }))
        << "a time between seconds wakes the game at the next whole second, not before it";
    // Cancelling stops the timer once; a second cancel finds nothing armed and runs nothing.
    t->arrange(std::nullopt);
    EXPECT_EQ(take(), std::vector<Argv>{stop(p)});
    t->arrange(std::nullopt);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(log.lines.empty());

    // A new run knows nothing of what an earlier one armed: its first word stops it.
    auto again = timer();
    again->arrange(std::nullopt);
    EXPECT_EQ(take(), (std::vector<Argv>{{"systemctl", "--user", "is-system-running"}, stop(p)}));
}

// The folder reaches systemd as one argument, byte for byte, in the one place systemd leaves
// alone; each folder has its own timers.
TEST_F(TimerTest, AnyFolderNameIsHandedOverVerbatim) {
    // Quotes, substitutions, variables, a star and a trailing backslash: characters that a shell
    // or systemd's own command line parsing could change.
    const std::string odd = "/home/p/it's \"a\" $(touch x); ${HOME} $$ `id` *\\";
    auto t = timer(odd);
    t->arrange(t0);
    ASSERT_EQ(rec.commands.size(), 3u);
    // Index 2 is the start, after the state query and the stop.
    EXPECT_EQ(rec.commands[2],
              start(t->unit_prefix(), "1766397600", "2025-12-22 10:00:00 UTC", odd));
    // The prefix depends on the folder, not on the object: another folder gets another prefix,
    // while a new timer for the same folder gets the same one and can therefore stop what an
    // earlier run armed.
    EXPECT_NE(t->unit_prefix(), timer("/home/p/.skyloop")->unit_prefix());
    EXPECT_EQ(t->unit_prefix(), timer(odd)->unit_prefix());
}

// Rounds up, where utc_text rounds down. 1835481599500 is half a second before midnight on a leap
// day, so rounding must carry through seconds, minutes, hours and the day into March.
TEST(CalendarUtc, WholeSecondAtOrAfter) {
    struct Case {
        int64_t ms;
        const char* text;
    };
    for (auto c : {Case{0, "1970-01-01 00:00:00 UTC"}, Case{1, "1970-01-01 00:00:01 UTC"},
                   Case{t0, "2025-12-22 10:00:00 UTC"}, Case{t0 + 999, "2025-12-22 10:00:01 UTC"},
                   Case{1835481599500, "2028-03-01 00:00:00 UTC"},  // after 2028-02-29 23:59:59
                   Case{4102444800000, "2100-01-01 00:00:00 UTC"}}) {
        EXPECT_EQ(calendar_utc(c.ms), c.text) << c.ms;
    }
}

// Without a user manager, or without the programs, one line says so and nothing more is tried.
TEST_F(TimerTest, NoUserManagerIsSaidOnceAndLeavesTheNextStart) {
    struct Case {
        const char* name;
        std::map<std::string, CommandRunner::Result> answers;
        // Qualified because the member hides the constant of the same name.
        std::string game = sky::game;
        // 1 is the state query alone; 3 is the query, the stop and the failed systemd-run; 0 means
        // the game's own path was turned down before any command, as with ${X}, which systemd
        // would expand in a command line.
        size_t commands;  // run before giving up
    };
    const std::vector<Case> cases = {
        {"no systemctl",
         {{"systemctl", {false, -1, "cannot start systemctl: No such file"}}},
         game,
         1},
        {"manager offline", {{"systemctl", {true, 1, "offline\n"}}}, game, 1},
        {"no bus",
         {{"systemctl", {true, 1, "Failed to connect to bus: No medium found\n"}}},
         game,
         1},
        {"no systemd-run",
         {{"systemd-run", {false, -1, "cannot start systemd-run: No such file"}}},
         game,
         3},
        {"own path unknown", {}, "", 0},
        {"own path systemd would rewrite", {}, "/opt/${X}/skyloop", 0},
    };
    for (const Case& c : cases) {
        // The runner of the next timer points at this same object, so it is reset in place before
        // that timer is made.
        rec = {};
        rec.answers = c.answers;
        log.lines.clear();
        SystemdReminderTimer t(c.game, "/home/p/.skyloop", log,
                               std::make_unique<RecordingRunner>(&rec));
        // Two different times and a cancel: had the timer not given up at the first call, the
        // later ones would add commands or log lines.
        t.arrange(t0);
        t.arrange(t0 + 1000);
        t.arrange(std::nullopt);
        EXPECT_EQ(rec.commands.size(), c.commands) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].text.find("next opens"), std::string::npos) << log.lines[0].text;
    }
}

// A manager with a failed unit elsewhere still runs timers; a refused timer is tried again.
TEST_F(TimerTest, DegradedManagerArmsAndARefusedTimerIsRetried) {
    // Exit code 1 with the word degraded is accepted as a working manager, unlike the same code
    // with offline in the test above.
    rec.answers["systemctl"] = {true, 1, "degraded\n"};
    auto t = timer();
    t->arrange(t0);
    // The query and the stop; with the stop refused, systemd-run is not reached.
    EXPECT_EQ(rec.commands.size(), 2u) << "stop fails too: the answer is the same for every call";
    rec.answers["systemctl"] = {true, 0, ""};
    rec.answers["systemd-run"] = {true, 1, "Failed to start transient timer unit: denied\n"};
    // Drops the two commands already checked, so the next count covers one call.
    take();
    t->arrange(t0);
    // A stop and a start; the manager's state is not asked for again.
    EXPECT_EQ(take().size(), 2u);
    // Without a prepared answer systemd-run succeeds, so this call arms the timer and the next
    // one, for the same time, has nothing to do.
    rec.answers.erase("systemd-run");
    t->arrange(t0);
    EXPECT_EQ(take().size(), 2u) << "not taken as armed after a failure";
    t->arrange(t0);
    EXPECT_TRUE(take().empty());
    // One line for each of the two calls that failed.
    EXPECT_EQ(log.lines.size(), 2u);
}

bool on_path(const std::string& program) {
    std::string command = "command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs `command` through sh (the test's own, fixed text) and gives what it wrote.
std::string run_shell(const std::string& command, int& status) {
    // The pipe carries standard output only, which is why the scripts below send the output of the
    // tested program to standard error. `status` is a wait status, to be read with WIFEXITED and
    // WEXITSTATUS.
    FILE* out = popen(command.c_str(), "r");
    std::string said;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, out)) said.append(buf, n);
    status = pclose(out);
    return said;
}

// The process id keeps runs side by side apart. A test that runs itself again has another id
// inside, so the inner run is handed its folder through the environment.
fs::path test_root() {
    return fs::temp_directory_path() / ("skyloop-timer-" + std::to_string(getpid()));
}

// Needs a running test, since the path holds the current test's name. Anything left under that
// name is removed first.
fs::path fresh_dir(const std::string& name) {
    fs::path dir =
        test_root() / ::testing::UnitTest::GetInstance()->current_test_info()->name() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A missing or unparsable file gives an empty list, because parsing without exceptions yields a
// value that is not an object. The order is that of the file.
std::vector<int64_t> queued_times(const fs::path& dir) {
    std::ifstream in(dir / "reminders.json");
    auto j = nlohmann::json::parse(in, nullptr, false);
    std::vector<int64_t> times;
    if (j.is_object() && j.contains("reminders"))
        for (auto& r : j["reminders"]) times.push_back(r["deliver_local_ms"].get<int64_t>());
    return times;
}

void write_queue(const fs::path& dir, const std::vector<int64_t>& local_times) {
    auto list = nlohmann::json::array();
    for (int64_t t : local_times)
        list.push_back({{"title", "Daily Reward"},
                        {"body", "The daily reward is now available to you again!"},
                        {"large_icon", "icon_0"},
                        {"channel", "deily_not"},
                        {"deliver_local_ms", t}});
    // The temporary stream is closed at the end of the statement, so a game started afterwards
    // reads the whole file.
    std::ofstream(dir / "reminders.json") << nlohmann::json{{"reminders", list}}.dump();
}

// The queue file holds local wall time, while the timer is armed in UTC. An offset of 120 minutes
// adds 7200000 ms.
int64_t local_now_ms() {
    SystemClock c;
    return c.utc_ms() + int64_t(c.local_offset_minutes()) * 60000;
}

// The real binary as the timer starts it, with dunst serving notifications and no display:
// a window could not open, so a reminder on the screen came from the windowless path.
TEST(ShowDueReminders, ShowsWhatIsDueKeepsTheRestAndOpensNoWindow) {
    for (auto program : {"dunst", "dunstctl", "dbus-run-session", "xvfb-run"})
        if (!on_path(program)) GTEST_SKIP() << program << " is not installed";
    struct Case {
        const char* name;
        const char* env;  // before the game's command
        bool hold;        // the game's window holds the folder
        int exit_code;
        int displayed;
        size_t left;  // reminders still queued
    };
    // Two reminders are queued in each case. One is left only where the due one was really shown;
    // without a bus, or with the folder held by the window, both must stay, and only the missing
    // bus is an error.
    const Case cases[] = {
        {"daemon", "", false, 0, 1, 1},
        {"no session bus", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", false, 1, 0, 2},
        {"window open", "", true, 0, 0, 2},
    };
    for (const Case& c : cases) {
        fs::path dir = fresh_dir(c.name);
        int64_t ahead = local_now_ms() + 3600000;
        // Time 0 is long past and the second reminder is an hour away, so exactly one is due.
        write_queue(dir, {0, ahead});
        std::optional<ReminderHold> hold;
        // Held by this process while the child runs and released at the end of the iteration.
        if (c.hold) hold.emplace(dir.string());
        // Inside the script $0 is the game and $1 the folder. The display is taken from the game
        // alone, so dunst can still draw. Standard output carries just the exit and displayed
        // lines, which lets the test compare it whole.
        std::string command =
            "xvfb-run -a dbus-run-session -- sh -c '"
            "dunst >/dev/null 2>&1 & d=$!; "
            "i=0; until dunstctl count >/dev/null 2>&1 || [ $i -ge 200 ]; do sleep 0.05; "
            "i=$((i+1)); done; "
            // No user manager of this machine gets a timer for a test folder.
            "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/nonexistent " +
            std::string(c.env) +
            " \"$0\" --show-due-reminders --data-dir \"$1\" >&2; echo \"exit $?\"; "
            "echo \"displayed $(dunstctl count displayed)\"; kill $d' " SKYLOOP_GAME " '" +
            dir.string() + "'";
        int status = 0;
        std::string said = run_shell(command, status);
        EXPECT_EQ(said, "exit " + std::to_string(c.exit_code) + "\ndisplayed " +
                            std::to_string(c.displayed) + "\n")
            << c.name;
        std::vector<int64_t> left = queued_times(dir);
        EXPECT_EQ(left.size(), c.left) << c.name;
        // The later reminder was written last, so it is the last one whether or not the due one
        // was taken.
        if (!left.empty()) {
            EXPECT_EQ(left.back(), ahead) << "the reminder not yet due stays";
        }
    }
    fs::remove_all(test_root());
}

// With a real systemd user manager of its own: the closed game is woken at the reminder's time
// and shows it, and the timers are replaced and removed as the queue changes. The test runs
// itself again inside a private mount namespace (where a tmpfs marks the system as booted with
// systemd, which a user manager insists on), an X display, dunst and a session bus at the
// manager's own address.
TEST(RealUserManager, WakesTheClosedGameAtItsReminder) {
    // Set by the script below to the folder the outer run made; its presence selects the inner
    // run.
    if (const char* inner = std::getenv("SKYLOOP_SYSTEMD_INNER")) {
        fs::path dir = fs::path(inner) / "it's $(x) ${HOME} $$";
        fs::create_directories(dir);
        MemoryLog log;
        log.echo = true;
        auto runner = make_spawn_runner();
        // Asks systemd itself which reminder timers exist. The first word of a line is the unit
        // name, and getline drops the rest.
        auto units = [&] {
            auto r = runner->run({"systemctl", "--user", "list-units", "--all", "--no-legend",
                                  "--plain", "--type=timer", "skyloop-reminder-*"});
            std::vector<std::string> names;
            std::istringstream lines(r.out);
            for (std::string name, rest; lines >> name && std::getline(lines, rest);)
                names.push_back(name);
            return names;
        };
        SystemdReminderTimer timer(SKYLOOP_GAME, dir.string(), log);
        const std::string p = timer.unit_prefix();
        SystemClock clock;
        // Cut to a whole second so that hour / 1000 is exact in the unit name, and far enough
        // ahead that the timer cannot fire while it is being replaced.
        int64_t hour = clock.utc_ms() / 1000 * 1000 + 3600000;
        timer.arrange(hour);
        timer.arrange(hour + 1000);
        // Only the second time remains, which shows that the first timer was replaced and not
        // joined by another.
        EXPECT_EQ(units(),
                  std::vector<std::string>{p + "-" + std::to_string(hour / 1000 + 1) + ".timer"});
        timer.arrange(std::nullopt);
        EXPECT_TRUE(units().empty());
        {
            // Scheduling changes the queue, the callback passes its next due time to the timer,
            // and that arms systemd. The queue goes out of scope before the two seconds are over,
            // so showing the reminder is left to the game that systemd starts.
            ReminderQueue queue(dir.string(), &clock, log, make_libnotify_service());
            queue.on_change([&] { timer.arrange(queue.next_due_utc_ms()); });
            ASSERT_TRUE(
                queue.schedule({"Daily Reward", "The daily reward is now available to you again!",
                                "icon_0", "deily_not", local_now_ms() + 2000}));
            EXPECT_EQ(units().size(), 1u);
        }  // the game closes before the reminder is due
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        // Waits for both, since the queue file is emptied by the woken game while the unit is
        // systemd's to drop. The deadline turns a timer that never fires into a failure rather
        // than a hang.
        while ((!queued_times(dir).empty() || !units().empty()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(queued_times(dir).empty()) << "the woken game took the reminder off the queue";
        EXPECT_TRUE(units().empty()) << "nothing left to wake it for";
        EXPECT_TRUE(log.lines.empty());
        return;
    }
    if (geteuid() != 0) GTEST_SKIP() << "a private mount namespace needs root";
    for (auto program : {"systemd", "systemctl", "systemd-run", "unshare", "dbus-daemon", "dunst",
                         "dunstctl", "xvfb-run"})
        if (!on_path(program)) GTEST_SKIP() << program << " is not installed";
    fs::path dir = fresh_dir("run");
    // This folder becomes XDG_RUNTIME_DIR, which must be open to its owner alone.
    fs::permissions(dir, fs::perms::owner_all);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // The order matters: the bus socket must exist before the manager and dunst connect to it, and
    // both must answer before the inner run starts. Each wait gives up after 400 rounds of 0.05 s,
    // about 20 seconds of sleep. At the end the manager is waited for before its bus is killed.
    // The mount stays inside the private namespace.
    std::string command =
        "xvfb-run -a unshare -m sh -c '"
        "mount -t tmpfs none /run/systemd 2>/dev/null && mkdir /run/systemd/system || exit 77; "
        "export XDG_RUNTIME_DIR=\"$1\" DBUS_SESSION_BUS_ADDRESS=\"unix:path=$1/bus\"; "
        "dbus-daemon --session --address=\"$DBUS_SESSION_BUS_ADDRESS\" --nofork --nopidfile "
        "2>/dev/null & b=$!; "
        "i=0; until [ -S \"$1/bus\" ] || [ $i -ge 400 ]; do sleep 0.05; i=$((i+1)); done; "
        "systemd --user >/dev/null 2>&1 & m=$!; "
        "dunst >/dev/null 2>&1 & d=$!; "
        "i=0; until { systemctl --user is-system-running >/dev/null 2>&1 && "
        "dunstctl count >/dev/null 2>&1; } || [ $i -ge 400 ]; do sleep 0.05; i=$((i+1)); done; "
        "SKYLOOP_SYSTEMD_INNER=\"$1\" \"$0\" --gtest_filter=RealUserManager.* >&2; rc=$?; "
        "echo \"displayed $(dunstctl count displayed)\"; kill $d $m; wait $m; kill $b; exit $rc' " +
        self + " '" + dir.string() + "'";
    int status = 0;
    std::string said = run_shell(command, status);
    // Code 77 is the script's own sign that the mount failed; it is looked at first because the
    // checks below would count it as a failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private /run/systemd: the user manager would refuse to start";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the inner run failed";
    // Counted after the inner run has ended, so the reminder on the screen came from the woken
    // game.
    EXPECT_EQ(said, "displayed 1\n") << "dunst should be displaying the reminder";
    fs::remove_all(test_root());
}

}  // namespace
}  // namespace sky
