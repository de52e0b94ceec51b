// The match save on level 30 (40 tiles) a minute into a match: the snapshot's size, the time to
// take one, to write it durably as the game does, and to restore it into a fresh runtime.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "content/scenes.h"
#include "platform/core/runtime.h"
#include "platform/core/snapshot.h"
#include "platform/headless/doubles.h"
#include "platform/posix/save_file.h"
#include "tools/bot.h"

namespace sky {
namespace {

// Each benchmark builds its own Played before its timed loop, so loading the level and letting the
// bot play are not measured. The constructor leaves ok false when the level does not load, and the
// benchmark then skips. Afterwards no frame runs on that runtime, so a benchmark works on one
// match standing still.
struct Played {
    HeadlessServices hs;
    // Declared after hs because members are built in order and this one needs the services' view;
    // they also outlive it on destruction.
    Runtime rt{hs.view(), game_scenes()};
    bool ok = false;
    Played() {
        hs.prefs.set_int("health", 65);
        hs.prefs.set_int("damage", 17);
        hs.prefs.set_int("defense", 5);
        rt.random().reseed(5);
        if (!rt.load(30)) return;
        MatchBot bot(rt, MatchBot::Style::greedy);
        bot.play(60, 0.02);
        ok = rt.scene() != nullptr;
    }
};

void take(benchmark::State& state) {
    Played p;
    if (!p.ok) return state.SkipWithError("level 30 does not play");
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = take_snapshot(p.rt);
        bytes = s.size();
        benchmark::DoNotOptimize(s);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(take)->Unit(benchmark::kMicrosecond);

void take_and_write_durably(benchmark::State& state) {
    Played p;
    if (!p.ok) return state.SkipWithError("level 30 does not play");
    // The process id keeps two runs at the same time out of each other's folder.
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("skyloop_bench_save_" + std::to_string(getpid())))
                          .string();
    std::filesystem::create_directories(dir);
    FileSaveSlot slot(dir, p.hs.log);
    // Each iteration times the snapshot and the write together; subtract the figure of take for
    // the write alone.
    for (auto _ : state)
        if (!slot.write(take_snapshot(p.rt))) state.SkipWithError("the save was not written");
    std::filesystem::remove_all(dir);
}
BENCHMARK(take_and_write_durably)->Unit(benchmark::kMicrosecond);

void restore_into_a_fresh_runtime(benchmark::State& state) {
    Played p;
    if (!p.ok) return state.SkipWithError("level 30 does not play");
    const std::string saved = take_snapshot(p.rt);
    for (auto _ : state) {
        // Built inside the timed loop, so the figure includes setting up and tearing down the
        // services and the runtime.
        HeadlessServices hs;
        Runtime fresh(hs.view(), game_scenes());
        std::string why;
        if (!restore_snapshot(fresh, saved, why)) state.SkipWithError(why.c_str());
    }
}
BENCHMARK(restore_into_a_fresh_runtime)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky
