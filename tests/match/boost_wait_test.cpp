// What the match shows while a boost holds the turn: the ice strike's prompt, pulsing targets and
// keyboard aim, the tornado's hint, and the waiting look of the roll and continue buttons.
#include "content/boost_wait.h"
#include "match_fixture.h"

namespace sky {
namespace {

struct BoostWait : MatchTest {
    boost_wait* wait = nullptr;
    void load_qa() {
        load();
        wait = rt->scene()->find_path("/Canvas")->get<boost_wait>();
        ASSERT_NE(wait, nullptr);
        step();
    }
    bool looks_waiting() {
        for (Object* look : wait->waiting_looks)
            if (!look->active_self()) return false;
        return wait->waiting_looks.size() == 2;
    }
    void key(const char* name) {
        rt->input().key_press(name);
        step();
    }
};

TEST_F(BoostWait, TheIceStrikeSaysWhatItWaitsForAndTheKeysAimAndStrikeByATap) {
    hs.prefs.set_int("ice", 1);
    load_qa();
    EXPECT_FALSE(wait->ice_prompt->active_self());
    EXPECT_FALSE(looks_waiting());
    put(2, 6);
    put(3, 6);
    ASSERT_TRUE(press(*st->UI_ice));
    step();
    EXPECT_TRUE(wait->ice_prompt->active_self());
    EXPECT_FALSE(wait->tornado_hint->active_self());
    EXPECT_TRUE(looks_waiting());
    // The buttons keep their rule: interactable, and a press still moves nothing on.
    EXPECT_TRUE(m->start_but->get<Button>()->interactable);
    EXPECT_TRUE(press(*m->start_but));
    EXPECT_FALSE(st->dice_change);

    // The highlights pulse.
    Object& target = *tile(6).child(tile_part::ice_target);
    std::vector<float> scales;
    for (int i = 0; i < 20; ++i) {
        step();
        scales.push_back(target.local_scale.x);
    }
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()) -
                  *std::min_element(scales.begin(), scales.end()),
              0.05f);

    // The cursor starts on the first highlighted tile (the human's, 0) and Tab, the arrows
    // step among the highlighted ones only, both ways round.
    auto aimed_at = [&](int t) {
        return wait->aim->active_self() && glm::length(wait->aim->position() - tile(t).position() -
                                                       glm::vec3(0, 1.6f, 0)) < 1e-3f;
    };
    EXPECT_TRUE(aimed_at(0));
    key("Tab");
    EXPECT_TRUE(aimed_at(6));
    key("Right");
    EXPECT_TRUE(aimed_at(0));
    key("Left");
    EXPECT_TRUE(aimed_at(6));
    EXPECT_TRUE(m->vibor_ice);

    // Enter taps the tile; the strike's own step lands it there.
    key("Enter");
    step();
    EXPECT_FALSE(m->vibor_ice);
    EXPECT_EQ(st->players_hp[2], 70);
    EXPECT_EQ(st->players_hp[3], 70);
    EXPECT_EQ(st->players_hp[0], 100);
    step();
    EXPECT_FALSE(wait->ice_prompt->active_self());
    EXPECT_FALSE(wait->aim->active_self());
    EXPECT_FALSE(looks_waiting());
}

TEST_F(BoostWait, EnterWaitsWhilePausedAndKeysDoNothingWithoutAStrike) {
    hs.prefs.set_int("ice", 1);
    load_qa();
    put(2, 6);
    key("Tab");  // nothing to aim at: no cursor, no press
    EXPECT_FALSE(wait->aim->active_self());
    ASSERT_TRUE(press(*st->UI_ice));
    step();
    key("Tab");
    st->btn_pause();
    key("Enter");  // paused: the strike waits, as a tap would
    st->btn_pause();
    step(3);
    EXPECT_TRUE(m->vibor_ice);
    EXPECT_EQ(st->players_hp[2], 100);
}

TEST_F(BoostWait, TheTornadoShowsItsHintWhileItRuns) {
    hs.prefs.set_int("tornado", 1);
    load_qa();
    ASSERT_TRUE(press(*st->UI_tornado));
    step();
    EXPECT_TRUE(wait->tornado_hint->active_self());
    EXPECT_TRUE(looks_waiting());
    EXPECT_FALSE(wait->ice_prompt->active_self());
    ASSERT_TRUE(until([&] { return !st->tornado_have; }));
    step();
    EXPECT_FALSE(wait->tornado_hint->active_self());
    EXPECT_FALSE(looks_waiting());
}

}  // namespace
}  // namespace sky
