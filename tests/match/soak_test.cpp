// A short soak: seeded bot matches over every level through skyloop-cli, each of which must end
// (under the asan preset, without a sanitizer report). scripts/soak runs the long one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace sky {
namespace {

struct CliRun {
    int code = -1;
    std::string out;
};

CliRun cli(const std::string& args) {
    CliRun r;
    std::FILE* p = popen((std::string(SKYLOOP_CLI) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Soak, SixtySeededMatchesOverAllLevelsEnd) {
    CliRun r = cli("soak --matches 60 --seed 9001");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("60 matches: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 0 stuck"), std::string::npos) << r.out;
}

TEST(Soak, EveryLevelAndTheTutorialPlayToTheirEnd) {
    for (std::string level : {"1", "15", "30", "lessons"}) {
        CliRun r = cli("play --level " + level + " --seed 4");
        EXPECT_EQ(r.code, 0) << level << "\n" << r.out;
        bool won = r.out.find("\nwon after ") != std::string::npos;
        bool lost = r.out.find("\nlost after ") != std::string::npos;
        EXPECT_TRUE(won || lost) << level;
        if (won) {
            EXPECT_NE(r.out.find(" stars, "), std::string::npos) << level;
        }
    }
    CliRun r = cli("soak --matches 0");
    EXPECT_EQ(r.code, 2);
}

}  // namespace
}  // namespace sky
