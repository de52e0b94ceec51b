// Capture, upgrades, income and the opponents' buying rule.
#include "match_fixture.h"

namespace sky {
namespace {

using Economy = MatchTest;

TEST_F(Economy, CaptureAndUpgradesOnOneStop) {
    load();
    step();
    st->players_money[0] = 14 + 0;
    roll_human(2);
    land_human();
    step();
    ASSERT_TRUE(m->butt_buy->active_self());
    for (Object* u : m->butt_upgrade) EXPECT_FALSE(u->active_self());
    press(*m->butt_buy);  // 14 coins: nothing, the button stays
    step();
    EXPECT_EQ(st->zahvat_type[2], 0);
    EXPECT_TRUE(m->butt_buy->active_self());

    st->players_money[0] = 165;
    ASSERT_TRUE(press(*m->butt_buy));
    EXPECT_EQ(st->zahvat_type[2], 1);
    EXPECT_EQ(st->players_money[0], 150);
    EXPECT_EQ(tile(2).get<MeshRenderer>()->texture.name, "owner_red_stripes");
    for (int level = 0; level < 3; ++level) {
        step();
        EXPECT_FALSE(m->butt_buy->active_self());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m->butt_upgrade[size_t(k)]->active_self(), k == level);
        ASSERT_TRUE(press(*m->butt_upgrade[size_t(level)]));
        EXPECT_EQ(st->zahvat_lvl[2], level + 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tile(2).child(i)->active_self(), i == level) << "marker " << i + 1;
    }
    EXPECT_EQ(st->players_money[0], 0);
    EXPECT_EQ(m->item_count, 4);
    step();
    for (Object* u : m->butt_upgrade) EXPECT_FALSE(u->active_self());
    // Leaving the tile hides every buy button.
    ASSERT_TRUE(press(*m->continue_but));
    step();
    EXPECT_FALSE(m->butt_buy->active_self());
}

// The buttons are re-applied on every fixed step: out of a landing each one shown by other means
// is hidden again, on a free tile and on one the human owns alike.
TEST_F(Economy, NoBuyButtonShowsOutOfALanding) {
    for (int owner : {0, 1}) {
        SCOPED_TRACE(owner);
        load();
        step();
        st->zahvat_type[0] = owner;
        std::vector<Object*> buttons = m->butt_upgrade;
        buttons.push_back(m->butt_buy);
        ASSERT_FALSE(m->continue_but->active_self());
        for (Object* b : buttons) b->set_active(true);
        step();
        for (Object* b : buttons) EXPECT_FALSE(b->active_self()) << b->name;
    }
}

TEST_F(Economy, IncomeIsPaidOnAnAcceptedContinueOnly) {
    load();
    step();
    st->zahvat_type = std::vector<int>(20);
    st->zahvat_lvl = std::vector<int>(20);
    st->zahvat_type[5] = st->zahvat_type[6] = st->zahvat_type[9] = 1;
    st->zahvat_lvl[9] = 3;
    st->zahvat_type[11] = 3;
    st->zahvat_lvl[11] = 2;
    roll_human(1);
    land_human();
    int mine = st->players_money[0], p2 = st->players_money[2];
    st->tornado_have = true;  // a running tornado refuses the press
    press(*m->continue_but);
    EXPECT_EQ(st->players_money[0], mine);
    EXPECT_TRUE(st->give_money);
    st->tornado_have = false;
    ASSERT_TRUE(press(*m->continue_but));
    EXPECT_EQ(st->players_money[0], mine + 5 + 5 + 12);
    EXPECT_EQ(st->players_money[2], p2 + 9);
    EXPECT_FALSE(st->give_money);
}

// The buying rule, with the upgrade draw scripted.
TEST_F(Economy, OpponentsCaptureAndUpgradeByTheirRule) {
    load();
    step();
    AI& bot = *ai[1];
    struct Case {
        int coins, owner, level;
        bool board_full;
        int draw;  // -1: no draw expected
        int owner_after, level_after, coins_after;
    } cases[] = {
        {15, 0, 0, false, -1, 2, 0, 0},     // capture only
        {14, 0, 0, false, -1, 0, 0, 14},    // too poor
        {45, 0, 0, false, 30, 2, 1, 0},     // capture and upgrade
        {45, 0, 0, false, 31, 2, 0, 30},    // capture, the draw fails
        {14, 2, 0, false, -1, 2, 0, 14},    // own tile, too poor
        {100, 2, 3, false, -1, 2, 3, 100},  // own tile at level 3
        {100, 3, 0, false, -1, 3, 0, 100},  // another's tile
        {100, 2, 1, true, 70, 2, 2, 50},    // every tile owned: 71 in 100
        {100, 2, 1, true, 71, 2, 1, 100},
    };
    for (const Case& c : cases) {
        st->zahvat_type = std::vector<int>(20, c.board_full ? 4 : 0);
        st->zahvat_lvl = std::vector<int>(20);
        bot.number = 8;
        st->zahvat_type[8] = c.owner;
        st->zahvat_lvl[8] = c.level;
        set_level_markers(m->obj, 8, c.level);
        st->players_money[1] = c.coins;
        if (c.draw >= 0) rt->random().queue(c.draw);
        bot.AI_buy();
        EXPECT_EQ(rt->random().queued(), 0u) << c.coins << "/" << c.owner << "/" << c.level;
        EXPECT_EQ(st->zahvat_type[8], c.owner_after);
        EXPECT_EQ(st->zahvat_lvl[8], c.level_after);
        EXPECT_EQ(st->players_money[1], c.coins_after);
        if (c.owner_after == 2 && c.owner == 0) {
            EXPECT_EQ(tile(8).get<MeshRenderer>()->texture.name, "owner_blue_dots");
        }
        EXPECT_EQ(tile(8).child(1)->active_self(), c.level_after == 2);
    }
    EXPECT_EQ(rt->random().fault(), "");
}

// Over many seeded draws: 31 in 100 while a tile is free, 71 in 100 once all are owned.
TEST_F(Economy, UpgradeOddsOverManyDraws) {
    load();
    step();
    for (bool full : {false, true}) {
        int upgrades = 0;
        const int tries = 4000;
        rt->random().reseed(full ? 11 : 12);
        for (int i = 0; i < tries; ++i) {
            st->zahvat_type = std::vector<int>(20, full ? 3 : 0);
            st->zahvat_type[4] = 2;
            st->zahvat_lvl[4] = 0;
            st->players_money[1] = 30;
            ai[1]->number = 4;
            ai[1]->AI_buy();
            upgrades += st->zahvat_lvl[4];
        }
        double share = double(upgrades) / tries;
        EXPECT_NEAR(share, full ? 0.71 : 0.31, 0.025) << full;
    }
}

}  // namespace
}  // namespace sky
