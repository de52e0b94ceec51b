#pragma once
// Small level files for the level tests: a sound board and tutorial to spoil one field at a time,
// and a scratch folder to write them to.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "content/level_file.h"

namespace sky {

using json = nlohmann::json;

// A fresh folder per test, removed at the end.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "skyloop-levels-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
};

inline json pawns_on(int tile) {
    json p = json::array();
    for (int i = 0; i < 4; ++i) {
        p.push_back({{"tile", tile},
                     {"number", tile},
                     {"number_moment", tile},
                     {"krug", 0},
                     {"krug_moment", 0}});
    }
    return p;
}

// The smallest sound level: ten tiles one unit apart around a 3 by 2 rectangle.
inline json small_level() {
    json tiles = json::array();
    for (int i = 0; i < 3; ++i) tiles.push_back({i, 0, 0});
    for (int i = 0; i < 2; ++i) tiles.push_back({3, 0, i});
    for (int i = 3; i > 0; --i) tiles.push_back({i, 0, 2});
    for (int i = 2; i > 0; --i) tiles.push_back({0, 0, i});
    return {{"theme", "meadow"},
            {"tiles", tiles},
            {"id_pers", 0},
            {"opponent_ids", {1, 2, 3}},
            {"who_go", 0},
            {"money", {100, 30, 30, 30}},
            {"hp", {65, 40, 40, 40}},
            {"damage", {17, 6, 6, 6}},
            {"armour", {5, 0, 0, 0}},
            {"pawns", pawns_on(0)},
            {"_speed", 0.08},
            {"_speed_rotate", 0},
            {"kolvo", 9},
            {"step", 0}};
}

inline json small_lessons() {
    json j = small_level();
    j["lossons"] = true;
    j["id_LVL"] = lessons_build_index;
    j["hod"] = {3, 2, 4, 1, 2, 3, 5, 2, 1, 4};
    j["boosts"] = {2, 2, 2};
    return j;
}

}  // namespace sky
