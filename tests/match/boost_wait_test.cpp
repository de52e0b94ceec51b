// What the match shows while a boost holds the turn: the ice strike's prompt, pulsing targets and
// keyboard aim, the tornado's hint, and the waiting look of the roll and continue buttons.
#include <functional>
#include <string>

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

// With no boost waiting the looks stay off: one switched on by anything else, or a look written
// through reflection, is off again by the next frame, however long nothing has changed.
TEST_F(BoostWait, WithNoBoostWaitingEveryLookIsOffAgainByTheNextFrame) {
    load_qa();
    Object& spare = rt->scene()->create("spare");
    step(3);
    struct Case {
        const char* what;
        std::function<Object*()> switch_on;
    } cases[] = {
        {"the tornado's hint",
         [&] {
             wait->tornado_hint->set_active(true);
             return wait->tornado_hint;
         }},
        {"a waiting look",
         [&] {
             wait->waiting_looks[1]->set_active(true);
             return wait->waiting_looks[1];
         }},
        {"the keyboard's cursor",
         [&] {
             wait->aim->set_active(true);
             return wait->aim;
         }},
        {"an active prompt written",
         [&] {
             std::string why;
             EXPECT_TRUE(class_info<boost_wait>().field("ice_prompt")->set(*wait, &spare, why))
                 << why;
             return &spare;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object* look = c.switch_on();
        ASSERT_TRUE(look->active_self());
        step();
        EXPECT_FALSE(look->active_self());
        step(3);
        EXPECT_FALSE(look->active_self());
    }
}

}  // namespace
}  // namespace sky
