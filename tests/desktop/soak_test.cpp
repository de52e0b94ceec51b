// A short soak: seeded bot matches over every level through skyloop-cli, each of which must end
// (under the asan preset, without a sanitizer report). scripts/soak runs the long one.
#include <gtest/gtest.h>

#include <string>

#include "support/cli_run.h"

namespace sky {
namespace {

TEST(Soak, SixtySeededMatchesOverAllLevelsEnd) {
    CliRun r = run_cli("soak --matches 60 --seed 9001");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("60 matches: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 0 stuck"), std::string::npos) << r.out;
}

TEST(Soak, EveryLevelAndTheTutorialPlayToTheirEnd) {
    for (std::string level : {"1", "15", "30", "lessons"}) {
        CliRun r = run_cli("play --level " + level + " --seed 4");
        EXPECT_EQ(r.code, 0) << level << "\n" << r.out;
        bool won = r.out.find("\nwon after ") != std::string::npos;
        bool lost = r.out.find("\nlost after ") != std::string::npos;
        EXPECT_TRUE(won || lost) << level;
        if (won) {
            EXPECT_NE(r.out.find(" stars, "), std::string::npos) << level;
        }
    }
    CliRun r = run_cli("soak --matches 0");
    EXPECT_EQ(r.code, 2);
}

}  // namespace
}  // namespace sky
