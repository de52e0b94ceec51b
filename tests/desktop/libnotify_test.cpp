// The desktop's notification service for real: libnotify against no bus and against dunst.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/desktop/notifier.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// The real libnotify path where nobody listens: reported as no notifications, nothing breaks.
TEST(LibnotifyService, NoSessionBusMeansNoNotifications) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string keep = saved ? saved : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/skyloop-bus", 1);
    auto service = make_libnotify_service();
    std::string why;
    bool opened = service->open("Skyloop test", why);
    if (saved) {
        setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    EXPECT_FALSE(opened);
    EXPECT_FALSE(why.empty());
}

bool on_path(const std::string& program) {
    std::string command = "command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs itself again inside a private X display and session bus with dunst serving
// notifications; the inner run shows a reminder and dunst must then be displaying it.
TEST(LibnotifyService, ShowsThroughARealDaemon) {
    if (std::getenv("SKYLOOP_NOTIFY_INNER")) {
        fs::path dir = fs::temp_directory_path() / ("skyloop-dunst-" + std::to_string(getpid()));
        fs::create_directories(dir);
        ManualClock clock;
        MemoryLog log;
        log.echo = true;
        ReminderQueue n(dir.string(), &clock, log, make_libnotify_service());
        ASSERT_TRUE(n.available());
        ASSERT_TRUE(n.schedule({"Daily Reward", "The daily reward is now available to you again!",
                                "icon_0", "deily_not", 0}));
        n.poll();
        EXPECT_EQ(n.queued(), 0u);
        EXPECT_TRUE(log.lines.empty());
        fs::remove_all(dir);
        return;
    }
    for (auto program : {"dunst", "dunstctl", "dbus-run-session", "xvfb-run"}) {
        if (!on_path(program)) GTEST_SKIP() << program << " is not installed";
    }
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string command =
        "xvfb-run -a dbus-run-session -- sh -c '"
        // dunst takes its bus name when it is ready, which takes longer on a loaded machine.
        "dunst >/dev/null 2>&1 & d=$!; "
        "i=0; until dunstctl count >/dev/null 2>&1 || [ $i -ge 200 ]; do sleep 0.05; i=$((i+1)); "
        "done; "
        "SKYLOOP_NOTIFY_INNER=1 \"$0\" --gtest_filter=LibnotifyService.ShowsThroughARealDaemon "
        ">&2; rc=$?; dunstctl count displayed; kill $d; exit $rc' " +
        self;
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, out)) said.append(buf, n);
    int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the inner run failed";
    EXPECT_EQ(said, "1\n") << "dunst should be displaying the reminder";
}

}  // namespace
}  // namespace sky
