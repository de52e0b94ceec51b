/*
 * Tests EventLogAnalytics on real files, with a manual clock and an in-memory log. A test logs
 * events, enables collection and polls, then reads events.jsonl back through lines() or names().
 * Time moves only through clock.advance_ms, which makes batching and timestamps exact. Where the
 * analytics object sits in an inner block, the end of the block destroys it, and the test then
 * checks what that left on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/headless/doubles.h"
#include "platform/posix/analytics_log.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// The clock and the log belong to the fixture, so they outlive the analytics objects inside a test
// and carry on across several simulated runs.
struct AnalyticsLogTest : ::testing::Test {
    fs::path dir;
    ManualClock clock;
    MemoryLog log;

    void SetUp() override {
        // The process id and test name keep tests that run in parallel out of each other's
        // folders. Anything left under the same name by an earlier process is removed first.
        dir = fs::temp_directory_path() /
              ("skyloop-analytics-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A missing file reads as no lines, so an empty result does not tell an absent log from an
    // empty one.
    std::vector<std::string> lines() const {
        std::ifstream in(dir / "events.jsonl");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& line : lines()) {
            // With exceptions off, a broken line parses to a discarded value. It then appears as a
            // marker in its own position, so a failed comparison shows which line was bad.
            auto j = nlohmann::json::parse(line, nullptr, false);
            out.push_back(j.is_discarded() ? "<not json>" : j.value("name", "<no name>"));
        }
        return out;
    }
};

TEST_F(AnalyticsLogTest, EventsWaitForCollectionAndBecomeJsonLines) {
    EventLogAnalytics analytics(dir.string(), &clock, log);
    analytics.log_event("step_1");
    // The quote and the backslash need escaping in JSON; the name must come back from the parser
    // exactly as logged.
    analytics.log_event("we\"ird\\name");
    for (int i = 0; i < 10; ++i) {
        clock.advance_ms(1000);
        analytics.poll();
    }
    EXPECT_TRUE(lines().empty()) << "nothing is written before collection is enabled";

    analytics.set_collection_enabled(true);
    analytics.log_event("Level_3");
    analytics.poll();
    // The two events that waited come first, in the order they were logged.
    ASSERT_EQ(names(), (std::vector<std::string>{"step_1", "we\"ird\\name", "Level_3"}));
    for (auto& line : lines()) {
        auto j = nlohmann::json::parse(line);
        // Exactly name, session and time; a further field would fail here.
        EXPECT_EQ(j.size(), 3u);
        EXPECT_EQ(j["session"], analytics.session());
        EXPECT_EQ(j["session"].get<std::string>().size(), 32u);
    }
    EXPECT_EQ(nlohmann::json::parse(lines()[0])["time"], "2025-12-22T10:00:00.000Z");
    // Events carry the time they were logged, not written: step_1 keeps the clock's start although
    // it reached the file ten seconds later, and Level_3 shows the ten advances of 1000 ms.
    EXPECT_EQ(nlohmann::json::parse(lines()[2])["time"], "2025-12-22T10:00:10.000Z");
}

// One write per interval, or sooner when much is waiting; the frame never waits on the disk.
TEST_F(AnalyticsLogTest, WritesAreBatched) {
    AnalyticsSettings settings;
    EventLogAnalytics analytics(dir.string(), &clock, log, settings);
    analytics.set_collection_enabled(true);
    analytics.log_event("a");
    analytics.poll();
    analytics.log_event("b");
    analytics.poll();
    // The first poll writes "a" at once. The clock has not moved since, so "b" has to wait for the
    // interval.
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
    clock.advance_ms(settings.flush_interval_ms);
    analytics.poll();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));

    // The name alone is as long as the flush limit, so the buffer is full whatever the JSON around
    // it adds. The clock stays still, which leaves size as the reason for the write.
    std::string long_name(settings.flush_bytes, 'x');
    analytics.log_event(long_name);
    analytics.poll();
    EXPECT_EQ(names().size(), 3u) << "a full buffer goes out without waiting";
}

TEST_F(AnalyticsLogTest, NothingIsLostAtDestructionAndRunsAppend) {
    std::string first_session;
    {
        EventLogAnalytics analytics(dir.string(), &clock, log);
        first_session = analytics.session();
        analytics.set_collection_enabled(true);
        analytics.log_event("a");
        analytics.poll();
        // No poll follows, so it falls to the destructor to write "b".
        analytics.log_event("b");
    }
    {
        EventLogAnalytics analytics(dir.string(), &clock, log);
        // Both runs share one process and an unmoved clock, so neither the process id nor the time
        // is enough to make a session id.
        EXPECT_NE(analytics.session(), first_session);
        analytics.set_collection_enabled(true);
        analytics.log_event("c");
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
}

// A run killed halfway through a line leaves it last; opening the log cuts it before anyone
// reads it, and the next run's events follow the last whole line.
TEST_F(AnalyticsLogTest, TornLastLineIsCutWhenTheLogIsOpened) {
    const std::string whole = "{\"name\":\"a\"}\n";
    const std::string long_whole = "{\"name\":\"" + std::string(10000, 'x') + "\"}\n";
    struct Case {
        const char* name;
        std::string before, after;
    };
    // The expected text is the input cut after its last newline, or nothing when it has none. The
    // long cases put that newline far from the end or far from the start, so looking at one small
    // block would not find it.
    const Case cases[] = {
        {"half a line after a whole one", whole + "{\"name\":\"b", whole},
        {"only half a line", "{\"name\":\"b", ""},
        {"a half line longer than a read", whole + "{\"name\":\"" + std::string(9000, 'y'), whole},
        {"a long whole line then half a line", long_whole + "{\"na", long_whole},
        {"nothing torn", whole, whole},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the log is opened. Truncating drops the previous case's content.
        std::ofstream(dir / "events.jsonl", std::ios::binary | std::ios::trunc) << c.before;
        EventLogAnalytics analytics(dir.string(), &clock, log);
        analytics.check_and_fix_dependencies([](bool) {});
        analytics.poll();  // opens the log, writing nothing
        std::ifstream in(dir / "events.jsonl", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), c.after);
    }

    std::ofstream(dir / "events.jsonl", std::ios::binary | std::ios::trunc)
        << whole << "{\"name\":\"b";
    {
        EventLogAnalytics analytics(dir.string(), &clock, log);
        analytics.set_collection_enabled(true);
        analytics.log_event("c");
    }
    // Without the cut, "c" would be glued to the half line and names() would report "<not json>".
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
}

// Events say what the player did and when: the log is the owner's alone, like the profile.
TEST_F(AnalyticsLogTest, TheLogIsReadableByItsOwnerOnly) {
    // Under mask 022 an ordinary new file gets mode 0644, so an owner-only result must come from
    // the log itself. The mask belongs to the whole process and is put back at the end.
    mode_t old_mask = ::umask(022);
    for (bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "left 0644 by an older build" : "new");
        fs::remove(dir / "events.jsonl");
        if (existed) {
            std::ofstream(dir / "events.jsonl") << "{\"name\":\"a\"}\n";
            fs::permissions(dir / "events.jsonl", fs::perms(0644));
        }
        {
            EventLogAnalytics analytics(dir.string(), &clock, log);
            analytics.set_collection_enabled(true);
            analytics.log_event("b");
        }
        // Masking with perms::all leaves the nine read, write and execute bits, which must equal
        // 0600.
        EXPECT_EQ(fs::status(dir / "events.jsonl").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    ::umask(old_mask);
}

TEST_F(AnalyticsLogTest, UnwritableFolderReportsFailureAndGoesOn) {
    std::ofstream(dir / "plain-file") << "x";
    // A path that runs through a regular file cannot be created, not even by root, whom a
    // read-only folder would not stop.
    std::string folder = (dir / "plain-file" / "data").string();
    EventLogAnalytics analytics(folder, &clock, log);
    std::vector<bool> outcomes;
    analytics.check_and_fix_dependencies([&](bool ok) { outcomes.push_back(ok); });
    EXPECT_TRUE(outcomes.empty()) << "never answered on the spot";
    analytics.set_collection_enabled(true);
    analytics.log_event("a");
    // Five polls over 15 simulated seconds must still give a single answer to the check.
    for (int i = 0; i < 5; ++i) {
        analytics.poll();
        clock.advance_ms(3000);
    }
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    size_t warnings = 0;
    for (auto& l : log.lines) warnings += l.level == Log::Level::warning;
    EXPECT_GE(warnings, 1u);
    EXPECT_LE(warnings, 2u) << "a lasting failure is said once, not every poll";

    // A writable folder is reported as such, and a missing one is made.
    EventLogAnalytics fine((dir / "new" / "data").string(), &clock, log);
    fine.check_and_fix_dependencies([&](bool ok) { outcomes.push_back(ok); });
    fine.poll();
    // The list is shared: false came from the first object, true from this one.
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(fs::is_directory(dir / "new" / "data"));
}

}  // namespace
}  // namespace sky
