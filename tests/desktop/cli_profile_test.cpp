// skyloop-cli with --data-dir: `play` loads and saves the real profile of that folder, so what a
// headless player wins and spends lasts from one run to the next; `script` keeps to memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"
#include "support/cli_run.h"

namespace sky {
namespace {

bool has(const std::string& out, const std::string& part) {
    return out.find(part) != std::string::npos;
}

// The digest on the last line that starts with `prefix`.
std::string last(std::string out, const std::string& prefix) {
    out.insert(0, "\n");
    size_t at = out.rfind("\n" + prefix);
    if (at == std::string::npos) return "";
    at += 1 + prefix.size();
    return out.substr(at, out.find('\n', at) - at);
}

TEST(CliProfile, play_with_a_data_dir_keeps_what_the_player_won_and_spent) {
    test::TempDir dir;
    const std::string folder = dir.file("player");  // made by the tool
    CliRun first = run_cli("--data-dir " + folder + " play --level 2 --seed 1");
    ASSERT_EQ(first.code, 0) << first.out;
    EXPECT_TRUE(has(first.out, "P0 uses a tornado")) << "a new player owns one of each boost";
    EXPECT_TRUE(has(first.out, "almaz +25")) << first.out;
    {
        FileProfileStore stored(folder, test::unread_log());
        EXPECT_EQ(stored.get_int("almaz"), 25);
        EXPECT_EQ(stored.get_int("tornado"), 0) << "the boost was spent";
        EXPECT_GT(stored.get_int("level_stars_2"), 0);
        EXPECT_TRUE(stored.has("second_start_2"));
    }

    // Level 1's opponents cannot pay a capture, so it is won without the boost.
    CliRun second = run_cli("play --data-dir " + folder + " --level 1 --seed 1");
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(last(second.out, "profile: loaded "), last(first.out, "profile: saved "));
    EXPECT_FALSE(has(second.out, "uses a tornado")) << "the tornado spent in the first run is back";
    FileProfileStore stored(folder, test::unread_log());
    EXPECT_EQ(stored.get_int("almaz"), 50);
    EXPECT_GT(stored.get_int("level_stars_1"), 0);
}

TEST(CliProfile, without_a_data_dir_play_keeps_nothing_and_script_never_does) {
    test::TempDir dir;
    CliRun play = run_cli("play --level 2 --seed 1");
    ASSERT_EQ(play.code, 0) << play.out;
    EXPECT_FALSE(has(play.out, "profile:")) << play.out;

    const std::string scenario = dir.file("menu.scn");
    std::ofstream(scenario) << "load 0\nframes 5\nexpect #prefs.lunguage == \"usa\"\n";
    CliRun script = run_cli("--data-dir " + dir.file("player") + " script " + scenario);
    EXPECT_EQ(script.code, 0) << script.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("player/profile.dat")));
}

TEST(CliProfile, a_folder_that_cannot_be_made_is_refused) {
    test::TempDir dir;
    test::write_bytes(dir.file("file"), "x");
    CliRun r = run_cli("--data-dir " + dir.file("file") + " play --level 2");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "cannot make the folder")) << r.out;
}

}  // namespace
}  // namespace sky
