// skyloop-cli validate [FILES...]: checks level files the way a match scene does when it is
// built. Without files it checks every level the game loads, and any other .json in
// assets/levels, so a missing or stray board is caught too.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "app/cli/commands.h"
#include "content/level_file.h"
#include "platform/core/value.h"
#include "platform/services/files.h"

namespace sky::cli {

namespace {

std::vector<std::string> shipped_files() {
    const std::string dir = std::string(SKYLOOP_ASSETS) + "/levels/";
    std::set<std::string> files{dir + "lessons.json"};
    for (int n = 1; n <= level_count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.json", n);
        files.insert(dir + name);
    }
    for (const std::string& name : list_files(dir, ".json")) files.insert(dir + name);
    return {files.begin(), files.end()};
}

// One value when the three opponents agree, else the three in opponent order.
template <class Values>
std::string opponents(const LevelData& level, const Values& values) {
    const auto& ids = level.opponent_ids;
    std::string text = format_number(values[ids[0]]);
    if (values[ids[1]] != values[ids[0]] || values[ids[2]] != values[ids[0]]) {
        text += "/" + format_number(values[ids[1]]) + "/" + format_number(values[ids[2]]);
    }
    return text;
}

std::string summary(const LevelData& level) {
    std::string text = level.file + ": ok, ";
    text += level.lossons ? "tutorial (id_LVL " + std::to_string(level.id_LVL) + ")"
                          : "level " + std::to_string(level.id_LVL);
    text += ", " + level.theme + ", " + std::to_string(level.tiles.size()) + " tiles";
    text += ", opponents hp " + opponents(level, level.hp) + " damage " +
            opponents(level, level.damage) + " armour " + opponents(level, level.armour) +
            " coins " + opponents(level, level.money);
    if (level.lossons) text += ", " + std::to_string(level.hod.size()) + " scripted rolls";
    return text;
}

int run_validate(const Invocation& inv) {
    const std::vector<std::string> files = inv.args.empty() ? shipped_files() : inv.args;
    int faults = 0;
    for (const std::string& file : files) {
        LevelData level;
        std::string error;
        if (read_level(file, level, error)) {
            std::printf("%s\n", summary(level).c_str());
        } else {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++faults;
        }
    }
    if (faults > 0) {
        std::fprintf(stderr, "validate: %d of %zu files refused\n", faults, files.size());
        return 1;
    }
    return 0;
}

const bool reg = register_command("validate", run_validate,
                                  "validate [FILES...]  check level files (default: all of "
                                  "assets/levels)");

}  // namespace

}  // namespace sky::cli
