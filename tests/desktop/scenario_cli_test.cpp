// The command-line frame: commands found by name, --data-dir taken anywhere, exit codes passed
// through from the scenario runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/scenario/iso_time.h"
#include "support/cli_run.h"

namespace sky {
namespace {

// The temporary stream is destroyed at the end of its statement, so the script is flushed and
// closed before its path reaches the command line. A file of the same name is overwritten.
std::string write_script(const std::string& name, const std::string& text) {
    auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path.string();
}

TEST(ScenarioCli, ListsCommandsAndRejectsUnknownOnes) {
    CliRun help = run_cli("help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("script FILE"), std::string::npos) << help.out;
    // An empty command line prints the same list as help but exits with 2, so a calling script can
    // tell it from a request for help.
    CliRun none = run_cli("");
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.out.find("script FILE"), std::string::npos) << none.out;
    CliRun unknown = run_cli("fly");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.out.find("unknown command \"fly\""), std::string::npos) << unknown.out;
    EXPECT_EQ(run_cli("--data-dir").code, 2);
    EXPECT_EQ(run_cli("script").code, 2);
    EXPECT_EQ(run_cli("script /nonexistent/none.scn").code, 2);
}

// The three exit codes are kept apart: 0 when every expectation holds, 1 when one fails, 2 when a
// line cannot be run.
TEST(ScenarioCli, ScriptExitCodesAndOutput) {
    std::string good = write_script("skyloop_cli_good.scn",
                                    "load engine_test\nexpect #scene == \"engine_test\"\n");
    CliRun r = run_cli("--data-dir /tmp script " + good);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "ok: 1 expectations\n");
    EXPECT_EQ(run_cli("script " + good + " --data-dir=/tmp").code, 0);

    std::string bad =
        write_script("skyloop_cli_fail.scn", "load engine_test\nexpect #scene == 3\n");
    r = run_cli("script " + bad);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "FAIL line 2: expect #scene == 3: got \"engine_test\"\n");

    std::string wrong = write_script("skyloop_cli_wrong.scn", "load engine_test\nwait 3\n");
    r = run_cli("script " + wrong);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "ERROR line 2: wait 3: unknown command \"wait\"\n");
}

TEST(ScenarioIsoTime, ParsesAndFormatsTheSpellingsScriptsUse) {
    using namespace scenario;
    EXPECT_EQ(parse_iso_utc("2025-12-22T10:00:00Z"), 1766397600000);
    // An offset is subtracted to reach UTC: 13:00 at +03:00 is 10:00Z, and 04:30 at -05:30 is
    // 10:00Z as well, with .250 adding 250 ms.
    EXPECT_EQ(parse_iso_utc("2025-12-22T13:00:00+03:00"), 1766397600000);
    EXPECT_EQ(parse_iso_utc("2025-12-22T04:30:00.250-05:30"), 1766397600250);
    EXPECT_EQ(parse_iso_utc("1970-01-01T00:00:00Z"), 0);
    EXPECT_EQ(parse_iso_utc("2024-02-29T00:00:00Z"), 1709164800000);
    for (const char* bad : {"2025-02-29T00:00:00Z", "2025-12-22T10:00:00", "2025-12-22 10:00:00Z",
                            "2025-13-01T00:00:00Z", "2025-12-22T10:60:00Z", "2025-12-22T10:00Z",
                            "2025-12-22T10:00:00Zx"})
        EXPECT_FALSE(parse_iso_utc(bad)) << bad;
    // The output has no zone suffix and shows milliseconds only when they are not zero. Times
    // before 1970 must round down to the day: -1000 is the last second of 1969.
    EXPECT_EQ(format_iso(1766397600000), "2025-12-22T10:00:00");
    EXPECT_EQ(format_iso(1709164800000 + 1), "2024-02-29T00:00:00.001");
    EXPECT_EQ(format_iso(-1000), "1969-12-31T23:59:59");
    // Offsets are in minutes, with the sign covering both parts: -09:30 is -(9 * 60 + 30) = -570.
    // The sign is required.
    EXPECT_EQ(parse_utc_offset("+03:00"), 180);
    EXPECT_EQ(parse_utc_offset("-09:30"), -570);
    EXPECT_FALSE(parse_utc_offset("03:00"));
}

}  // namespace
}  // namespace sky
