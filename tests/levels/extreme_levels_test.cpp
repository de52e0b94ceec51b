// Level files at the edges of what the reader accepts: each plays a whole match to its end, and
// each value just past an edge is refused with its field named.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <numbers>

#include "content/level_file.h"
#include "content/match_scene.h"
#include "levels/level_json.h"
#include "match/main.h"
#include "match/match_fixture.h"
#include "match/stats.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "tools/bot.h"

namespace sky {
namespace {

using Spoil = std::function<void(json&)>;

void each_player(json& j, const char* field, const json& value) {
    for (int p = 0; p < 4; ++p) j[field][p] = value;
}
// Leaves entry 0 alone, which is the human in the tutorial. For a level whose human is another
// player this would be the wrong set.
void each_opponent(json& j, const char* field, const json& value) {
    for (int p = 1; p < 4; ++p) j[field][p] = value;
}
void all_pawns_on(json& j, int tile) { j["pawns"] = pawns_on(tile); }

// A closed loop of n tiles `gap` apart in 3D on a circle, moved by `shift`.
json ring(int n, double gap, std::array<double, 3> shift = {0, 0, 0}) {
    // Neighbours on a circle of radius r are 2 r sin(pi / n) apart in a straight line, so solving
    // for r makes that distance `gap` all the way round, the pair that closes the loop included.
    // Eight tiles 1.25 apart need a radius of about 1.63.
    const double radius = gap / (2 * std::sin(std::numbers::pi / n));
    json tiles = json::array();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        tiles.push_back(
            {radius * std::cos(a) + shift[0], shift[1], radius * std::sin(a) + shift[2]});
    }
    return tiles;
}
// The small level's rectangle with its unit gaps scaled by k (exact for halves and wholes).
json rectangle(double k) {
    // Scaling by 0.5 and by 5 puts neighbours exactly on the two limits the reader sets for their
    // distance, 0.5 and 5.
    json tiles = small_level()["tiles"];
    for (auto& t : tiles)
        for (auto& c : t) c = c.get<double>() * k;
    return tiles;
}
// Use this whenever the number of tiles changes: `kolvo` has to follow it, as the index of the
// last tile, 9 for ten tiles. It replaces the whole tile list, so changes to single tiles must
// come after it.
void board(json& j, const json& tiles) {
    j["tiles"] = tiles;
    j["kolvo"] = int(tiles.size()) - 1;
}

// One board at an edge. `lessons` picks the tutorial file over the level file as the base, and
// with it the file's name and the bot's mode; `spoil` then changes a fresh copy of that base.
struct Extreme {
    const char* name;
    bool lessons;
    Spoil spoil;
};

// Every bound a file may reach, each on its own and then all together: lowest and highest.
const std::vector<Extreme> extremes = {
    {"no coins", false, [](json& j) { each_player(j, "money", 0); }},
    {"most coins", false, [](json& j) { each_player(j, "money", 100000); }},
    {"least hit points", false, [](json& j) { each_player(j, "hp", 1); }},
    {"most hit points", false, [](json& j) { each_player(j, "hp", 10000); }},
    {"no damage", false, [](json& j) { each_player(j, "damage", 0); }},
    {"most damage", false, [](json& j) { each_player(j, "damage", 1000); }},
    {"no armour", false, [](json& j) { each_player(j, "armour", 0); }},
    {"most armour", false, [](json& j) { each_player(j, "armour", 1000); }},
    {"slowest", false, [](json& j) { j["_speed"] = 0.01; }},
    {"fastest", false, [](json& j) { j["_speed"] = 1; }},
    {"spin back", false, [](json& j) { j["_speed_rotate"] = -360; }},
    {"spin on", false, [](json& j) { j["_speed_rotate"] = 360; }},
    {"fewest tiles", false, [](json& j) { board(j, ring(8, 1.25)); }},
    {"most tiles", false, [](json& j) { board(j, ring(256, 1.25)); }},
    {"tiles closest", false, [](json& j) { board(j, rectangle(0.5)); }},
    {"tiles farthest", false, [](json& j) { board(j, rectangle(5)); }},
    {"board at the low corner", false,
     [](json& j) {
         // Sixteen tiles 1.25 apart lie on a circle of radius 3.2, so a centre at -96.5 brings the
         // outermost tile to about -99.7, just inside the limit of -100. The height sits on the
         // limit itself.
         board(j, ring(16, 1.25, {-96.5, -100, -96.5}));
     }},
    {"board at the high corner", false,
     [](json& j) {
         // The same ring at the opposite corner: 96.5 and 3.2 make 99.7, under the limit of 100.
         board(j, ring(16, 1.25, {96.5, 100, 96.5}));
     }},
    {"pawns on the last tile", false, [](json& j) { all_pawns_on(j, 9); }},
    {"pawns far in laps", false,
     [](json& j) {
         for (auto& p : j["pawns"]) p["krug"] = p["krug_moment"] = 1000;
     }},
    {"chest on tile 1", false,
     [](json& j) {
         j["kolvo"] = 1;
         j["step"] = 4;
     }},
    {"chest anywhere", false, [](json& j) { j["step"] = 4; }},
    {"last player is human and starts", false,
     [](json& j) {
         // The human's seat, the list of opponents, the first turn and the coins have to move
         // together: player 3 becomes the human, so the larger sum of 100 goes to entry 3.
         j["id_pers"] = 3;
         j["opponent_ids"] = {0, 1, 2};
         j["who_go"] = 3;
         j["money"] = {30, 30, 30, 100};
     }},
    {"last player starts", false, [](json& j) { j["who_go"] = 3; }},
    {"every tile owned at level 3", false,
     [](json& j) {
         // An owner is stored as the player's number plus one, with 0 for a free tile. So 1 + t %
         // 4 deals the ten tiles out in turn: player 0 gets tiles 0, 4 and 8, and player 3 gets
         // tiles 3 and 7.
         for (int t = 0; t < 10; ++t) j["owners"][t] = 1 + t % 4, j["levels"][t] = 3;
     }},
    {"everything lowest", false,
     [](json& j) {
         each_player(j, "money", 0);
         each_player(j, "hp", 1);
         each_player(j, "damage", 0);
         each_player(j, "armour", 0);
         j["_speed"] = 0.01;
         j["_speed_rotate"] = -360;
         board(j, rectangle(0.5));
         // Has to follow board(), which would put the old heights back. Lowering every tile by the
         // same rule keeps the distances between neighbours as they were.
         for (auto& t : j["tiles"]) t[1] = -100;
         // Also after board(), which sets `kolvo` to the last tile.
         j["kolvo"] = 1;
     }},
    {"everything highest", false,
     [](json& j) {
         each_player(j, "money", 100000);
         each_player(j, "hp", 10000);
         each_player(j, "damage", 1000);
         each_player(j, "armour", 1000);
         j["_speed"] = 1;
         j["_speed_rotate"] = 360;
         // 256 tiles 2.4 apart need a radius of about 97.8, which stays within 100 on both axes; a
         // gap of 2.5 would need about 101.9 and be refused.
         board(j, ring(256, 2.4));  // as far apart as the ground allows
         for (auto& p : j["pawns"]) p["krug"] = p["krug_moment"] = 1000;
         j["step"] = 4;
     }},
    // The tutorial: its own fields, and the human's values, which it takes from the file.
    {"shortest script of ones", true, [](json& j) { j["hod"] = json(std::vector<int>(10, 1)); }},
    {"shortest script of sixes", true, [](json& j) { j["hod"] = json(std::vector<int>(10, 6)); }},
    {"longest script", true, [](json& j) { j["hod"] = json(std::vector<int>(1000, 3)); }},
    {"one tornado and nothing else", true,
     [](json& j) {
         // The stocks are the tornado first and the ice strike second. With no ice strike, the
         // single tornado has to end all three opponents, so none of them may have more than 50
         // hit points.
         j["boosts"] = {1, 0, 0};
     }},
    {"most boosts", true,
     [](json& j) {
         j["boosts"] = {99, 99, 99};
     }},
    {"strongest tutorial opponents", true,
     [](json& j) {
         // A tornado takes 50 and an ice strike 30, so 50 is the most that the tornado alone can
         // end and 80 the most that both can. The general value is set first, since it would
         // overwrite the exception for player 3.
         each_opponent(j, "hp", 50);
         j["hp"][3] = 80;  // the one the tornado leaves for the ice strike
     }},
    {"tutorial human weakest", true,
     [](json& j) {
         j["hp"][0] = 1;
         j["damage"][0] = 0;
         j["armour"][0] = 0;
         // The least the third lesson allows: 15 for a capture and 30 for the first upgrade.
         j["money"][0] = 45;
     }},
    {"tutorial human strongest", true,
     [](json& j) {
         j["hp"][0] = 10000;
         j["damage"][0] = 1000;
         j["armour"][0] = 1000;
         j["money"][0] = 100000;
     }},
};

// Game time within which every board here has ended; the longest take about four minutes.
constexpr double time_limit = 1800;

TEST(ExtremeLevels, EveryBoardAtTheEdgesPlaysToAWinOrALoss) {
    // Every case writes its file here under one of two names, so each replaces the one before it.
    // The folder has to outlive the loop.
    TempDir dir;
    for (const Extreme& e : extremes) {
        SCOPED_TRACE(e.name);
        json j = e.lessons ? small_lessons() : small_level();
        e.spoil(j);
        LevelData level;
        std::string why;
        ASSERT_TRUE(read_level(dir.write(e.lessons ? "lessons.json" : "level_07.json", j.dump()),
                               level, why))
            << why;

        // The scene builder registered here holds `level` by reference and runs when the scene is
        // loaded, so `level` is declared before the registry and the runtime and outlives both.
        SceneRegistry registry;
        registry.add(level.id_LVL, "board",
                     [&](Scene& s, std::string& why) { return build_match_scene(s, level, why); });
        HeadlessServices hs;
        // A new player's profile without boosts: the board's own rules decide a level.
        hs.prefs.set_int("health", 65);
        hs.prefs.set_int("damage", 17);
        hs.prefs.set_int("defense", 5);
        Runtime rt(hs.view(), registry);
        ASSERT_TRUE(rt.load(level.id_LVL));
        // A successful load() is not taken as proof that the board was built: a scene without its
        // main camera counts as a failed build, and the last log line is shown as the reason.
        ASSERT_NE(rt.scene()->find_with_tag("MainCamera"), nullptr)
            << (hs.log.lines.empty() ? "" : hs.log.lines.back().text);
        // A fixed seed makes each board's match repeat from run to run. It comes after the load,
        // so random numbers drawn while the scene was built do not shift the match.
        rt.random().reseed(11);
        MatchBot bot(rt, MatchBot::Style::greedy, {}, e.lessons);
        const MatchBot::Outcome end = bot.play(time_limit, 0.02);
        // Either result will do, a win or a loss; only a match still running at the time limit
        // fails. This is an EXPECT, so the remaining boards are still played.
        EXPECT_TRUE(end.over()) << "still going after " << end.seconds << " s";
    }
}

// One spoiled file and the exact message it must give. `expected` leaves out the path, since that
// is known only once the file is written.
struct Refused {
    const char* name;
    bool lessons;
    Spoil spoil;
    const char* expected;  // what follows "<file>: "
};

TEST(ExtremeLevels, EveryValuePastAnEdgeIsRefusedNamingItsField) {
    // Most cases step just past a limit that the boards above reach, such as 100001 coins against
    // 100000, and others go to the far end of the number's type. Moving a limit in the reader
    // means changing both lists and the wording here.
    const std::vector<Refused> cases = {
        {"coins at the int limit", false, [](json& j) { j["money"][2] = INT_MAX; },
         "money[2]: 2147483647, coins run 0 to 100000"},
        {"coins past the top", false, [](json& j) { j["money"][0] = 100001; },
         "money[0]: 100001, coins run 0 to 100000"},
        {"coins below 0", false, [](json& j) { j["money"][1] = -1; },
         "money[1]: -1, coins run 0 to 100000"},
        {"damage at the int limit", false, [](json& j) { j["damage"][1] = INT_MAX; },
         "damage[1]: 2147483647, damage runs 0 to 1000"},
        {"damage past the top", false, [](json& j) { j["damage"][3] = 1001; },
         "damage[3]: 1001, damage runs 0 to 1000"},
        {"damage below 0", false, [](json& j) { j["damage"][3] = -1; },
         "damage[3]: -1, damage runs 0 to 1000"},
        {"hit points of 3e38", false, [](json& j) { j["hp"][1] = 3e38; },
         "hp[1]: 3e+38, hit points run 1 to 10000"},
        {"hit points past the top", false, [](json& j) { j["hp"][0] = 10000.5; },
         "hp[0]: 10000.5, hit points run 1 to 10000"},
        {"hit points below 1", false, [](json& j) { j["hp"][2] = 0.5; },
         "hp[2]: 0.5, hit points run 1 to 10000"},
        {"no hit points", false, [](json& j) { j["hp"][3] = -5; },
         "hp[3]: -5, hit points run 1 to 10000"},
        {"armour of 3e38", false, [](json& j) { j["armour"][3] = 3e38; },
         "armour[3]: 3e+38, armour runs 0 to 1000"},
        {"armour below 0", false, [](json& j) { j["armour"][1] = -0.5; },
         "armour[1]: -0.5, armour runs 0 to 1000"},
        {"speed of 1e-30", false, [](json& j) { j["_speed"] = 1e-30; },
         "_speed: 1e-30, walking runs 0.01 to 1 units per step"},
        {"standing still", false, [](json& j) { j["_speed"] = 0; },
         "_speed: 0, walking runs 0.01 to 1 units per step"},
        {"speed past the top", false, [](json& j) { j["_speed"] = 1.5; },
         "_speed: 1.5, walking runs 0.01 to 1 units per step"},
        {"spin past a turn", false, [](json& j) { j["_speed_rotate"] = 361; },
         "_speed_rotate: 361, spin runs -360 to 360 degrees per step"},
        {"spin past a turn back", false, [](json& j) { j["_speed_rotate"] = -1e30; },
         "_speed_rotate: -1e+30, spin runs -360 to 360 degrees per step"},
        {"tile far out", false, [](json& j) { j["tiles"][4][0] = 100.5; },
         "tiles[4]: x 100.5, positions run -100 to 100"},
        {"tile far down", false, [](json& j) { j["tiles"][7][1] = -1e30; },
         "tiles[7]: y -1e+30, positions run -100 to 100"},
        {"neighbours far apart", false, [](json& j) { board(j, ring(16, 5.1)); },
         "tiles[1]: 5.1 units from tile 0, neighbours are 0.5 to 5 apart"},
        {"neighbours too close", false, [](json& j) { board(j, ring(16, 0.4)); },
         "tiles[1]: 0.4 units from tile 0, neighbours are 0.5 to 5 apart"},
        {"closing pair far apart", false,
         [](json& j) {
             // Tile 9 is the last of the small level, and its next neighbour is tile 0. Six units
             // between them break the limit of 5 on the closing pair, which is reported under tile
             // 0.
             j["tiles"][9] = {0, 0, 6};
         },
         "tiles[0]: 6 units from tile 9, neighbours are 0.5 to 5 apart"},
        {"too many tiles", false, [](json& j) { board(j, ring(257, 1)); },
         "tiles: 257 entries, at most 256 allowed"},
        {"laps at the int limit", false,
         [](json& j) { j["pawns"][1]["krug"] = j["pawns"][1]["krug_moment"] = INT_MAX; },
         "pawns[1].krug: 2147483647, laps run 0 to 1000"},
        {"laps below 0", false,
         [](json& j) { j["pawns"][2]["krug"] = j["pawns"][2]["krug_moment"] = -1; },
         "pawns[2].krug: -1, laps run 0 to 1000"},
        {"script too long", true, [](json& j) { j["hod"] = json(std::vector<int>(1001, 3)); },
         "hod: 1001 entries, at most 1000 allowed"},
        {"boosts past the top", true, [](json& j) { j["boosts"][2] = 100; },
         "boosts[2]: 100, boost stocks run 0 to 99"},
        {"boosts below 0", true, [](json& j) { j["boosts"][1] = -1; },
         "boosts[1]: -1, boost stocks run 0 to 99"},
        // The tutorial's sixth lesson holds the turn until the boosts have ended the opponents.
        {"tutorial without a tornado", true,
         [](json& j) {
             j["boosts"] = {0, 2, 2};
         },
         "boosts[0]: 0, the sixth lesson holds the turn until a tornado ends the opponents"},
        {"tutorial opponent too strong", true, [](json& j) { j["hp"][2] = 81; },
         "hp[2]: 81, a tornado and an ice strike (80) must end a tutorial opponent"},
        {"two tutorial opponents left for the ice", true,
         [](json& j) {
             // Either value alone would be allowed: the tornado leaves 1 of the 51 and 30 of the
             // 80, and one ice strike ends either. Together they leave two opponents standing, and
             // the message names the second of them.
             j["hp"][1] = 51;
             j["hp"][3] = 80;
         },
         "hp[3]: 80, one ice strike can end only one opponent the tornado leaves"},
        {"tutorial opponent left for no ice", true,
         [](json& j) {
             // With an empty stock of ice strikes the limit falls from 80 to the tornado's 50, so
             // 51 is already one too many.
             j["boosts"] = {1, 0, 1};
             j["hp"][2] = 51;
         },
         "hp[2]: 51 with no ice strike, one tornado (50) must end a tutorial opponent"},
        // Its third lesson holds the turn until the human has bought twice on his first tile.
        {"tutorial human too poor", true, [](json& j) { j["money"][0] = 44; },
         "money[0]: 44, the third lesson needs 45 coins: a capture and an upgrade"},
        {"tutorial opponents first", true, [](json& j) { j["who_go"] = 1; },
         "who_go: 1, the human (0) rolls first in the tutorial"},
        {"tutorial tile owned", true, [](json& j) { j["owners"] = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}; },
         "owners[3]: 2, the tutorial starts with every tile free"},
    };
    TempDir dir;
    for (const Refused& c : cases) {
        json j = c.lessons ? small_lessons() : small_level();
        c.spoil(j);
        const std::string path = dir.write(c.lessons ? "lessons.json" : "level_07.json", j.dump());
        LevelData level;
        std::string why;
        EXPECT_FALSE(read_level(path, level, why)) << c.name;
        // Comparing the whole text holds the reader to the file's path, the field, the value and
        // the limit, and to naming one fault only. `path` is the name that dir.write() returned.
        EXPECT_EQ(why, path + ": " + c.expected) << c.name;
    }
}

// Coins in a long match grow past any starting value: they stop at the 32-bit limit.
using CoinLimit = MatchTest;

TEST_F(CoinLimit, IncomeAndTheCoinBonusStopAtTheLimit) {
    // Set before load(), so that the match starts with it.
    hs.prefs.set_int("coins", 1);
    load();
    st->zahvat_type[3] = 2;  // player 1 owns tile 3 at level 3
    st->zahvat_lvl[3] = 3;
    // Leaves room for five coins, so the income from a level 3 tile would pass the limit and, in a
    // plain addition, overflow the int.
    st->players_money[1] = INT_MAX - 5;
    roll_human(2);
    land_human();
    // The owner is paid only after the human has landed and gone on, so a press that fails ends
    // the test here rather than leaving a misleading sum below.
    ASSERT_TRUE(press(*m->continue_but));
    EXPECT_EQ(st->players_money[1], INT_MAX);

    // The coin bonus is 200, so 100 below the limit it would run 100 past it. This checks the
    // second way of gaining coins, apart from the income above.
    st->players_money[0] = INT_MAX - 100;
    m->money_but();
    EXPECT_EQ(st->players_money[0], INT_MAX);
}

}  // namespace
}  // namespace sky
