// skyloop-cli balance as a player runs it: the report on standard output and in --out with its
// charts, and its arguments refused outside their ranges.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/cli_run.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing report or chart shows up as a
// failed search in the test.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BalanceCli, WritesTheReportAndTheCharts) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // string; the folder it makes is new to this run.
    std::string tmpl = (fs::temp_directory_path() / "skyloop-balance-XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    const sky::CliRun r = sky::run_cli(
        "balance --players 2 --model skilled --levels 3 --seed 4 "
        "--jobs 2 --out " +
        (dir / "out").string());
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string report = read(dir / "out" / "report.txt");
    EXPECT_NE(report.find("== skilled =="), std::string::npos) << report;
    // A search rather than a comparison, so the output may hold other lines around the report.
    EXPECT_NE(r.out.find(report), std::string::npos) << "stdout holds the same report";
    for (const char* chart : {"win_rate.svg", "matches_to_clear.svg"}) {
        const std::string svg = read(dir / "out" / chart);
        // With position 0, rfind matches at the very start or not at all.
        EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << chart;
        EXPECT_NE(svg.find("<polyline"), std::string::npos) << chart;
        EXPECT_NE(svg.find(">skilled</text>"), std::string::npos) << chart;
    }
    fs::remove_all(dir);
}

TEST(BalanceCli, RefusesBadArguments) {
    // The last entry ends the command line right after --out, so the option has no value.
    for (const char* args : {"--players 0", "--model greedy", "--jobs x", "--levels 31", "--out"}) {
        const sky::CliRun r = sky::run_cli(std::string("balance ") + args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("usage: skyloop-cli balance"), std::string::npos) << args;
    }
}

}  // namespace
