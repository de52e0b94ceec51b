// Game speed: an opponent's turn runs more frames per shown frame, and the match stays the same.
#include "content/game_speed.h"
#include "match_fixture.h"

namespace sky {
namespace {

using Speed = MatchTest;

// What a match is at the start of one of the human's turns.
struct Moment {
    double game_time = 0;
    int64_t fixed_steps = 0;
    int time_min = 0, time_sec = 0;
    float time_ = 0;
    int steps_all = 0, number_hodes = 0;
    std::vector<float> hp;
    std::vector<int> money, owners, levels, tiles;
    std::vector<bool> death;
};

// Seeded level 1 at `speed`, the human rolling, buying and ending each turn as soon as he can;
// a moment at the start of each of his first `turns` turns, and the shown frames it took.
std::vector<Moment> play(Speed& t, int speed, int turns, long& shown) {
    t.hs.prefs.set_int("game_speed", speed);
    t.load(1);
    t.rt->random().reseed(11);
    std::vector<Moment> out;
    bool in_turn = false;
    shown = 0;
    for (; shown < 60 * 900 && int(out.size()) < turns; ++shown) {
        run_shown_frame(*t.rt, 1.0 / 60);
        if (t.st->who_go != t.st->id_pers) in_turn = false;
        if (t.m->start_but->active_self() && !in_turn) {
            in_turn = true;
            Moment mo;
            mo.game_time = t.rt->time().unscaled_time();
            mo.time_min = t.st->time_min;
            mo.time_sec = t.st->time_sec;
            mo.time_ = t.st->time_;
            mo.steps_all = t.st->steps_all;
            mo.hp = t.st->players_hp;
            mo.money = t.st->players_money;
            mo.owners = t.st->zahvat_type;
            mo.levels = t.st->zahvat_lvl;
            mo.death = t.st->players_death;
            for (int p = 1; p < 4; ++p) mo.tiles.push_back(t.ai[p]->number);
            mo.tiles.push_back(t.m->number);
            out.push_back(mo);
            press(*t.m->start_but);
        }
        if (t.m->butt_buy && t.m->butt_buy->active_in_hierarchy()) press(*t.m->butt_buy);
        if (t.m->continue_but->active_self()) press(*t.m->continue_but);
    }
    return out;
}

TEST_F(Speed, TheSameSeedPlaysTheSameMatchAtEverySpeedInFewerShownFrames) {
    constexpr int turns = 12;
    long shown_at_1 = 0;
    const std::vector<Moment> base = play(*this, 1, turns, shown_at_1);
    ASSERT_EQ(base.size(), size_t(turns));
    for (int speed : {2, 3}) {
        long shown = 0;
        const std::vector<Moment> got = play(*this, speed, turns, shown);
        ASSERT_EQ(got.size(), base.size()) << speed;
        for (size_t k = 0; k < base.size(); ++k) {
            const Moment &a = base[k], &b = got[k];
            EXPECT_DOUBLE_EQ(b.game_time, a.game_time) << speed << " turn " << k;
            EXPECT_EQ(b.fixed_steps, a.fixed_steps) << speed << " turn " << k;
            EXPECT_EQ(b.time_min, a.time_min) << speed << " turn " << k;
            EXPECT_EQ(b.time_sec, a.time_sec) << speed << " turn " << k;
            EXPECT_FLOAT_EQ(b.time_, a.time_) << speed << " turn " << k;
            EXPECT_EQ(b.steps_all, a.steps_all) << speed << " turn " << k;
            EXPECT_EQ(b.hp, a.hp) << speed << " turn " << k;
            EXPECT_EQ(b.money, a.money) << speed << " turn " << k;
            EXPECT_EQ(b.owners, a.owners) << speed << " turn " << k;
            EXPECT_EQ(b.levels, a.levels) << speed << " turn " << k;
            EXPECT_EQ(b.tiles, a.tiles) << speed << " turn " << k;
            EXPECT_EQ(b.death, a.death) << speed << " turn " << k;
        }
        // The opponents' turns are most of the match: it shows in clearly fewer frames.
        EXPECT_LT(shown, shown_at_1 * (speed == 2 ? 0.8 : 0.7)) << speed;
    }
}

TEST_F(Speed, OnlyTheOpponentsTurnsRunFaster) {
    hs.prefs.set_int("game_speed", 3);
    load(1);
    step();
    ASSERT_EQ(st->who_go, st->id_pers);
    const double before = rt->time().unscaled_time();
    run_shown_frame(*rt, 0.02);
    EXPECT_DOUBLE_EQ(rt->time().unscaled_time() - before, 0.02)
        << "the human's own turn runs as shown";
    st->who_go = 1;
    const double opp = rt->time().unscaled_time();
    run_shown_frame(*rt, 0.02);
    EXPECT_NEAR(rt->time().unscaled_time() - opp, 0.06, 1e-9);
    // A speed out of range, as a damaged profile may hold, is x1.
    for (int v : {0, 4, -3}) {
        hs.prefs.set_int("game_speed", v);
        EXPECT_EQ(game_speed(hs.prefs), 1) << v;
    }
}

}  // namespace
}  // namespace sky
