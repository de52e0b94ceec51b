// The match's cost: one frame with its fixed step on the biggest board while an opponent walks,
// and whole headless matches played by the bot, as multiples of real time.
#include <benchmark/benchmark.h>

#include "content/scenes.h"
#include "match/AI.h"
#include "match/stats.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "tools/bot.h"

namespace sky {
namespace {

void new_player(HeadlessServices& hs) {
    hs.prefs.set_int("health", 65);
    hs.prefs.set_int("damage", 17);
    hs.prefs.set_int("defense", 5);
}

// Level 30 (40 tiles): an opponent walks without end, crossing lap after lap, so every frame
// measured is a frame of a walk.
void frame_during_an_opponents_walk(benchmark::State& state) {
    HeadlessServices hs;
    new_player(hs);
    Runtime rt(hs.view(), game_scenes());
    if (!rt.load(30)) return state.SkipWithError("level 30 does not load");
    rt.frame_us(20000);
    stats& st = *rt.scene()->find_with_tag("MainCamera")->get<stats>();
    AI& walker = *st.all_players[1]->get<AI>();
    walker.krug = walker.krug_moment + 1000000;
    walker.have_step = false;
    st.who_go = 1;
    glm::vec3 from = walker.object().position();
    for (auto _ : state) rt.frame_us(20000);  // one frame, one fixed step
    if (walker.object().position() == from) state.SkipWithError("the opponent did not walk");
}
BENCHMARK(frame_during_an_opponents_walk);

// A whole match at 60 frames a second, the bot on the human's buttons, to its end (or ten
// minutes of game time); the rate is game time per second of work.
void whole_match(benchmark::State& state, const char* level) {
    constexpr double game_seconds = 600;
    double played = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HeadlessServices hs;
        new_player(hs);
        Runtime rt(hs.view(), game_scenes());
        std::string name = level;
        bool ok = name == "qa" || name == "lessons" ? rt.load(name) : rt.load(std::stoi(name));
        if (!ok) return state.SkipWithError("the level does not load");
        rt.random().reseed(uint64_t(state.iterations()) + 1);
        MatchBot bot(rt, MatchBot::Style::greedy);
        state.ResumeTiming();
        played += bot.play(game_seconds, 1.0 / 60).seconds;
        benchmark::DoNotOptimize(bot.presses());
    }
    state.counters["x_real_time"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(whole_match, qa, "qa")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_match, level_30, "30")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_match, lessons, "lessons")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky
