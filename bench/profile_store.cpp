// The profile store as the game uses it: single-key reads every frame, and the menu's save of
// 180 keys followed by the end-of-frame flush that makes it durable.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"

namespace {

struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skyloop-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// About the size of a played profile: the menu's 180 saved keys and a few more.
std::vector<std::string> profile_keys() {
    std::vector<std::string> keys = {"tornado",  "ice",      "coins",  "box_lvl1", "box_lvl2",
                                     "box_lvl3", "box_lvl4", "damage", "health",   "defense",
                                     "skin",     "weapon",   "almaz"};
    for (int n = 0; n < 60; ++n) keys.push_back("skin_score_" + std::to_string(n));
    for (int n = 0; n < 20; ++n) keys.push_back("weapon_score_" + std::to_string(n));
    for (int n = 0; n < 60; ++n) keys.push_back("skin_lvl_" + std::to_string(n));
    for (int n = 0; n < 20; ++n) keys.push_back("weapon_lvl_" + std::to_string(n));
    for (int n = 1; n <= 30; ++n) keys.push_back("level_stars_" + std::to_string(n));
    return keys;
}

void BM_read_one_key(benchmark::State& state) {
    Folder folder;
    sky::MemoryLog log;
    sky::FileProfileStore store(folder.path, log);
    auto keys = profile_keys();
    for (size_t i = 0; i < keys.size(); ++i) store.set_int(keys[i], int32_t(i));
    std::string key = "skin_lvl_37";
    for (auto _ : state) benchmark::DoNotOptimize(store.get_int(key));
}
BENCHMARK(BM_read_one_key);

void BM_save_180_keys_and_flush(benchmark::State& state) {
    Folder folder;
    sky::MemoryLog log;
    sky::FileProfileStore store(folder.path, log);
    auto keys = profile_keys();
    keys.resize(180);
    int32_t round = 0;
    for (auto _ : state) {
        ++round;
        for (auto& key : keys) store.set_int(key, round);
        if (!store.flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_save_180_keys_and_flush)->Unit(benchmark::kMillisecond);

}  // namespace
