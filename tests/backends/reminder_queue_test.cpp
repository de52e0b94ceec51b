/*
 * Tests ReminderQueue with a fake notification service, a manual clock and real files. open()
 * builds a queue over the fixture's folder, so calling it again plays the part of a restart and
 * shows what had reached the disk. The test steers the service through Desktop, sets outcomes
 * there and reads back which titles were shown. Reminders are given in local time while the clock
 * counts UTC, and a test moves the clock and polls to make them due.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/doubles.h"
#include "platform/posix/reminder_queue.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// What the stand-in desktop does, shared with the test after the service is handed over.
struct Desktop {
    bool has_service = true;
    int asked = 0;                               // reminders queued, so permission may be asked
    std::vector<std::string> shown;              // titles, in order
    std::map<std::string, ShowResult> outcomes;  // by title; shown when absent
};

// Answers by title: a title without an entry in `outcomes` is shown and recorded. Both open() and
// show() fill `why` even on success, so the queue has to go by the returned value.
class FakeService final : public NotificationService {
public:
    explicit FakeService(Desktop* d) : d_(d) {}
    bool open(const std::string&, std::string& why) override {
        why = "no daemon";
        return d_->has_service;
    }
    void queued() override { ++d_->asked; }
    ShowResult show(const Notification& n, std::string& why) override {
        auto it = d_->outcomes.find(n.title);
        ShowResult r = it == d_->outcomes.end() ? ShowResult::shown : it->second;
        if (r == ShowResult::shown) d_->shown.push_back(n.title);
        why = "refused";
        return r;
    }

private:
    // Not owned: the queue owns this service, while the Desktop lives in the fixture and outlasts
    // both.
    Desktop* d_;
};

struct NotifierTest : ::testing::Test {
    fs::path dir;
    ManualClock clock;
    MemoryLog log;
    Desktop desktop;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("skyloop-notify-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // With a zero offset a mix-up of local time and UTC would go unnoticed; here it shifts a
        // reminder by three hours.
        clock.offset_minutes = 180;  // local time runs 3 h ahead of UTC
    }
    void TearDown() override { fs::remove_all(dir); }

    // In `n = open()` the new queue reads the file before the old one is destroyed, so these tests
    // also require that changes are saved as they happen, not at destruction.
    std::unique_ptr<ReminderQueue> open() {
        auto n = std::make_unique<ReminderQueue>(dir.string(), &clock, log,
                                                 std::make_unique<FakeService>(&desktop));
        n->initialize({{"deily_not", "Deily Notifications", "You can give your deily bonius!"}});
        return n;
    }
    int64_t local_now() const { return clock.utc_ms() + clock.offset_minutes * 60000; }
    // `in_ms` counts from the present moment, so 0 makes a reminder that is due at once.
    Notification reminder(const std::string& title, int64_t in_ms) const {
        return {title, "body", "icon_0", "", local_now() + in_ms};
    }
    std::string file(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Counts from the start of the test unless log.lines is cleared, so the expected numbers add
    // up over several queues.
    size_t warnings() const {
        size_t n = 0;
        for (auto& l : log.lines) n += l.level == Log::Level::warning;
        return n;
    }
};

TEST_F(NotifierTest, QueueSurvivesReopenAndEachReminderShowsOnceAtItsLocalTime) {
    {
        auto n = open();
        EXPECT_TRUE(n->available());
        EXPECT_TRUE(n->schedule(reminder("one", 3600000)));
        EXPECT_TRUE(n->schedule(reminder("two", 7200000)));
    }
    auto n = open();
    EXPECT_EQ(n->queued(), 2u);
    // 3599 s pass first, then one more: the reminder is due at exactly 3600 s, not later. The
    // second of the two polls that follow must not show it again.
    clock.advance_ms(3599000);
    n->poll();
    EXPECT_TRUE(desktop.shown.empty()) << "a second early, by local time";
    clock.advance_ms(1000);
    n->poll();
    n->poll();
    EXPECT_EQ(desktop.shown, std::vector<std::string>{"one"});

    n = open();
    EXPECT_EQ(n->queued(), 1u) << "a shown reminder is gone from the file too";
    clock.advance_ms(3600000);
    n->poll();
    EXPECT_EQ(desktop.shown, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(open()->queued(), 0u);
}

TEST_F(NotifierTest, ReminderDueWhileClosedShowsAtStartInItsChannel) {
    // The temporary queue is gone at the end of this statement; just the file carries the reminder
    // on.
    open()->schedule(reminder("daily", 86400000));
    {
        std::ifstream in(dir / "reminders.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("\"deily_not\""), std::string::npos) << "the first channel";
    }
    // Three days pass for a reminder set one day ahead. Being two days late does not drop it.
    clock.advance_ms(3 * 86400000);
    auto n = open();
    n->poll();
    EXPECT_EQ(desktop.shown, std::vector<std::string>{"daily"});
    EXPECT_EQ(n->queued(), 0u);
}

TEST_F(NotifierTest, FailedShowingKeepsThatReminderAndShowsTheOthers) {
    auto n = open();
    // The failing reminder is queued first, so the second one shows only if the poll goes on past
    // the failure.
    n->schedule(reminder("stuck", 0));
    n->schedule(reminder("fine", 0));
    desktop.outcomes["stuck"] = ShowResult::failed;
    n->poll();
    EXPECT_EQ(desktop.shown, std::vector<std::string>{"fine"});
    EXPECT_EQ(n->queued(), 1u);
    EXPECT_EQ(warnings(), 1u);

    n->poll();  // not retried at every frame
    EXPECT_EQ(warnings(), 1u);
    desktop.outcomes.clear();
    // open() passes no settings of its own, so the default retry delay is the one in force.
    clock.advance_ms(NotificationSettings{}.retry_after_ms);
    n->poll();
    EXPECT_EQ(desktop.shown, (std::vector<std::string>{"fine", "stuck"}));
    EXPECT_EQ(open()->queued(), 0u);
}

TEST_F(NotifierTest, WithoutAServiceNothingIsOfferedAndTheQueueWaits) {
    open()->schedule(reminder("queued earlier", 0));
    desktop.has_service = false;
    {
        auto n = open();
        EXPECT_FALSE(n->available());
        EXPECT_EQ(warnings(), 1u);
        // New reminders are refused without a service, yet the one saved earlier stays in the file
        // and is shown at the end of the test.
        EXPECT_FALSE(n->schedule(reminder("new", 0)));
        n->poll();
        EXPECT_TRUE(desktop.shown.empty());
    }

    // The daemon goes away while running: one line, and the reminder stays for the next run.
    desktop.has_service = true;
    // Unlike `failed`, which leads to a later retry, this outcome makes the whole queue
    // unavailable.
    desktop.outcomes["queued earlier"] = ShowResult::no_service;
    auto n = open();
    n->poll();
    n->poll();
    EXPECT_FALSE(n->available());
    // One warning from the run without a service and one from this run; the second poll adds none.
    EXPECT_EQ(warnings(), 2u);
    desktop.outcomes.clear();
    n = open();
    n->poll();
    EXPECT_EQ(desktop.shown, std::vector<std::string>{"queued earlier"});
}

TEST_F(NotifierTest, DamagedOrUnwritableQueueDoesNotStopTheGame) {
    std::ofstream(dir / "reminders.json") << "{\"reminders\": [ {\"title\": ";
    auto n = open();
    EXPECT_EQ(n->queued(), 0u);
    EXPECT_EQ(warnings(), 1u);
    EXPECT_TRUE(n->schedule(reminder("after damage", 0)));
    // Scheduling replaced the damaged text with a file that reads back.
    EXPECT_EQ(open()->queued(), 1u);

    std::ofstream(dir / "plain-file") << "x";
    ReminderQueue nowhere((dir / "plain-file" / "data").string(), &clock, log,
                          std::make_unique<FakeService>(&desktop));
    EXPECT_FALSE(nowhere.schedule(reminder("lost", 0))) << "not durable, so not promised";
    EXPECT_EQ(nowhere.queued(), 0u);
    // The one request belongs to "after damage". The reminder that could not be saved did not
    // reach queued().
    EXPECT_EQ(desktop.asked, 1) << "only a reminder really queued may ask for permission";
    nowhere.poll();
}

// A file the queue cannot take whole is kept aside for a look, never dropped; the sound
// reminders in it stay queued, and nothing in it is shown before its time.
TEST_F(NotifierTest, DamagedQueueFileIsKeptAside) {
    auto item = [](const std::string& title, const std::string& when) {
        return "{\"title\": \"" + title + "\", \"body\": \"b\", \"deliver_local_ms\": " + when +
               "}";
    };
    const std::string soon = std::to_string(local_now() + 3600000);
    const std::string two_years = std::to_string(local_now() + 2 * 365 * 86400000LL);
    // The loop runs from 0 through max_queued, which makes one reminder more than the queue holds.
    std::string many;
    for (size_t i = 0; i <= ReminderQueue::max_queued; ++i)
        many += (i ? ", " : "") + item("r" + std::to_string(i), soon);
    struct Case {
        const char* name;
        std::string text;
        size_t kept;  // reminders still queued
    };
    // A file damaged as a whole keeps nothing, while one bad entry costs just that entry: "good"
    // survives beside a reminder without a time or one too far ahead. The value 2^64-1 does not
    // fit the signed 64-bit time and must not wrap round to -1, which would be long overdue.
    const Case cases[] = {
        {"cut short", "{\"reminders\": [ {\"title\": ", 0},
        {"not a list", "{\"reminders\": 3}", 0},
        {"no time", "{\"reminders\": [" + item("good", soon) + ", {\"title\": \"x\"}]}", 1},
        {"2^64-1", "{\"reminders\": [" + item("never", "18446744073709551615") + "]}", 0},
        {"two years ahead",
         "{\"reminders\": [" + item("late", two_years) + ", " + item("good", soon) + "]}", 1},
        {"65 reminders", "{\"reminders\": [" + many + "]}", ReminderQueue::max_queued},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the earlier copy makes each case prove that it set its own file aside.
        fs::remove(dir / "reminders.json.damaged");
        log.lines.clear();
        desktop.shown.clear();
        std::ofstream(dir / "reminders.json", std::ios::binary | std::ios::trunc) << c.text;
        auto n = open();
        EXPECT_EQ(n->queued(), c.kept);
        EXPECT_EQ(warnings(), 1u);
        // The copy is the original byte for byte, sound reminders included.
        EXPECT_EQ(file("reminders.json.damaged"), c.text);
        n->poll();
        EXPECT_TRUE(desktop.shown.empty()) << "nothing in it was due";
        // Reopening raises no further warning, so the file now in place reads without complaint.
        EXPECT_EQ(open()->queued(), c.kept) << "what was read is written anew";
        EXPECT_EQ(warnings(), 1u);
    }
}

TEST_F(NotifierTest, TheQueueRefusesWhatIsPastItsBounds) {
    auto n = open();
    // The time limit lies between these two calls: 730 days ahead is refused, 365 days is
    // accepted.
    EXPECT_FALSE(n->schedule(reminder("two years", 2 * 365 * 86400000LL)));
    EXPECT_TRUE(n->schedule(reminder("in a year", 365 * 86400000LL)));
    EXPECT_EQ(warnings(), 1u);
    while (n->queued() < ReminderQueue::max_queued) ASSERT_TRUE(n->schedule(reminder("r", 1000)));
    EXPECT_FALSE(n->schedule(reminder("one too many", 1000)));
    EXPECT_EQ(warnings(), 2u);
    // The refused reminders left no trace in the file.
    EXPECT_EQ(open()->queued(), ReminderQueue::max_queued);
}

// However many fell due while the game was closed, a frame shows only a few.
TEST_F(NotifierTest, AFewRemindersAreShownPerPoll) {
    {
        auto n = open();
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(n->schedule(reminder(std::to_string(i), 0)));
    }
    auto n = open();
    // Three a poll: ten reminders take four polls, the last showing one, and a fifth finds nothing
    // to do.
    for (size_t shown : {3u, 6u, 9u, 10u, 10u}) {
        n->poll();
        EXPECT_EQ(desktop.shown.size(), shown);
    }
    EXPECT_EQ(desktop.shown.front(), "0") << "in queue order";
    EXPECT_EQ(desktop.shown.back(), "9");
}

// What wakes a closed game learns of every change, and the next time is the earliest reminder
// still ahead, in UTC: one already due (here, one whose showing fails) wakes nothing.
TEST_F(NotifierTest, ChangesTellTheNextDueTimeInUtc) {
    auto n = open();
    // Takes down the next due time at each change, so both the number of calls and the values can
    // be checked.
    std::vector<std::optional<int64_t>> told;
    n->on_change([&] { told.push_back(n->next_due_utc_ms()); });
    int64_t utc = clock.utc_ms();
    n->schedule(reminder("later", 7200000));
    n->schedule(reminder("sooner", 3600000));
    desktop.outcomes["sooner"] = ShowResult::failed;
    // The local times come back as UTC with the three hours taken off. The second entry is earlier
    // because "sooner" overtook "later".
    EXPECT_EQ(told, (std::vector<std::optional<int64_t>>{utc + 7200000, utc + 3600000}));
    clock.advance_ms(3600000);
    n->poll();
    EXPECT_EQ(told.size(), 2u) << "a failed showing changes nothing";
    EXPECT_EQ(n->due_now(), 1u);
    // "sooner" is still queued but already due, so the next time to wake is that of "later".
    EXPECT_EQ(n->next_due_utc_ms(), utc + 7200000);
    desktop.outcomes.clear();
    // Now "later" has fallen due and the retry delay of "sooner" has passed, so one poll shows
    // both and no time is left to report.
    clock.advance_ms(3600000 + NotificationSettings{}.retry_after_ms);
    n->poll();
    EXPECT_EQ(told.back(), std::nullopt);
    EXPECT_EQ(n->due_now(), 0u);
}

}  // namespace
}  // namespace sky
