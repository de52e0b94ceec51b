// Frame time of the renderer at 1280x720 through headless EGL (llvmpipe when Mesa has no GPU;
// LP_NUM_THREADS=2 for the two-core figure): a board-sized scene of 40 tiles of boxes, four
// pawns and about 200 glyphs of UI and floating text; and the game's own menu and level 1,
// each iteration a frame of the game and its picture. Each iteration waits for the frame to
// finish. The match cases play level 1 at a phone's 1080x1920 and a desktop's 1920x1080 through
// a fight, the tornado and a walk, beside an empty frame of the same size (and a fight with
// the world anti-aliased); they count p95_ms and p99_ms of their frames besides the mean.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "content/scenes.h"
#include "match/board.h"
#include "match/main.h"
#include "match/stats.h"
#include "platform/desktop/headless_gl.h"
#include "platform/gl/offscreen.h"
#include "platform/headless/doubles.h"
#include "platform/ui/widgets.h"
#include "tools/bot.h"

namespace sky {
namespace {

void build_board(Scene& s) {
    Object& cam = s.create("camera");
    cam.tag = "MainCamera";
    cam.add<Camera>();
    cam.set_position({0, 14, -14});
    cam.look_at({0, 0, 0});
    auto mesh = [&](const char* kind, Object* parent, glm::vec3 at, glm::vec3 scale, glm::vec3 c,
                    const char* tex) -> Object& {
        Object& o = s.create(kind, parent);
        auto& r = o.add<MeshRenderer>();
        r.mesh = kind;
        r.color = c;
        r.texture.name = tex;
        o.local_position = at;
        o.local_scale = scale;
        return o;
    };
    const char* owners[] = {"red_stripes", "blue_dots", "green_checks", "yellow_plain", "neutral"};
    for (int i = 0; i < 40; ++i) {
        // Round a loop of 40 tiles: a slab, a rim and a marker on each.
        float a = 6.2831853f * float(i) / 40;
        Object& tile = mesh("box", nullptr, {std::cos(a) * 9, 0, std::sin(a) * 9},
                            {1.3f, 0.25f, 1.3f}, glm::vec3(1.0f), owners[i % 5]);
        mesh("box", &tile, {0, -0.6f, 0}, {1.1f, 0.5f, 1.1f}, {0.5f, 0.45f, 0.4f}, "");
        mesh("cylinder", &tile, {0, 1.2f, 0}, {0.3f, 1.0f, 0.3f}, {0.9f, 0.9f, 0.9f}, "");
    }
    for (int p = 0; p < 4; ++p) {
        Object& pawn = mesh("capsule", nullptr, {-3.0f + 2 * p, 0.8f, 0}, {1, 1.4f, 1},
                            {0.8f, 0.3f, 0.2f}, "");
        mesh("sphere", &pawn, {0, 0.6f, 0}, glm::vec3(0.5f), {1, 0.85f, 0.7f}, "");
        Object& number = s.create("number", &pawn);
        number.add<Text3D>().text = "-12";
        number.local_position = {0, 1.4f, 0};
    }
    auto ui = [&](const char* text, glm::vec2 amin, glm::vec2 omin, glm::vec2 omax) {
        Object& o = s.create("ui");
        auto& r = o.add<UiRect>();
        r.anchor_min = r.anchor_max = amin;
        r.offset_min = omin;
        r.offset_max = omax;
        r.color = {0, 0, 0, 0.4f};
        auto& t = o.add<Text>();
        t.set_text(text);
        t.font_size = 48;
    };
    for (int i = 0; i < 4; ++i)
        ui("Игрок: 1500 <color=#ffd700ff>монет</color>, HP 100", {0, 0}, {20, 20.0f + 90 * i},
           {900, 100.0f + 90 * i});
    ui("Ход игрока — бросьте кубик", {0.5f, 1}, {-500, -200}, {500, -100});
}

// Mesa's software rasteriser even where there is a GPU, so figures compare across machines;
// none (and the benchmark skipped) without headless EGL.
std::unique_ptr<HeadlessGl> open_gl(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    auto gl = std::make_unique<HeadlessGl>();
    if (gl->ok()) return gl;
    state.SkipWithError(gl->error().c_str());
    return nullptr;
}

void BM_RenderBoard(benchmark::State& state) {
    auto gl = open_gl(state);
    if (!gl) return;
    HeadlessServices services;
    SceneRegistry registry;
    registry.add(0, "board", [](Scene& s, std::string&) {
        build_board(s);
        return true;
    });
    Runtime rt(services.view(), registry);
    rt.load(0);
    rt.screen_size = {1280, 720};
    Renderer renderer(services.log);
    OffscreenTarget target(1280, 720);
    target.bind();
    for (auto _ : state) {
        renderer.render(rt.scene(), {1280, 720, nullptr});
        glFinish();
    }
    state.counters["draw_calls"] = renderer.draw_calls();
}
BENCHMARK(BM_RenderBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scene of the game as a player has it: the profile the menu writes for the first skin.
void BM_RenderGameScene(benchmark::State& state, const char* scene) {
    auto gl = open_gl(state);
    if (!gl) return;
    HeadlessServices services;
    services.prefs.set_string("lunguage", "usa");
    for (auto [key, value] : {std::pair{"health", 65}, {"damage", 17}, {"defense", 5}})
        services.prefs.set_int(key, value);
    Runtime rt(services.view(), game_scenes());
    rt.screen_size = {1280, 720};
    rt.load(scene);
    Renderer renderer(services.log);
    OffscreenTarget target(1280, 720);
    target.bind();
    for (int i = 0; i < 120; ++i) rt.frame(1.0 / 60);  // past the clouds and the first moves
    for (auto _ : state) {
        rt.frame(1.0 / 60);
        renderer.render(rt.scene(), {1280, 720, nullptr, 1.0f / 60, rt.scene_loads()});
        glFinish();
    }
    state.counters["draw_calls"] = renderer.draw_calls();
}
BENCHMARK_CAPTURE(BM_RenderGameScene, menu, "menu")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderGameScene, level_01, "level_01")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a match case plays before and while its frames are measured.
enum class Moment { empty, fight, tornado, walk };

stats& match_of(Runtime& rt) { return *rt.scene()->find_with_tag("MainCamera")->get<stats>(); }

// Level 1 played by a bot up to the moment: a pawn striking another, the tornado just called,
// or the human's die just rolled.
bool reach(Runtime& rt, MatchBot& bot, Moment moment) {
    auto attacks = [&] {
        int n = 0;
        for (Object* pawn : match_of(rt).all_players)
            n += pawn_animator(*pawn)->trigger_count("attack");
        return n;
    };
    main& human = *match_of(rt).pers->get<main>();
    for (int i = 0; i < 60 * 600; ++i) {
        if (moment == Moment::fight && attacks() > 0) return true;
        if (moment != Moment::fight && human.start_but->active_self()) {
            Object* b = rt.scene()->find_path(moment == Moment::tornado ? "/Canvas/tornado"
                                                                        : "/Canvas/start");
            return b && press(*b);
        }
        moment == Moment::fight ? bot.frame(0.02) : rt.frame(0.02);
    }
    return false;
}

void BM_RenderMatch(benchmark::State& state, Moment moment, int width, int height,
                    bool antialias = false) {
    auto gl = open_gl(state);
    if (!gl) return;
    HeadlessServices services;
    services.prefs.set_string("lunguage", "usa");
    for (auto [key, value] :
         {std::pair{"health", 65}, {"damage", 17}, {"defense", 5}, {"lessons", 1}, {"tornado", 1}})
        services.prefs.set_int(key, value);
    SceneRegistry scenes = game_scenes();
    scenes.add(900, "empty", [](Scene&, std::string&) { return true; });
    Runtime rt(services.view(), scenes);
    rt.screen_size = {float(width), float(height)};
    std::optional<MatchBot> bot;
    if (moment == Moment::empty) {
        rt.load("empty");
    } else {
        rt.load("level_01");
        rt.random().reseed(11);
        bot.emplace(rt, MatchBot::Style::greedy, MatchBot::Sink{}, false);
        if (!reach(rt, *bot, moment)) return state.SkipWithError("the moment never came");
    }
    rt.screen_size = {float(width), float(height)};
    Renderer renderer(services.log);
    OffscreenTarget target(width, height);
    target.bind();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bot ? bot->frame(1.0 / 60) : rt.frame(1.0 / 60);
        Renderer::Frame frame{width, height, nullptr, 1.0f / 60, rt.scene_loads()};
        frame.antialias = antialias;
        renderer.render(rt.scene(), frame);
        glFinish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["p95_ms"] = at(0.95);
    state.counters["p99_ms"] = at(0.99);
    state.counters["draw_calls"] = renderer.draw_calls();
}

#define MATCH_CASE(name, ...)                            \
    BENCHMARK_CAPTURE(BM_RenderMatch, name, __VA_ARGS__) \
        ->Unit(benchmark::kMillisecond)                  \
        ->UseRealTime()                                  \
        ->Iterations(180)
MATCH_CASE(empty_1080x1920, Moment::empty, 1080, 1920);
MATCH_CASE(fight_1080x1920, Moment::fight, 1080, 1920);
MATCH_CASE(tornado_1080x1920, Moment::tornado, 1080, 1920);
MATCH_CASE(walk_1080x1920, Moment::walk, 1080, 1920);
MATCH_CASE(empty_1920x1080, Moment::empty, 1920, 1080);
MATCH_CASE(fight_1920x1080, Moment::fight, 1920, 1080);
MATCH_CASE(tornado_1920x1080, Moment::tornado, 1920, 1080);
MATCH_CASE(walk_1920x1080, Moment::walk, 1920, 1080);
// What anti-aliasing (the world multisampled) costs where the rasteriser is software.
MATCH_CASE(fight_1080x1920_antialiased, Moment::fight, 1080, 1920, true);
MATCH_CASE(fight_1920x1080_antialiased, Moment::fight, 1920, 1080, true);

}  // namespace
}  // namespace sky
