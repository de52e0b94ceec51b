#pragma once
// A match board as stored in assets/levels/: the board's shape, the players' starting values and
// the pacing. Everything else in a match scene comes from the shared templates.
#include <array>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

inline constexpr int level_count = 30;  // levels are build indices 1 to level_count
// The tutorial's own build index (its id_LVL), apart from the levels: its restart replays it, and
// its next-level exit and the last level's find no scene and lead to the menu.
inline constexpr int lessons_build_index = 100;
// The looks a board may ask for; the scene maps each to its terrain and sky.
inline constexpr std::array<std::string_view, 6> level_themes{"meadow", "desert", "ocean",
                                                              "snow",   "night",  "lava"};

struct PawnStart {
    int tile = 0;  // the destination tile the pawn stands on
    int number = 0;
    int number_moment = 0;
    int krug = 0;
    int krug_moment = 0;
};

struct LevelData {
    std::string file;   // where it was read from, for messages
    std::string theme;  // look of the terrain and sky
    int id_LVL = 0;
    bool lossons = false;
    // Destination tiles in path order. The scene adds the closing element at tiles[0].
    std::vector<glm::vec3> tiles;
    std::vector<int> owners;  // per tile: zahvat_type at start (empty: all free)
    std::vector<int> levels;  // per tile: zahvat_lvl at start (empty: all 0)
    int id_pers = 0;
    std::array<int, 3> opponent_ids{1, 2, 3};
    int who_go = 0;
    std::array<int, 4> money{};
    std::array<float, 4> hp{};  // the human's entry is replaced by the profile outside the tutorial
    std::array<int, 4> damage{};
    std::array<float, 4> armour{};
    std::array<PawnStart, 4> pawns{};  // by player index
    float speed = 0.1f;                // `_speed` of every pawn
    float speed_rotate = 0;            // `_speed_rotate` of every pawn
    int kolvo = 1;
    int step = 0;
    // Tutorial only: the scripted dice, the human's starting values and boosts.
    std::vector<int> hod;
    std::array<int, 3> boosts{};  // tornado, ice, coins
};

// Reads and checks one level file. On a fault returns false and sets `why` to one message naming
// the file, the field and the fault.
[[nodiscard]] bool read_level(const std::string& path, LevelData& out, std::string& why);
// Checks a level already in memory (also used for boards built in code): every value within the
// ranges of docs/levels.md, and the tutorial passable.
[[nodiscard]] bool check_level(const LevelData& level, std::string& why);

}  // namespace sky
