// A match scene wired unlike its contract stops a build with asserts, naming the broken wire.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/match_scene.h"
#include "match/AI.h"
#include "match/main.h"
#include "match/stats.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

#if defined(SKYLOOP_ASSERTS) && GTEST_HAS_DEATH_TEST

// The QA board with one wire cut after it is built, started and run for a few frames.
void run_miswired(const std::function<void(Scene&, stats&)>& cut) {
    HeadlessServices hs;
    SceneRegistry registry;
    registry.add(0, "miswired", [&](Scene& s, std::string& why) {
        if (!build_match_scene(s, qa_level(), why)) return false;
        cut(s, *s.find_with_tag("MainCamera")->get<stats>());
        return true;
    });
    Runtime rt(hs.view(), registry);
    rt.load(0);
    for (int i = 0; i < 20; ++i) rt.frame(0.02);
}

TEST(Wiring, AMiswiredSceneStopsWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The intact scene runs: the cuts below are what stops it.
    run_miswired([](Scene&, stats&) {});
    struct Case {
        const char* message;
        std::function<void(Scene&, stats&)> cut;
    } cases[] = {
        {"stats: pers has no main", [](Scene&, stats& st) { st.pers = st.all_players[1]; }},
        {"AI: cam has no stats",
         [](Scene& s, stats& st) { st.all_players[1]->get<AI>()->cam = s.find_path("/board"); }},
        {"AI: main_pl has no main",
         [](Scene&, stats& st) { st.all_players[2]->get<AI>()->main_pl = nullptr; }},
        {"main: cam has no stats", [](Scene&, stats& st) { st.pers->get<main>()->cam = nullptr; }},
        {"stats: dice_ui has no child text",
         [](Scene&, stats& st) {
             st.dice_ui->child(0)->set_parent(nullptr);
             st.dice_change = true;
         }},
    };
    for (const Case& c : cases) EXPECT_DEATH(run_miswired(c.cut), c.message) << c.message;
}

#else

TEST(Wiring, AMiswiredSceneStopsWithItsMessage) { GTEST_SKIP() << "asserts are off in this build"; }

#endif

}  // namespace
}  // namespace sky
