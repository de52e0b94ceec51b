// Tile effects, floating numbers, sounds and the fights on a shared tile.
#include "match_fixture.h"

namespace sky {
namespace {

using Landing = MatchTest;

TEST_F(Landing, TheTileEffectTable) {
    struct Case {
        int owner;  // zahvat_type of tile 3
        int level;
        float hp_change;
        const char* number;  // floating number over the human
        const char* sound;
    } cases[] = {
        {0, 0, 0, "", ""},
        {2, 0, -10, "-10", "tile_damage"},
        {3, 1, -30, "-30", "tile_damage"},
        {4, 2, -50, "-50", "tile_damage"},
        {2, 3, -100, "-100", "tile_damage"},
        {1, 0, 10, "+10", "tile_heal"},
        {1, 1, 20, "+20", "tile_heal"},
        {1, 2, 30, "+30", "tile_heal"},
        {1, 3, 50, "+50", "tile_heal"},
    };
    for (const Case& c : cases) {
        load();
        step();
        st->zahvat_type[3] = c.owner;
        st->zahvat_lvl[3] = c.level;
        roll_human(3);
        float hp = st->players_hp[0];
        st->give_money = false;
        land_human();
        EXPECT_EQ(st->players_hp[0] - hp, c.hp_change) << c.owner << "/" << c.level;
        EXPECT_EQ(floating(0), c.number);
        EXPECT_EQ(st->damage_have, c.hp_change < 0 ? -c.hp_change : 0);
        if (*c.sound) {
            EXPECT_EQ(sounds(c.sound), 1);
        }
        EXPECT_EQ(sounds("tile_damage") + sounds("tile_heal"), *c.sound ? 1 : 0);
        EXPECT_TRUE(st->give_money);
    }
}

// An opponent's tile penalty is not the human's damage.
TEST_F(Landing, AnOpponentsPenaltyIsNotCountedAsTheHumansDamage) {
    load();
    for (int p = 1; p < 4; ++p) st->players_money[size_t(p)] = 0;
    step();  // the start draws the music track
    st->who_go = 1;
    st->zahvat_type[2] = 3;
    st->zahvat_lvl[2] = 3;
    rt->random().queue(2);
    ASSERT_TRUE(until([&] { return ai[1]->number == 2 && ai[1]->have_step; }));
    EXPECT_EQ(st->players_hp[1], 0);
    EXPECT_EQ(floating(1), "-100");
    EXPECT_EQ(st->damage_have, 0);
}

// Armour 12.5 against damage 20 takes 7.5; an opponent's hit on the human counts as his damage.
TEST_F(Landing, HitsTakeDamageMinusArmour) {
    profile(100, 20, 5);
    load();
    for (int p = 1; p < 4; ++p) st->players_money[size_t(p)] = 0;
    put(1, 3);
    step();
    st->players_armour[1] = 12.5f;
    roll_human(3);
    land_human();
    EXPECT_FLOAT_EQ(st->players_hp[1], 92.5f);
    EXPECT_EQ(floating(1), "-7.5");
    EXPECT_EQ(anim(0).trigger_count("attack"), 1);
    EXPECT_EQ(anim(1).trigger_count("damage"), 1);
    EXPECT_EQ(st->damage_have, 0);  // damage dealt is not counted
    EXPECT_EQ(sounds("hit_1") + sounds("hit_2"), 1);
}

// With two earlier occupants: the first hit in the arrival step, the second two seconds later,
// the end two seconds after that; the next opponent waits for it.
TEST_F(Landing, FightsHitEveryTwoSecondsAndHoldTheNextRoll) {
    load();
    for (int p = 1; p < 4; ++p) st->players_money[size_t(p)] = 0;
    put(1, 4);
    put(2, 4);
    step();
    roll_human(4);
    land_human();
    const int arrival = int(rt->time().fixed_step_count());
    EXPECT_EQ(anim(1).trigger_count("damage"), 1);
    EXPECT_EQ(anim(2).trigger_count("damage"), 0);
    EXPECT_FALSE(st->hodit_mojet);
    ASSERT_TRUE(press(*m->continue_but));  // the token passes at once
    EXPECT_EQ(st->who_go, 1);
    ASSERT_TRUE(until([&] { return anim(2).trigger_count("damage") == 1; }));
    double second = (rt->time().fixed_step_count() - arrival) * 0.02;
    EXPECT_NEAR(second, 2.0, 0.03);
    EXPECT_FALSE(st->hodit_mojet);
    EXPECT_TRUE(ai[1]->have_step);  // P1 has not rolled
    ASSERT_TRUE(until([&] { return st->hodit_mojet || !ai[1]->have_step; }));
    double end = (rt->time().fixed_step_count() - arrival) * 0.02;
    EXPECT_NEAR(end, 4.0, 0.05);
    EXPECT_EQ(st->players_hp[1], 80);
    EXPECT_EQ(st->players_hp[2], 80);
    step();
    EXPECT_FALSE(ai[1]->have_step);  // now P1 rolls
    EXPECT_EQ(anim(1).trigger_count("damage"), 1);
}

// A pawn that arrives during another's fight becomes the last occupant; the first attacker's
// next hit goes to it, never to the attacker itself.
TEST_F(Landing, AnAttackerNeverHitsItself) {
    load();
    for (int p = 1; p < 4; ++p) {
        st->players_money[size_t(p)] = 0;
        st->players_damage[size_t(p)] = 0;
    }
    st->players_death[3] = true;  // keeps P3 out of the way
    put(1, 3);
    put(2, 1);
    step();
    roll_human(3);
    land_human();
    EXPECT_EQ(anim(1).trigger_count("damage"), 1);
    // P2 rolls while the human's sequence runs (another landing has just let rolls go on).
    st->who_go = 2;
    st->hodit_mojet = true;
    rt->random().queue(2);
    ASSERT_TRUE(until([&] { return ai[2]->number == 3 && ai[2]->have_step; }));
    EXPECT_EQ(occupants(3).child(2), &pawn(2));
    ASSERT_TRUE(until([&] { return anim(0).trigger_count("damage") == 1; }));
    EXPECT_EQ(floating(0), "-0");
    step(300);
    EXPECT_EQ(anim(0).trigger_count("attack"), 2);
    EXPECT_EQ(anim(2).trigger_count("damage"), 1);
    EXPECT_EQ(st->players_hp[2], 80);
    // P2 hit P1 and the human, both blocked at damage 0; the human never hit himself.
    EXPECT_EQ(anim(2).trigger_count("attack"), 2);
    EXPECT_EQ(anim(0).trigger_count("damage"), 1);
    EXPECT_EQ(st->players_hp[0], 100);
    EXPECT_EQ(st->damage_have, 0);
}

// Numbers that appear close together stand one above the other, never side by side on one row:
// two over one pawn, and one over a pawn sharing his tile.
TEST_F(Landing, FloatingNumbersSpawnedTogetherStackApart) {
    load();
    put(1, 3);
    put(2, 3);
    step();
    floating_number(*rt->scene(), st->prefab_minus, pawn(1), "-17");
    floating_number(*rt->scene(), st->prefab_minus, pawn(1), "-10");
    floating_number(*rt->scene(), st->prefab_minus, pawn(2), "-30");
    step();
    std::vector<glm::vec3> at;
    for (int p : {1, 2}) {
        Object& anchor = *pawn(p).child(pawn_part::numbers);
        for (int k = 0; k < anchor.child_count(); ++k) at.push_back(anchor.child(k)->position());
    }
    ASSERT_EQ(at.size(), 3u);
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j) {
            const glm::vec3 d = at[i] - at[j];
            const bool apart = std::abs(d.y) >= 0.5f || std::hypot(d.x, d.z) >= 1.2f;
            EXPECT_TRUE(apart) << i << " and " << j << " share a row";
        }
    // Once they are gone, a new number takes the lowest row again.
    step(60);
    floating_number(*rt->scene(), st->prefab_minus, pawn(1), "-5");
    step();
    Object& anchor = *pawn(1).child(pawn_part::numbers);
    ASSERT_EQ(anchor.child_count(), 1);
    // Lowest row: no higher than one frame's rise, far below the next row.
    EXPECT_NEAR(anchor.child(0)->local_position.y, st->prefab_minus->local_position.y, 0.05f);
}

}  // namespace
}  // namespace sky
