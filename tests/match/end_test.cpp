// Eliminations, the win and the lose panels, stars and the level rewards.
#include "match_fixture.h"

namespace sky {
namespace {

using End = MatchTest;

// Sets the hit points to exactly 0 and does nothing else. The elimination comes with the next
// step(), so a caller must step before checking the outcome.
void knock_out(stats& st, std::initializer_list<int> players) {
    for (int p : players) st.players_hp[size_t(p)] = 0;
}

TEST_F(End, AnEliminatedPlayerLeavesTheBoardOnceAndFreesHisTiles) {
    load();
    step();
    put(1, 5);
    st->zahvat_type = std::vector<int>(20);
    st->zahvat_lvl = std::vector<int>(20);
    // An owner is stored as the player's index plus one: 2 here is player 1. The markers and the
    // texture are set along with the tables, so that the checks after the step have something to
    // find cleared.
    for (int t : {3, 7}) {
        st->zahvat_type[size_t(t)] = 2;
        st->zahvat_lvl[size_t(t)] = 2;
        set_level_markers(m->obj, t, 2);
        set_owner_texture(m->obj, t, m->txtures[1]);
    }
    st->zahvat_type[9] = 3;  // player 2's tile stays his
    st->zahvat_lvl[9] = 1;
    // Taken before the step: the pawn changes its parent to script_g, and the later distance check
    // shows that its world position is kept through that.
    glm::vec3 where = pawn(1).position();
    st->players_hp[1] = 0;  // exactly 0 is out
    step();
    EXPECT_TRUE(st->players_death[1]);
    EXPECT_EQ(st->smertelno_skok, 1);
    EXPECT_TRUE(anim(1).get_bool("dead"));
    EXPECT_TRUE(pawn(1).child(pawn_part::elimination)->active_self());
    EXPECT_EQ(pawn(1).parent(), st->script_g);
    EXPECT_NEAR(distance(pawn(1).position(), where), 0.0f, 1e-5f);
    EXPECT_EQ(st->numbers_players[5], 0);
    for (int t : {3, 7}) {
        EXPECT_EQ(st->zahvat_type[size_t(t)], 0);
        EXPECT_EQ(st->zahvat_lvl[size_t(t)], 0);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(tile(t).child(i)->active_self());
        EXPECT_EQ(tile(t).get<MeshRenderer>()->texture.name, "owner_neutral");
    }
    EXPECT_EQ(st->zahvat_type[9], 3);
    EXPECT_EQ(st->zahvat_lvl[9], 1);
    EXPECT_FALSE(st->lose_panel->active_self());
    EXPECT_FALSE(st->win_panel->active_self());

    // A pawn that lands there later counts from 0; the count is never lowered again.
    put(2, 5);
    // Player 1 is still at 0 hit points through these 50 steps. Eliminating him again would raise
    // smertelno_skok to 2 or take the newcomer off tile 5's count.
    step(50);
    EXPECT_EQ(st->numbers_players[5], 1);
    EXPECT_EQ(st->smertelno_skok, 1);
}

TEST_F(End, TheThirdEliminationWinsUnlessTheHumanFallsWithIt) {
    load();
    step();
    knock_out(*st, {1, 2});
    step(3);
    EXPECT_EQ(st->smertelno_skok, 2);
    EXPECT_FALSE(st->win_panel->active_self());
    knock_out(*st, {3});
    step();
    EXPECT_EQ(st->smertelno_skok, 3);
    EXPECT_TRUE(st->win_panel->active_self());
    EXPECT_FALSE(st->lose_panel->active_self());

    load();
    step();
    knock_out(*st, {1, 2});
    step();
    // The human falls in the same step as the last rival, so the count goes from 2 straight to 4
    // and the lose panel comes alone.
    knock_out(*st, {0, 3});
    st->players_hp[0] = -12;
    step();
    EXPECT_EQ(st->smertelno_skok, 4);
    EXPECT_TRUE(st->lose_panel->active_self());
    EXPECT_FALSE(st->win_panel->active_self());
    EXPECT_EQ(st->players_hp[0], 0);  // clamped after the pass
    EXPECT_EQ(st->player_HP_UI[0]->text(), "0");
    EXPECT_EQ(rt->time().time_scale(), 1);  // a loss freezes nothing
}

TEST_F(End, StarsByStepsBothThresholdsInclusive) {
    struct Case {
        int steps, stars;
    } cases[] = {{0, 3}, {300, 3}, {301, 2}, {400, 2}, {401, 1}, {5000, 1}};
    for (const Case& c : cases) {
        // The profile outlives load(), so from the second case on the level is already won;
        // level_stars_1 must still follow the latest result.
        load();
        step();
        st->steps_all = c.steps;
        knock_out(*st, {1, 2, 3});
        step();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(st->win_stars[size_t(i)]->active_self(), i < c.stars) << c.steps;
        EXPECT_EQ(hs.prefs.get_int("level_stars_1"), c.stars);
    }
}

// Sums the four kinds, so that a total of 1 shows that a win gave one case and not a second of
// another kind.
int cases_held(MemoryProfileStore& prefs) {
    int n = 0;
    for (int k = 1; k <= 4; ++k) n += prefs.get_int("box_lvl" + std::to_string(k));
    return n;
}

TEST_F(End, FirstWinOfALevelPaysOnceAndARepeatedWinPaysNothing) {
    hs.prefs.set_int("almaz", 10);
    load(7);
    step();
    st->steps_all = 301;
    knock_out(*st, {1, 2, 3});
    // Queued just before the winning step, so that the draw takes it. Kind 3 raises box_lvl3 and
    // lights the icon at index 2.
    rt->random().queue(3);  // the case kind
    step();
    EXPECT_EQ(hs.prefs.get_int("level_stars_7"), 2);
    EXPECT_TRUE(st->win_stars[0]->active_self());
    EXPECT_TRUE(st->win_stars[1]->active_self());
    EXPECT_FALSE(st->win_stars[2]->active_self());
    EXPECT_EQ(hs.prefs.get_int("almaz"), 35);
    EXPECT_EQ(hs.prefs.get_int("box_lvl3"), 1);
    EXPECT_EQ(cases_held(hs.prefs), 1);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(st->cases_UI_[size_t(n)]->active_self(), n == 2);
    EXPECT_EQ(rt->time().time_scale(), 0);
    // The win holds every frame; the reward does not come again.
    step(5);
    EXPECT_EQ(hs.prefs.get_int("almaz"), 35);
    EXPECT_EQ(cases_held(hs.prefs), 1);

    // level_stars_7 holds 2 from the win above, which makes this a repeated win.
    load(7);
    step();
    st->steps_all = 450;
    knock_out(*st, {1, 2, 3});
    step(3);
    EXPECT_EQ(hs.prefs.get_int("level_stars_7"), 1);  // a worse win lowers the stars
    EXPECT_TRUE(st->win_stars[0]->active_self());
    EXPECT_FALSE(st->win_stars[1]->active_self());
    EXPECT_EQ(hs.prefs.get_int("almaz"), 35);
    EXPECT_EQ(cases_held(hs.prefs), 1);
    EXPECT_FALSE(st->cases_UI_[0]->parent()->child(win_cases_part::caption)->active_self());
    for (Object* icon : st->cases_UI_) EXPECT_FALSE(icon->active_self());
    EXPECT_EQ(rt->time().time_scale(), 1);  // the board runs on behind the panel
}

TEST_F(End, AnEliminatedHumansTilesAreFreedAndTheLosePanelStays) {
    load();
    step();
    st->zahvat_type[4] = 1;
    st->zahvat_lvl[4] = 3;
    st->players_hp[0] = -5;
    step();
    EXPECT_TRUE(st->players_death[0]);
    EXPECT_EQ(st->zahvat_type[4], 0);
    EXPECT_EQ(st->zahvat_lvl[4], 0);
    // Hidden by hand, so that the next step has to show it again: the loss is applied while it
    // lasts, not just at the moment of the elimination.
    st->lose_panel->set_active(false);
    step();
    EXPECT_TRUE(st->lose_panel->active_self());
    EXPECT_TRUE(st->lose_panel->get<UiRect>()->blocks_pointer);
}

// The rewards of a first level win and of the tutorial win stop at the 32-bit limits.
TEST_F(End, WinRewardsAtTheCounterLimitsKeepTheLimits) {
    // The win adds 25 to almaz and 1 to the case count. INT32_MAX - 20 plus 25 would pass the
    // limit by 5, so almaz stops at INT32_MAX, while the case count still has room.
    struct Case {
        int32_t held, almaz, cases;
    } cases[] = {{INT32_MAX, INT32_MAX, INT32_MAX},
                 {INT32_MAX - 20, INT32_MAX, INT32_MAX - 19},
                 {INT32_MIN, INT32_MIN + 25, INT32_MIN + 1}};
    for (const Case& c : cases) {
        for (bool tutorial : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.held << (tutorial ? " tutorial" : " level"));
            hs.prefs.set_int("almaz", c.held);
            hs.prefs.set_int("box_lvl4", c.held);
            hs.prefs.set_int("level_stars_7", 0);
            if (tutorial)
                load("lessons");
            else
                load(7);
            step();
            knock_out(*st, {1, 2, 3});
            // Makes the level win pay into box_lvl4, where the tutorial win pays without a queued
            // kind, so both runs check the same counter.
            if (!tutorial) rt->random().queue(4);  // the level's case kind
            step();
            // With INT32_MAX held, the checks below would pass even if no reward came, so the win
            // has to be certain first.
            ASSERT_TRUE(st->win_panel->active_self());
            EXPECT_EQ(hs.prefs.get_int("almaz"), c.almaz);
            EXPECT_EQ(hs.prefs.get_int("box_lvl4"), c.cases);
        }
    }
}

}  // namespace
}  // namespace sky
