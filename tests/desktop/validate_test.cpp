/*
 * Runs the command-line tool's `validate` over the shipped files and then over two spoiled copies
 * of a good level, and checks the exit code and the report. The copies are written to a fresh
 * temporary folder, which is removed at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/cli_run.h"

namespace {

using sky::CliRun;
using sky::run_cli;

// Each search resumes one character after the last hit, so overlapping hits count too.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(Validate, PassesEveryShippedFileWithALineEach) {
    const CliRun r = run_cli("validate");
    EXPECT_EQ(r.code, 0) << r.out;
    // Thirty levels and the tutorial; adding a shipped file changes this number.
    EXPECT_EQ(count(r.out, ": ok, "), 31u) << r.out;
    EXPECT_NE(r.out.find("level_01.json: ok, level 1, meadow, 16 tiles, opponents hp 640 damage 3"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("lessons.json: ok, tutorial (id_LVL 100)"), std::string::npos) << r.out;
}

TEST(Validate, NamesTheFaultAndExitsNonZero) {
    namespace fs = std::filesystem;
    // mkdtemp() writes the folder's real name over the X's, so it needs a string it may change.
    std::string tmpl = (fs::temp_directory_path() / "skyloop-validate-XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    const std::string good = std::string(SKYLOOP_ASSETS) + "/levels/level_02.json";
    nlohmann::json level = nlohmann::json::parse(std::ifstream(good));
    level["tiles"] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::string bad = (dir / "level_07.json").string();
    std::ofstream(bad) << level.dump();
    // Coins a match could not add to without passing the 32-bit limit.
    level = nlohmann::json::parse(std::ifstream(good));
    level["money"][1] = 2147483647;
    const std::string rich = (dir / "level_08.json").string();
    std::ofstream(rich) << level.dump();

    // The good file comes last, to show that refusing two does not stop the third from being
    // checked.
    const CliRun r = run_cli("validate " + bad + " " + rich + " " + good);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find(bad + ": tiles: 3 tiles, at least 8 needed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(rich + ": money[1]: 2147483647, coins run 0 to 100000"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("validate: 2 of 3 files refused"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(good + ": ok, level 2"), std::string::npos) << r.out;
    fs::remove_all(dir);
}

}  // namespace
