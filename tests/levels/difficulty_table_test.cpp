// The shipped levels against the difficulty table tools/make_levels.py wrote beside these tests,
// and the opener rule: the first turn's boosts never knock out all three opponents.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "content/level_file.h"

namespace sky {
namespace {

using json = nlohmann::json;

constexpr int level_count = 30;
// What one turn of boosts can do, whatever the stock: each boost once, then it cools down.
constexpr float tornado_loss = 50, ice_loss = 30;
constexpr int coin_bonus = 200;
constexpr int capture_price = 15, upgrade_prices[3] = {30, 50, 70};
constexpr float tile_penalty[4] = {10, 30, 50, 100};

LevelData shipped(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/levels/level_%02d.json", n);
    LevelData level;
    std::string why;
    EXPECT_TRUE(read_level(std::string(SKYLOOP_ASSETS) + name, level, why)) << why;
    return level;
}

json table() {
    std::ifstream in(std::string(SKYLOOP_TEST_DATA) + "/levels/difficulty_table.json");
    json t = json::parse(in, nullptr, false);
    EXPECT_TRUE(t.is_array() && t.size() == level_count) << "run python3 tools/make_levels.py";
    return t;
}

// The level of the tile a human buys in one stop with `coins`, -1 when he cannot capture it.
int bought_level(int coins) {
    if (coins < capture_price) return -1;
    coins -= capture_price;
    int level = 0;
    for (int price : upgrade_prices) {
        if (coins < price) break;
        coins -= price;
        ++level;
    }
    return level;
}

// The most opponents the human's first turn can knock out with the boosts: the tornado on
// everyone, the ice strike on any one tile, and the coin bonus spent on the tile of his roll,
// which an opponent's first roll may reach.
int opener_knockouts(const LevelData& l) {
    const int n = int(l.tiles.size());
    const int bought = bought_level(l.money[size_t(l.id_pers)] + coin_bonus);
    int worst = 0;
    for (int roll = 1; roll <= 6; ++roll) {
        const int landed = (l.pawns[size_t(l.id_pers)].tile + roll) % n;
        for (int ice = 0; ice < n; ++ice) {
            int out = 0;
            for (int p : l.opponent_ids) {
                const int at = l.pawns[size_t(p)].tile;
                float loss = tornado_loss + (at == ice ? ice_loss : 0);
                for (int r = 1; r <= 6 && bought >= 0; ++r)
                    if ((at + r) % n == landed) {
                        loss += tile_penalty[bought];
                        break;
                    }
                out += loss >= l.hp[size_t(p)];
            }
            worst = std::max(worst, out);
        }
    }
    return worst;
}

TEST(DifficultyTable, EveryLevelFileHoldsItsRow) {
    const json t = table();
    for (int n = 1; n <= level_count && n <= int(t.size()); ++n) {
        const json& row = t[size_t(n - 1)];
        const LevelData l = shipped(n);
        SCOPED_TRACE(l.file);
        ASSERT_EQ(row["level"], n);
        EXPECT_EQ(int(l.tiles.size()), row["tiles"].get<int>());
        EXPECT_EQ(l.money[size_t(l.id_pers)], row["human_money"].get<int>());
        for (int p : l.opponent_ids) {
            EXPECT_EQ(l.hp[size_t(p)], row["hp"].get<float>()) << "player " << p;
            EXPECT_EQ(l.damage[size_t(p)], row["damage"].get<int>()) << "player " << p;
            EXPECT_EQ(l.armour[size_t(p)], row["armour"].get<float>()) << "player " << p;
            EXPECT_EQ(l.money[size_t(p)], row["money"].get<int>()) << "player " << p;
        }
        for (size_t p = 0; p < 4; ++p) EXPECT_EQ(l.pawns[p].tile, row["starts"][p].get<int>());
        EXPECT_FLOAT_EQ(l.speed, row["_speed"].get<float>());
        EXPECT_EQ(l.step, row["step"].get<int>());
    }
}

// The pace the careers are tuned to: a hard level asks more coins and hit points than the levels
// beside it, and a breather comes only right after a hard level, with fewer hit points than any
// level beside it. No level asks two captures' coins: opponents who pay two captures at their
// first stops leave a casual losing day a win only a third of the time, and careers stall.
TEST(DifficultyTable, HardLevelsStandAboveTheirNeighboursAndABreatherFollowsOne) {
    const json t = table();
    auto at = [&](size_t i, const char* key) { return t[i][key].get<float>(); };
    for (size_t i = 0; i < t.size(); ++i) {
        const std::string pace = t[i]["pace"];
        SCOPED_TRACE(testing::Message() << "level " << i + 1 << " " << pace);
        EXPECT_LT(at(i, "money"), 2 * capture_price);
        for (size_t j : {i - 1, i + 1}) {
            if (j >= t.size()) continue;  // i - 1 wraps for the first level
            if (pace == "h") {
                EXPECT_GT(at(i, "money"), at(j, "money"));
                EXPECT_GT(at(i, "hp"), at(j, "hp"));
            }
            if (pace == "b") {
                EXPECT_LT(at(i, "hp"), at(j, "hp"));
            }
        }
        if (pace == "b") {
            EXPECT_TRUE(i > 0 && t[i - 1]["pace"] == "h");
        }
        // Only a hard level is meant to take more than three tries, so every three levels in a
        // row hold at most one of them: two of every three stay short.
        if (i + 2 < t.size()) {
            int hard = 0;
            for (size_t j = i; j < i + 3; ++j) hard += t[j]["pace"] == "h";
            EXPECT_LE(hard, 1) << "levels " << i + 1 << " to " << i + 3;
        }
    }
}

// Each opponent on a tile of its own, none where the human starts, and the opener leaves at
// least one of them standing on every level.
TEST(DifficultyTable, NoLevelFallsToTheFirstTurnsBoosts) {
    for (int n = 1; n <= level_count; ++n) {
        const LevelData l = shipped(n);
        SCOPED_TRACE(l.file);
        std::set<int> tiles;
        for (int p : l.opponent_ids) tiles.insert(l.pawns[size_t(p)].tile);
        EXPECT_EQ(tiles.size(), 3u);
        EXPECT_FALSE(tiles.count(l.pawns[size_t(l.id_pers)].tile));
        EXPECT_LT(opener_knockouts(l), 3);
    }
}

// The rule catches what it is for: first levels with every pawn on tile 0 and opponents of 60 hit
// points lost all three to a tornado and an ice strike on tile 0 before anyone moved.
TEST(DifficultyTable, TheOpenerRuleRefusesOpponentsTheBoostsEnd) {
    LevelData l = shipped(1);
    const int n = int(l.tiles.size());
    struct Case {
        float hp;
        std::array<int, 3> starts;
        int knockouts;
    } cases[] = {
        // Stacked on the human's tile: the tornado, the ice and the coin bonus's level-3 tile,
        // which each first roll of 1 to 6 reaches, take 180 from each.
        {60, {0, 0, 0}, 3},
        {180, {0, 0, 0}, 3},
        {181, {0, 0, 0}, 0},
        // Spread: the ice reaches one; the bought tile those a roll away behind it.
        {60, {4, 8, 12}, 2},
        {150, {n - 1, 4, 8}, 2},
        {151, {n - 1, 4, 8}, 1},
        {181, {n - 1, 4, 8}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " hp");
        for (size_t k = 0; k < 3; ++k) {
            l.hp[size_t(l.opponent_ids[k])] = c.hp;
            l.pawns[size_t(l.opponent_ids[k])].tile = c.starts[k];
        }
        EXPECT_EQ(opener_knockouts(l), c.knockouts);
    }
}

}  // namespace
}  // namespace sky
