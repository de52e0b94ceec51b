/*
 * Exercises the level loader from both ends: deliberately damaged JSON must be refused with an
 * exact message, and the shipped boards must load, keep their geometry and pacing rules, and run
 * in a match scene. The refusal tests start from a small valid document or an in-memory level,
 * apply one change, and compare the start of the error text. The shipped-board tests share one
 * helper that reads the numbered files into a vector where level n sits at index n - 1. Most reads
 * go through files on disk, because the reader takes a path and checks the level number in its
 * name against the content.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/geometric.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "content/level_file.h"
#include "content/match_scene.h"
#include "levels/level_json.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Ends in a slash, so a bare file name can be appended directly.
const std::string levels_dir = std::string(SKYLOOP_ASSETS) + "/levels/";

// Pads the number to two digits, so 1 gives level_01.json and 12 gives level_12.json.
std::string level_path(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.json", n);
    return levels_dir + name;
}

// One refusal case: a valid document from base, the change that breaks it, and the message it must
// produce. The fields are filled in order by aggregate initialisation, so a case that needs
// another file name has to pass an empty text first.
struct Broken {
    const char* name;
    std::function<json()> base;  // null: the text below is the whole file
    // Null leaves the base document as it is, for a case where the file name alone makes it
    // invalid.
    std::function<void(json&)> spoil;
    const char* expected;  // what follows "<file>: "
    std::string text = "";
    // The name takes part in the check. level_07.json supplies the level number 7, so id_LVL may
    // be left out of the JSON; board.json supplies none, so id_LVL becomes required there.
    std::string file = "level_07.json";
};

// Writes each case to disk and reads it back, so the parser, the field checks and the rules
// between fields are all reached through the same call. An added case should break one rule only,
// or the message may come from a different check than the one intended.
TEST(LevelFile, RefusesEachFaultNamingTheFileAndTheField) {
    const std::vector<Broken> cases = {
        {"bad json", nullptr, nullptr, "the file: not JSON (line 2, column 14)",
         "{\"theme\": \"meadow\",\n \"tiles\": [1,,2]}"},
        {"empty file", nullptr, nullptr, "the file: not JSON (line 1, column 1)", ""},
        {"bad utf-8", nullptr, nullptr, "the file: not JSON", "{\"theme\": \"\xff\"}"},
        {"not an object", nullptr, nullptr, "the file: one JSON object expected, found an array",
         "[1, 2]"},
        {"unknown field", small_level, [](json& j) { j["_sped"] = 1; }, "_sped: unknown field"},
        {"unprintable key", small_level, [](json& j) { j["a\x01"] = 1; }, "a?: unknown field"},
        {"missing", small_level, [](json& j) { j.erase("kolvo"); }, "kolvo: missing"},
        {"string for int", small_level, [](json& j) { j["kolvo"] = "9"; },
         "kolvo: a whole number expected, found a string"},
        {"fraction for int", small_level, [](json& j) { j["who_go"] = 1.5; },
         "who_go: a whole number expected, found a fraction"},
        {"int out of range", small_level, [](json& j) { j["step"] = 10000000000LL; },
         "step: out of range"},
        {"huge unsigned", small_level, [](json& j) { j["money"][1] = 18446744073709551615ULL; },
         "money[1]: out of range"},
        {"float out of range", small_level, [](json& j) { j["hp"][1] = 1e300; },
         "hp[1]: out of range"},
        {"null", small_level, [](json& j) { j["_speed"] = nullptr; },
         "_speed: a number expected, found null"},
        {"theme type", small_level, [](json& j) { j["theme"] = 5; },
         "theme: a string expected, found a number"},
        {"theme unknown", small_level, [](json& j) { j["theme"] = "jungle"; },
         "theme: not one of meadow, desert, ocean, snow, night, lava"},
        {"too few tiles", small_level,
         [](json& j) {
             // The JSON library turns nested braces into an array of arrays here, because the
             // inner lists do not start with strings and so cannot be read as key and value pairs.
             j["tiles"] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
         },
         "tiles: 3 tiles, at least 8 needed"},
        {"tile of two", small_level,
         [](json& j) {
             j["tiles"][2] = {1, 2};
         },
         "tiles[2]: 2 entries, 3 expected"},
        {"tile coordinate", small_level, [](json& j) { j["tiles"][2][1] = "up"; },
         "tiles[2][1]: a number expected, found a string"},
        {"tiles object", small_level, [](json& j) { j["tiles"] = json::object(); },
         "tiles: an array expected, found an object"},
        {"short per-player", small_level,
         [](json& j) {
             j["money"] = {1, 2, 3};
         },
         "money: 3 entries, 4 expected"},
        {"long per-player", small_level,
         [](json& j) {
             j["armour"] = {0, 0, 0, 0, 0};
         },
         "armour: 5 entries, 4 expected"},
        {"owners short", small_level,
         [](json& j) {
             // Every code is within 0 to 4, so the length against the ten tiles is the one thing
             // wrong.
             j["owners"] = {0, 1, 2, 3, 4};
         },
         "owners: 5 entries for 10 tiles"},
        {"owner code", small_level, [](json& j) { j["owners"] = {0, 0, 0, 5, 0, 0, 0, 0, 0, 0}; },
         "owners[3]: 5, owner codes run 0 (free) to 4"},
        {"level range", small_level,
         [](json& j) {
             // Giving every tile an owner keeps the rule about levels on free tiles out of the
             // way, so the 4 is refused for its range.
             j["owners"] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
             j["levels"] = {0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
         },
         "levels[2]: 4, levels run 0 to 3"},
        {"level on free tile", small_level,
         [](json& j) { j["levels"] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0}; },
         "levels[1]: level 2 on a free tile"},
        {"levels long", small_level,
         [](json& j) { j["levels"] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
         "levels: 11 entries for 10 tiles"},
        {"id_pers", small_level, [](json& j) { j["id_pers"] = 4; },
         "id_pers: 4, player indices run 0 to 3"},
        {"ids repeat", small_level,
         [](json& j) {
             j["opponent_ids"] = {1, 1, 2};
         },
         "opponent_ids: with id_pers they must give each of 0 to 3 once"},
        {"ids include human", small_level,
         [](json& j) {
             // Index 2 now appears both as the human and among the opponents, while 3 appears
             // nowhere.
             j["id_pers"] = 2;
             j["opponent_ids"] = {0, 1, 2};
         },
         "opponent_ids: with id_pers they must give each of 0 to 3 once"},
        {"who_go high", small_level, [](json& j) { j["who_go"] = 4; },
         "who_go: 4, player indices run 0 to 3"},
        {"who_go negative", small_level, [](json& j) { j["who_go"] = -1; },
         "who_go: -1, player indices run 0 to 3"},
        {"pawn tile", small_level, [](json& j) { j["pawns"][0] = pawns_on(10)[0]; },
         "pawns[0].tile: 10, the board has tiles 0 to 9"},
        {"pawn number", small_level, [](json& j) { j["pawns"][1]["number"] = 3; },
         "pawns[1].number: 3 for a pawn on tile 0"},
        {"pawn number_moment", small_level, [](json& j) { j["pawns"][2]["number_moment"] = -1; },
         "pawns[2].number_moment: -1 for a pawn on tile 0"},
        {"pawn laps", small_level, [](json& j) { j["pawns"][3]["krug"] = 1; },
         "pawns[3].krug_moment: 0 with krug 1"},
        {"pawn missing field", small_level, [](json& j) { j["pawns"][1].erase("krug"); },
         "pawns[1].krug: missing"},
        {"pawn extra field", small_level, [](json& j) { j["pawns"][1]["speed"] = 1; },
         "pawns[1].speed: unknown field"},
        {"pawn not object", small_level, [](json& j) { j["pawns"][2] = 0; },
         "pawns[2]: an object expected, found a number"},
        {"three pawns", small_level, [](json& j) { j["pawns"].erase(3); },
         "pawns: 3 entries, 4 expected"},
        {"kolvo zero", small_level, [](json& j) { j["kolvo"] = 0; },
         "kolvo: 0, chests go on tiles 1 to 9"},
        {"kolvo past board", small_level, [](json& j) { j["kolvo"] = 10; },
         "kolvo: 10, chests go on tiles 1 to 9"},
        {"step", small_level, [](json& j) { j["step"] = 2; }, "step: 2, only 0"},
        {"id_LVL against name", small_level, [](json& j) { j["id_LVL"] = 8; },
         "id_LVL: 8 in the file of level 7"},
        {"id_LVL range", small_level, [](json& j) { j["id_LVL"] = 31; },
         "id_LVL: 31, build indices run 0 to 30", "", "board.json"},
        {"id_LVL needed", small_level, nullptr, "id_LVL: missing", "", "board.json"},
        {"tutorial id_LVL", small_lessons, [](json& j) { j["id_LVL"] = 0; },
         "id_LVL: 0, the tutorial's build index is 100", "", "lessons.json"},
        {"lossons type", small_lessons, [](json& j) { j["lossons"] = "yes"; },
         "lossons: true or false expected, found a string", "", "lessons.json"},
        {"script outside tutorial", small_level,
         [](json& j) {
             j["hod"] = {1, 2};
         },
         "hod: scripted rolls belong to the tutorial only"},
        {"boosts outside tutorial", small_level,
         [](json& j) {
             j["boosts"] = {1, 0, 0};
         },
         "boosts: boost stocks belong to the tutorial only"},
        {"tutorial without script", small_lessons, [](json& j) { j.erase("hod"); }, "hod: missing",
         "", "lessons.json"},
        {"tutorial short script", small_lessons,
         [](json& j) {
             // All five rolls are valid die faces, so the length is what gets refused.
             j["hod"] = {1, 2, 3, 4, 5};
         },
         "hod: 5 rolls, at least 10 needed", "", "lessons.json"},
        {"tutorial roll", small_lessons, [](json& j) { j["hod"][3] = 7; },
         "hod[3]: 7, a die shows 1 to 6", "", "lessons.json"},
        {"tutorial without boosts", small_lessons, [](json& j) { j.erase("boosts"); },
         "boosts: missing", "", "lessons.json"},
    };
    TempDir dir;
    for (const Broken& c : cases) {
        std::string text = c.text;
        // Malformed text cannot be produced by dumping a json object, so those cases skip the base
        // and write their raw text instead.
        if (c.base) {
            json j = c.base();
            if (c.spoil) c.spoil(j);
            text = j.dump();
        }
        const std::string path = dir.write(c.file, text);
        // A fresh level and error for each case, so a message left by the previous one cannot
        // satisfy the comparison.
        LevelData level;
        std::string error;
        EXPECT_FALSE(read_level(path, level, error)) << c.name;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Expected texts may therefore stop early, as "the file: not JSON" does for
        // the bad UTF-8 case.
        EXPECT_EQ(error.rfind(path + ": " + c.expected, 0), 0u)
            << c.name << ": " << error << "\n  expected: " << c.expected;
    }
}

// Covers refusals that come before any parsing: a path with nothing behind it, a directory, and a
// file that is too large.
TEST(LevelFile, RefusesWhatIsNotAReadableFileOfSensibleSize) {
    TempDir dir;
    LevelData level;
    std::string error;
    // The path is only composed and nothing is written there, so opening it fails.
    const std::string missing = (dir.path / "level_03.json").string();
    EXPECT_FALSE(read_level(missing, level, error));
    EXPECT_EQ(error, missing + ": the file: cannot be read (No such file or directory)");

    EXPECT_FALSE(read_level(dir.path.string(), level, error));
    EXPECT_EQ(error, dir.path.string() + ": the file: cannot be read (not a regular file)");

    // Valid JSON padded past the limit is refused unread.
    const std::string big =
        dir.write("level_04.json", small_level().dump() + std::string(1 << 20, ' '));
    // The padding alone is 1 << 20 = 1048576 bytes, so the JSON in front of it takes the file over
    // the limit. Trailing spaces are legal JSON, which leaves size as the sole ground for refusal.
    EXPECT_FALSE(read_level(big, level, error));
    EXPECT_EQ(error, big + ": the file: larger than 1048576 bytes");
}

TEST(LevelFile, ReadsTheSmallLevelAndTheSmallLessons) {
    TempDir dir;
    LevelData level;
    std::string error;
    json j = small_level();
    // Uses every owner code from 0 to 4. The nonzero levels below sit on tiles 1, 3 and 4, which
    // all have owners, since a level on a free tile is refused.
    j["owners"] = {0, 1, 2, 3, 4, 0, 0, 0, 0, 0};
    j["levels"] = {0, 3, 0, 1, 2, 0, 0, 0, 0, 0};
    // Replaces the whole pawn instead of its tile alone, because the other position fields have to
    // agree with the tile.
    j["pawns"][2] = pawns_on(5)[0];
    // Both lap fields are set together: a krug of 1 with krug_moment 0 is one of the refused cases
    // above.
    j["pawns"][2]["krug"] = j["pawns"][2]["krug_moment"] = 2;
    ASSERT_TRUE(read_level(dir.write("level_07.json", j.dump()), level, error)) << error;
    // The small level carries no id_LVL of its own, so this 7 comes from the file name.
    EXPECT_EQ(level.id_LVL, 7);
    EXPECT_FALSE(level.lossons);
    EXPECT_EQ(level.theme, "meadow");
    ASSERT_EQ(level.tiles.size(), 10u);
    EXPECT_EQ(level.tiles[4], glm::vec3(3, 0, 1));
    EXPECT_EQ(level.owners, (std::vector<int>{0, 1, 2, 3, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(level.levels[1], 3);
    EXPECT_EQ(level.money, (std::array<int, 4>{100, 30, 30, 30}));
    EXPECT_EQ(level.hp[1], 40.f);
    EXPECT_EQ(level.armour[0], 5.f);
    EXPECT_EQ(level.pawns[2].tile, 5);
    EXPECT_EQ(level.pawns[2].krug_moment, 2);
    // 0.08 has no exact binary form, so this comparison allows a few units of rounding, while 40
    // and 5 above are exact and can be compared directly.
    EXPECT_FLOAT_EQ(level.speed, 0.08f);
    EXPECT_EQ(level.kolvo, 9);
    EXPECT_TRUE(level.hod.empty());

    // Reads into the same object on purpose: lossons, id_LVL and hod still hold the first file's
    // values, so the checks below also show that a second read replaces them.
    ASSERT_TRUE(read_level(dir.write("lessons.json", small_lessons().dump()), level, error))
        << error;
    EXPECT_TRUE(level.lossons);
    EXPECT_EQ(level.id_LVL, lessons_build_index);
    EXPECT_EQ(level.hod.size(), 10u);
    EXPECT_EQ(level.boosts, (std::array<int, 3>{2, 2, 2}));
}

// Every cut of a real file is refused with a message, never a crash or a half-read board.
TEST(LevelFile, EveryTruncationOfAShippedFileIsRefused) {
    // Binary mode keeps the bytes as they are on disk, without newline translation.
    std::ifstream in(level_path(1), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open would give an empty string, and the loop below would then pass
    // without testing a single cut.
    ASSERT_GT(text.size(), 100u);
    TempDir dir;
    const std::string path = (dir.path / "level_01.json").string();
    // Starts with an empty file and moves on three bytes at a time. The bound leaves out at least
    // the last three bytes, so no cut removes merely a final newline and remains valid JSON; with
    // 101 bytes the last cut is 96. Adding to cut, instead of subtracting from the unsigned size,
    // avoids wraparound.
    for (std::size_t cut = 0; cut + 2 < text.size(); cut += 3) {
        // Overwrites the same file, keeping a name that agrees with level 1.
        dir.write("level_01.json", text.substr(0, cut));
        LevelData level;
        std::string error;
        ASSERT_FALSE(read_level(path, level, error)) << cut;
        ASSERT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
}

// Works on the struct directly, since JSON has no literal for NaN or infinity and these values
// could not be written in a level file.
TEST(LevelFile, CheckPassesTheQaBoardAndRefusesNonFiniteValues) {
    const LevelData level = qa_level();
    std::string error;
    ASSERT_TRUE(check_level(level, error)) << error;

    // Every ordered comparison with NaN is false, so a range check that asks only whether a value
    // is too low or too high would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The expected text here includes the source name, unlike in the file cases. The last entry
    // clears that name and expects "level" to stand in its place.
    const std::vector<std::pair<std::function<void(LevelData&)>, std::string>> cases = {
        {[&](LevelData& l) { l.tiles[3].y = nan; },
         "qa: tiles[3]: y nan, positions run -100 to 100"},
        {[&](LevelData& l) { l.hp[1] = nan; }, "qa: hp[1]: nan, hit points run 1 to 10000"},
        {[&](LevelData& l) { l.hp[1] = inf; }, "qa: hp[1]: inf, hit points run 1 to 10000"},
        {[&](LevelData& l) { l.armour[2] = nan; }, "qa: armour[2]: nan, armour runs 0 to 1000"},
        {[&](LevelData& l) { l.speed = nan; },
         "qa: _speed: nan, walking runs 0.01 to 1 units per step"},
        {[&](LevelData& l) { l.speed_rotate = inf; },
         "qa: _speed_rotate: inf, spin runs -360 to 360 degrees per step"},
        {[&](LevelData& l) { l.file.clear(), l.kolvo = 0; }, "level: kolvo: 0, chests go"},
    };
    for (const auto& [spoil, expected] : cases) {
        // Each case spoils its own copy, so faults do not add up.
        LevelData broken = level;
        spoil(broken);
        EXPECT_FALSE(check_level(broken, error));
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    }
}

// --- the shipped files ---------------------------------------------------------------------------

std::vector<LevelData> shipped_levels() {
    // Sized up front so that level n lands at index n - 1 even when an earlier file fails to read.
    std::vector<LevelData> levels(level_count);
    for (int n = 1; n <= level_count; ++n) {
        std::string error;
        // The fatal ASSERT macros return without a value and cannot be used in a function that
        // returns one, so a failure is recorded here and the loop carries on.
        EXPECT_TRUE(read_level(level_path(n), levels[n - 1], error)) << error;
    }
    return levels;
}

TEST(ShippedLevels, EveryFileReadsAndChecks) {
    const auto levels = shipped_levels();
    for (int n = 1; n <= level_count; ++n) {
        EXPECT_EQ(levels[n - 1].id_LVL, n);
        EXPECT_FALSE(levels[n - 1].lossons);
    }
    LevelData lessons;
    std::string error;
    ASSERT_TRUE(read_level(levels_dir + "lessons.json", lessons, error)) << error;
    EXPECT_TRUE(lessons.lossons);
    EXPECT_EQ(lessons.id_LVL, lessons_build_index);  // its restart replays it
    EXPECT_LT(lessons.tiles.size(), levels[0].tiles.size());
}

// Treats the tiles as a closed loop: neighbours must be 1 to 1.5 units apart and other pairs at
// least 1, with 0.001 of slack for rounding.
TEST(ShippedLevels, BoardsAreDistinctLoopsWithEvenSpacing) {
    const auto levels = shipped_levels();
    std::set<std::vector<std::array<float, 3>>> boards;
    int with_heights = 0;
    for (const LevelData& l : levels) {
        const std::size_t n = l.tiles.size();
        EXPECT_GE(n, 16u) << l.file;
        EXPECT_LE(n, 40u) << l.file;
        // The coordinates are copied to plain arrays because a std::set needs an ordering, which
        // glm vectors do not provide.
        std::vector<std::array<float, 3>> key;
        bool hilly = false;
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3 t = l.tiles[i];
            key.push_back({t.x, t.y, t.z});
            hilly |= t.y != 0;
            // Neighbours, the closing pair (last tile to tile 0) included.
            const float gap = glm::distance(t, l.tiles[(i + 1) % n]);
            EXPECT_GE(gap, 0.999f) << l.file << " tile " << i;
            EXPECT_LE(gap, 1.501f) << l.file << " tile " << i;
            // Starting two further on skips the next neighbour, already measured above. For tile 0
            // the last tile is skipped too, being its neighbour across the closing gap: with 16
            // tiles, tile 0 is compared with 2 to 14.
            for (std::size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;
                EXPECT_GE(glm::distance(t, l.tiles[j]), 0.999f)
                    << l.file << " tiles " << i << " and " << j << " overlap";
            }
        }
        // Adds 1 for a board with at least one tile off height zero, however many such tiles it
        // has.
        with_heights += hilly;
        boards.insert(key);
        // At 0.03 units per step a gap of 1.5 takes 1.5 / 0.03 = 50 steps.
        EXPECT_GE(l.speed, 0.03f) << l.file;  // the widest gap in 50 fixed steps at most
        EXPECT_LE(l.speed, 0.1f) << l.file;
        EXPECT_EQ(l.speed_rotate, 0.f) << l.file;
    }
    // The set drops duplicates, so the sizes match only if no two boards have the same tiles in
    // the same order.
    EXPECT_EQ(boards.size(), levels.size());
    EXPECT_GE(with_heights, 10);
}

// What the files hold is what a match scene takes: every board builds and runs a few frames.
TEST(ShippedLevels, EveryBoardBuildsAMatchScene) {
    std::vector<LevelData> levels = shipped_levels();
    // The lessons go in the slot after the numbered levels, so their scene id below is level_count
    // + 1.
    levels.emplace_back();
    std::string error;
    ASSERT_TRUE(read_level(levels_dir + "lessons.json", levels.back(), error)) << error;
    SceneRegistry registry;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The index is captured by value because the builder is used after this loop has ended.
        // The levels are captured by reference, so the vector has to outlive the registry, which
        // its earlier declaration ensures.
        registry.add(int(i) + 1, "board" + std::to_string(i), [&, i](Scene& s, std::string& why) {
            return build_match_scene(s, levels[i], why);
        });
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // New services and a new runtime for each board keep state and log lines from carrying
        // over. The services are declared first, so they are destroyed after the runtime that uses
        // them.
        HeadlessServices hs;
        Runtime rt(hs.view(), registry);
        const bool built = rt.load(int(i) + 1);
        // Reports the last log line when loading fails, or the file name if nothing was logged,
        // since back() on an empty container is undefined.
        ASSERT_TRUE(built) << (hs.log.lines.empty() ? levels[i].file : hs.log.lines.back().text);
        // Thirty frames of 1/60 second make half a second of play.
        for (int f = 0; f < 30; ++f) rt.frame(1.0 / 60);
    }
}

// Level 1 is within a new player's reach (its opponents cannot even pay a capture), their damage
// and armour never fall, and their coins, which decide a level most, follow the pacing: a hard
// level asks for more than the levels around it, a breather for less.
TEST(ShippedLevels, DifficultyFollowsThePacingFromANewPlayersReach) {
    const auto levels = shipped_levels();
    const LevelData& first = levels[0];
    // The opponent ids are player indices, used here to pick entries from the per-player arrays.
    for (int op : first.opponent_ids) {
        EXPECT_LT(first.damage[op], 17);
        EXPECT_LT(first.armour[op], 5.f);  // below the new player's armour, let alone his damage
        EXPECT_LT(first.money[op], 15);
    }
    // Takes the level number counted from 1 and reads the coins of player 1, who stands for the
    // level in the pacing comparisons.
    auto coins = [&](int n) { return levels[size_t(n - 1)].money[1]; };
    std::ifstream in(std::string(SKYLOOP_TEST_DATA) + "/levels/difficulty_table.json");
    // With exceptions turned off, unreadable input gives a discarded value that is not an array,
    // so the assertion below fails cleanly instead of the parser throwing.
    const json table = json::parse(in, nullptr, false);
    ASSERT_TRUE(table.is_array() && table.size() == size_t(level_count));
    // Starts at 2 because each level is compared with the one before it.
    for (int n = 2; n <= level_count; ++n) {
        const LevelData &a = levels[size_t(n - 2)], &b = levels[size_t(n - 1)];
        // Opponents are matched by their place in opponent_ids, not by player index, since the two
        // levels may list them differently. Equal values pass, so a plateau is allowed.
        for (int k = 0; k < 3; ++k) {
            const int pa = a.opponent_ids[k], pb = b.opponent_ids[k];
            EXPECT_LE(a.damage[pa], b.damage[pb]) << "level " << n;
            EXPECT_LE(a.armour[pa], b.armour[pb]) << "level " << n;
        }
        const std::string pace = table[size_t(n - 1)]["pace"];
        if (pace == "h") {
            EXPECT_GT(coins(n), coins(n - 1)) << "level " << n;
            // The last level has no successor, and coins(n + 1) would read past the end of the
            // vector.
            if (n < level_count) {
                EXPECT_GT(coins(n), coins(n + 1)) << "level " << n;
            }
        }
        // The table counts from 0, so for level 5 its own entry is 4 and the hard level before it
        // must be entry 3.
        if (pace == "b") {
            EXPECT_EQ(table[size_t(n - 2)]["pace"], "h") << "a breather follows a hard level";
            EXPECT_LT(coins(n), coins(n - 1)) << "level " << n;
        }
    }
}

}  // namespace
}  // namespace sky
