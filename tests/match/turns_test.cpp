// Match start, the turn cycle and the die.
#include <climits>

#include "match_fixture.h"

namespace sky {
namespace {

using Start = MatchTest;

TEST_F(Start, FirstStartOfALevelIsLoggedOnceAndTheProfileFeedsTheHuman) {
    profile(80, 17, 5);
    hs.prefs.set_int("weapon", 0);
    hs.prefs.set_int("skin", 3);
    hs.prefs.set_int("tornado", 2);
    load();
    step();
    EXPECT_EQ(hs.analytics.events, (std::vector<std::string>{"step_10", "Level_1"}));
    EXPECT_EQ(st->players_hp[0], 80);
    EXPECT_EQ(st->players_hp_max[0], 80);
    EXPECT_EQ(st->players_damage[0], 17);
    EXPECT_EQ(st->players_armour[0], 5);
    EXPECT_EQ(st->tornado_count, 2);
    EXPECT_EQ(st->players_hp[1], 100);  // opponents keep the board's values
    for (int i = 0; i < m->weapon->child_count(); ++i)
        EXPECT_EQ(m->weapon->child(i)->active_self(), i == 17) << i;
    for (int i = 0; i < m->skin->child_count(); ++i)
        EXPECT_EQ(m->skin->child(i)->active_self(), i == 3) << i;
    // The profile is re-read every frame, but hit points only at start.
    profile(90, 30, 8);
    step();
    EXPECT_EQ(st->players_hp[0], 80);
    EXPECT_EQ(st->players_hp_max[0], 90);
    EXPECT_EQ(st->players_damage[0], 30);

    rt->load("qa");
    bind();
    step();
    EXPECT_EQ(hs.analytics.events, (std::vector<std::string>{"step_10", "Level_1", "Level_1"}));
}

// A damaged profile may name a skin or weapon the holders do not have: no model, no crash.
TEST_F(Start, ModelsOutsideTheHoldersShowNothing) {
    struct Case {
        int weapon, skin, weapon_child, skin_child;  // -1: nothing shown
    } cases[] = {{15, 59, 2, 59},
                 {18, 60, -1, -1},
                 {-1, -1, -1, -1},
                 {INT_MIN, INT_MIN, -1, -1},
                 {INT_MAX, INT_MAX, -1, -1}};
    for (const Case& c : cases) {
        hs.prefs.set_int("weapon", c.weapon);
        hs.prefs.set_int("skin", c.skin);
        hs.log.lines.clear();
        load();
        step(3);
        for (int i = 0; i < m->weapon->child_count(); ++i)
            EXPECT_EQ(m->weapon->child(i)->active_self(), i == c.weapon_child) << c.weapon;
        for (int i = 0; i < m->skin->child_count(); ++i)
            EXPECT_EQ(m->skin->child(i)->active_self(), i == c.skin_child) << c.skin;
        // Each missing model is said once, at the match start, not every frame.
        int said = 0;
        for (const auto& line : hs.log.lines)
            said += line.text.find("has no model") != std::string::npos;
        EXPECT_EQ(said, (c.weapon_child < 0) + (c.skin_child < 0)) << c.weapon << " " << c.skin;
    }
}

using Turns = MatchTest;

// Opponents without coins buy nothing, so the draws are only rolls and die faces.
void no_coins(stats& st) {
    for (int p = 1; p < 4; ++p) st.players_money[size_t(p)] = 0;
}

TEST_F(Turns, TheTokenGoesRoundAllFourAndWrapsThroughFour) {
    load();
    no_coins(*st);
    step();
    EXPECT_TRUE(m->start_but->active_self());
    EXPECT_TRUE(pawn(0).child(pawn_part::turn_marker)->active_self());
    roll_human(1);
    EXPECT_FALSE(m->start_but->active_self());
    EXPECT_FALSE(st->hodit_mojet);
    EXPECT_EQ(st->steps_all, 1);
    land_human();
    EXPECT_TRUE(st->hodit_mojet);  // landed alone: the resolution ended at once
    EXPECT_EQ(st->who_go, 0);
    ASSERT_TRUE(press(*m->continue_but));
    EXPECT_EQ(st->who_go, 1);
    EXPECT_FALSE(pawn(0).child(pawn_part::turn_marker)->active_self());
    EXPECT_FALSE(st->perehod);

    // Each opponent rolls, walks and passes the token the moment it arrives; the next may roll
    // in that same step, so the rolls (each followed by its 30 die faces) are queued at once.
    for (int p = 1; p <= 3; ++p) {
        rt->random().queue(p + 1);
        for (int f = 0; f < 30; ++f) rt->random().queue(0);
    }
    for (int p = 1; p <= 3; ++p) {
        ASSERT_TRUE(until([&] { return !ai[p]->have_step; })) << p;
        EXPECT_TRUE(pawn(p).child(pawn_part::turn_marker)->active_self());
        EXPECT_EQ(ai[p]->number, p + 1);
        ASSERT_TRUE(until([&] { return ai[p]->have_step; })) << p;
        EXPECT_FALSE(pawn(p).child(pawn_part::turn_marker)->active_self());
        EXPECT_EQ(st->numbers_players[size_t(p + 1)], 1);
        if (p < 3) {
            EXPECT_EQ(st->who_go, p + 1);
        }
    }
    // The last arrival made the token 4, which the frame of that same step set back to 0.
    EXPECT_EQ(st->who_go, 0);
    EXPECT_TRUE(m->start_but->active_self());
    EXPECT_EQ(st->steps_all, 1);  // only the human's rolls count
    EXPECT_EQ(st->numbers_players[0], 0);
}

TEST_F(Turns, AnEliminatedOpponentIsSkippedWithoutARoll) {
    load();
    step();
    st->who_go = 2;
    st->players_death[2] = st->players_death[3] = true;
    step();
    EXPECT_EQ(st->who_go, 0);  // both passed in one step; the frame wrapped 4 to 0
    EXPECT_TRUE(ai[2]->have_step);
    EXPECT_TRUE(st->hodit_mojet);
    EXPECT_FALSE(st->dice_change);
    EXPECT_EQ(st->numbers_players[0], 4);
    EXPECT_EQ(ai[2]->number, 0);
}

// The die shows the old face for 0.2 s on the first roll, then 29 random faces at 0.7 and the
// roll at full size on the 30th; the timer is never reset, so a later roll flickers at once.
TEST_F(Turns, TheDieFlickersTwentyNineFacesThenShowsTheRoll) {
    load();
    no_coins(*st);
    step();
    Object& die = *st->dice_ui;
    auto& face = *die.get<Text>();
    auto& twin = *die.child(doubled_part::face)->get<Text>();
    face.set_text("old");
    twin.set_text("old");
    roll_human(5);
    int still = 0, flicker = 0;
    while (st->dice_change) {
        step();
        EXPECT_EQ(face.text(), twin.text());
        if (face.text() == "old") {
            ++still;
        } else if (st->dice_change) {
            ++flicker;
            EXPECT_FLOAT_EQ(die.local_scale.x, 0.7f);
            EXPECT_GE(std::stoi(face.text()), 0);
            EXPECT_LE(std::stoi(face.text()), 6);
        }
        ASSERT_LT(still + flicker, 100);
    }
    EXPECT_GE(still, 9);
    EXPECT_LE(still, 10);
    EXPECT_EQ(flicker, 29);
    EXPECT_EQ(face.text(), "5");
    EXPECT_FLOAT_EQ(die.local_scale.x, 1.0f);
    EXPECT_EQ(field(*st, "kolvo_t").number(), 0);

    // The next roll changes the display in its first frame.
    land_human();
    ASSERT_TRUE(press(*m->continue_but));
    rt->random().queue(3);
    ASSERT_TRUE(until([&] { return st->dice_change; }));
    step();
    EXPECT_FLOAT_EQ(die.local_scale.x, 0.7f);
}

// The tutorial's stages 3 and 6 hold the continue button.
TEST_F(Turns, TheTutorialGateHoldsTheContinueButton) {
    struct Case {
        int stage, items;
        bool passes;
        int stage_after;
    } cases[] = {{6, 5, false, 6}, {3, 1, false, 3}, {3, 2, true, 4}, {0, 0, true, 0}};
    for (const Case& c : cases) {
        load();
        step();
        roll_human(1);
        land_human();
        m->hod_lessons = c.stage;
        m->item_count = c.items;
        EXPECT_EQ(press(*m->continue_but), true);
        EXPECT_EQ(st->who_go, c.passes ? 1 : 0) << c.stage << " " << c.items;
        EXPECT_EQ(m->continue_but->active_self(), !c.passes);
        EXPECT_EQ(m->hod_lessons, c.stage_after);
    }
}

TEST_F(Turns, ScriptedRollsAreSharedAndAShortScriptGoesOnWithTheDie) {
    load();
    no_coins(*st);
    m->lossons = true;
    m->hod = {2, 3};
    step();
    ASSERT_TRUE(press(*m->start_but));
    EXPECT_EQ(m->number, 2);
    land_human();
    ASSERT_TRUE(press(*m->continue_but));
    ASSERT_TRUE(until([&] { return !ai[1]->have_step; }));
    EXPECT_EQ(ai[1]->number, 3);
    EXPECT_EQ(m->number_hodes, 2);
    // The script is used up: the next roll is a die's, not a read past the end.
    ASSERT_TRUE(until([&] { return !ai[2]->have_step; }));
    EXPECT_GE(ai[2]->number, 1);
    EXPECT_LE(ai[2]->number, 6);
    EXPECT_EQ(m->number_hodes, 3);
}

}  // namespace
}  // namespace sky
