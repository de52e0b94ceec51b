// Which folder the game keeps its files in, and creating it.
#include "platform/posix/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

// A table of command lines and environments, each with the folder it must give, is run through
// resolve_data_dir with a lambda in place of getenv, so the real environment plays no part. A
// second test runs ensure_dir on a scratch folder, each step building on the one before.
struct Case {
    const char* name;
    std::vector<const char*> args;
    std::map<std::string, std::string> env;
    std::string want;
};

// Every source set at once, so a row using it shows which one wins.
const std::map<std::string, std::string> all = {
    {"SKYLOOP_DATA_DIR", "/env/sky"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};

// A trailing --data-dir gives "" even with every variable set, while an empty or relative variable
// is passed over for the next source.
const Case cases[] = {
    {"argument first", {"skyloop", "--data-dir", "saves"}, all, "saves"},
    {"argument among others", {"skyloop", "--level", "3", "--data-dir", "/d", "-v"}, {}, "/d"},
    {"argument without a value", {"skyloop", "--data-dir"}, all, ""},
    {"game variable", {"skyloop"}, all, "/env/sky"},
    {"empty game variable",
     {"skyloop"},
     {{"SKYLOOP_DATA_DIR", ""}, {"XDG_DATA_HOME", "/xdg"}},
     "/xdg/skyloop"},
    {"XDG data home", {"skyloop"}, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}}, "/xdg/skyloop"},
    {"relative XDG data home",
     {"skyloop"},
     {{"XDG_DATA_HOME", "xdg"}, {"HOME", "/h"}},
     "/h/.local/share/skyloop"},
    {"home only", {"skyloop"}, {{"HOME", "/h"}}, "/h/.local/share/skyloop"},
    {"nothing", {"skyloop"}, {}, ""},
};

TEST(DataDir, first_rule_that_gives_a_folder_wins) {
    for (const Case& c : cases) {
        // A null result keeps an unset variable apart from one set to "".
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(resolve_data_dir(int(c.args.size()), c.args.data(), getenv), c.want) << c.name;
    }
}

TEST(DataDir, ensure_dir_creates_parents_and_refuses_a_file_in_the_way) {
    test::TempDir dir;
    EXPECT_TRUE(ensure_dir(dir.file("a/b//c/")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b/c")));
    EXPECT_TRUE(ensure_dir(dir.file("a/b/c"))) << "already there";
    test::write_bytes(dir.file("file"), "x");
    EXPECT_FALSE(ensure_dir(dir.file("file")));
    // A regular file cannot serve as a parent folder either.
    EXPECT_FALSE(ensure_dir(dir.file("file/sub")));
    EXPECT_FALSE(ensure_dir(""));
}

}  // namespace
}  // namespace sky
