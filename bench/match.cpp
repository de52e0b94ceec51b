// The match's cost: one frame with its fixed step on the biggest board while an opponent walks,
// and whole headless matches played by the bot, as multiples of real time (x_real_time: game
// seconds per second of work), with the allocations a frame makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "content/scenes.h"
#include "match/AI.h"
#include "match/main.h"
#include "match/stats.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "tools/bot.h"

// Every allocation of the program is counted, so that a bench can say how many a frame makes.
namespace {
std::atomic<int64_t> allocations{0};
}  // namespace

// g++ takes the free of the sized delete, seen inlined beside the library's own allocations, for
// a mismatch; every allocation here goes through this new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace sky {
namespace {

void new_player(HeadlessServices& hs) {
    hs.prefs.set_int("health", 65);
    hs.prefs.set_int("damage", 17);
    hs.prefs.set_int("defense", 5);
}

// Level 30 (40 tiles): an opponent walks without end, crossing lap after lap, so every frame
// measured is a frame of a walk, with the camera leaning towards it or, as the player may ask,
// keeping still.
void opponents_walk(benchmark::State& state, bool camera_still) {
    HeadlessServices hs;
    new_player(hs);
    if (camera_still) hs.prefs.set_int("camera_still", 1);
    Runtime rt(hs.view(), game_scenes());
    if (!rt.load(30)) return state.SkipWithError("level 30 does not load");
    rt.frame_us(20000);
    stats& st = *rt.scene()->find_with_tag("MainCamera")->get<stats>();
    AI& walker = *st.all_players[1]->get<AI>();
    walker.krug = walker.krug_moment + 1000000;
    walker.have_step = false;
    st.who_go = 1;
    glm::vec3 from = walker.object().position();
    const int64_t before = allocations.load();
    for (auto _ : state) rt.frame_us(20000);  // one frame, one fixed step
    state.counters["allocations_per_frame"] =
        double(allocations.load() - before) / double(state.iterations());
    if (walker.object().position() == from) state.SkipWithError("the opponent did not walk");
}
void frame_during_an_opponents_walk(benchmark::State& state) { opponents_walk(state, false); }
BENCHMARK(frame_during_an_opponents_walk);
void frame_during_an_opponents_walk_camera_still(benchmark::State& state) {
    opponents_walk(state, true);
}
BENCHMARK(frame_during_an_opponents_walk_camera_still);

// Level 30 with the start button shown and nobody pressing it: every frame is a HUD and board
// frame in which nothing is spawned.
void frame_while_the_human_waits(benchmark::State& state) {
    HeadlessServices hs;
    new_player(hs);
    Runtime rt(hs.view(), game_scenes());
    if (!rt.load(30)) return state.SkipWithError("level 30 does not load");
    stats& st = *rt.scene()->find_with_tag("MainCamera")->get<stats>();
    main& human = *st.pers->get<main>();
    for (int i = 0; i < 600 && !(human.start_but && human.start_but->active_self()); ++i)
        rt.frame_us(16667);
    if (!human.start_but || !human.start_but->active_self())
        return state.SkipWithError("the start button never showed");
    for (int i = 0; i < 300; ++i) rt.frame_us(16667);  // sounds and numbers of the start gone
    const int64_t before = allocations.load();
    for (auto _ : state) rt.frame_us(16667);
    state.counters["allocations_per_frame"] =
        double(allocations.load() - before) / double(state.iterations());
}
BENCHMARK(frame_while_the_human_waits);

// A headless match on `level` from a new profile, seeded, with the bot on the human's buttons.
// Without `autosave` the runtime has no save slot, as the balance run's careers, which never
// resume a match; with it the match keeps its save at every turn hand-over, as in the window.
struct Played {
    HeadlessServices hs;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<MatchBot> bot;

    Played(const std::string& level, uint64_t seed, bool autosave = false) {
        new_player(hs);
        Services services = hs.view();
        if (!autosave) services.save = nullptr;
        rt = std::make_unique<Runtime>(services, game_scenes());
        bool numbered = level != "qa" && level != "lessons";
        if (!(numbered ? rt->load(std::stoi(level)) : rt->load(level))) return;
        rt->random().reseed(seed);
        bot = std::make_unique<MatchBot>(*rt, MatchBot::Style::greedy);
    }
};

// This thread's processor time: a machine shared with other work leaves it as it is.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Plays the match to its end (or ten minutes of game time) at 60 frames a second; returns the
// game seconds played and adds the processor seconds it took to `work`.
double play_match(Played& p, double& work, int64_t* allocated = nullptr) {
    constexpr double game_seconds = 600;
    const int64_t allocations_before = allocations.load();
    const double begin = cpu_seconds();
    const double played = p.bot->play(game_seconds, 1.0 / 60).seconds;
    work += cpu_seconds() - begin;
    if (allocated) *allocated += allocations.load() - allocations_before;
    benchmark::DoNotOptimize(p.bot->presses());
    return played;
}

// Whole matches; x_real_time is game time per second of work (the loading left out).
void whole_match(benchmark::State& state, const char* level, bool autosave = false) {
    double played = 0, work = 0;
    int64_t allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Played p(level, uint64_t(state.iterations()) + 1, autosave);
        if (!p.bot) return state.SkipWithError("the level does not load");
        state.ResumeTiming();
        played += play_match(p, work, &allocated);
    }
    state.counters["x_real_time"] = played / work;
    state.counters["game_s"] = played / double(state.iterations());
    // At 60 frames a second; the bot's own work included.
    state.counters["allocations_per_frame"] = double(allocated) / (played * 60);
}
BENCHMARK_CAPTURE(whole_match, qa, "qa")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_match, level_30, "30")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_match, lessons, "lessons")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_match, level_30_autosave, "30", true)->Unit(benchmark::kMillisecond);

// The real-time multiple of each board and of all three together, as plain numbers: one match
// of each per iteration, the same seeds in every run.
void real_time_multiple(benchmark::State& state) {
    const char* levels[] = {"qa", "30", "lessons"};
    const char* names[] = {"x_qa", "x_level_30", "x_lessons"};
    double played[3] = {}, work[3] = {};
    uint64_t seed = 0;
    for (auto _ : state) {
        ++seed;
        for (int k = 0; k < 3; ++k) {
            Played p(levels[k], seed);
            if (!p.bot) return state.SkipWithError("a level does not load");
            played[k] += play_match(p, work[k]);
        }
    }
    for (int k = 0; k < 3; ++k) state.counters[names[k]] = played[k] / work[k];
    state.counters["x_real_time"] =
        (played[0] + played[1] + played[2]) / (work[0] + work[1] + work[2]);
}
BENCHMARK(real_time_multiple)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky
