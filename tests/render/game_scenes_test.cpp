// The game's own scenes on a phone's screen, each driven to a moment through its buttons with a
// seeded generator, and compared with a stored picture (golden.h).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/scenes.h"
#include "golden.h"
#include "match/board.h"
#include "match/main.h"
#include "match/stats.h"
#include "menu/menu.h"
#include "menu/open_case.h"
#include "platform/desktop/headless_gl.h"
#include "platform/gl/offscreen.h"
#include "platform/headless/doubles.h"
#include "tools/bot.h"

namespace sky {
namespace {

constexpr int width = 540, height = 960;

// A runtime of the real scenes on headless services, stepped like the game's loop.
struct Game {
    HeadlessServices services;
    Runtime rt{services.view(), game_scenes()};

    Game() {
        rt.screen_size = {width, height};
        // A player who has chosen English, won the tutorial and opened the level list, which
        // saves the statistics a match reads: the menu asks nothing.
        EXPECT_TRUE(rt.load(0));
        frames(1);
        press("/ui/main_menu/play");
        services.prefs.set_string("lunguage", "usa");
        services.prefs.set_int("lessons", 1);
        services.analytics.events.clear();
    }
    void load(std::string_view scene, uint64_t seed) {
        ASSERT_TRUE(rt.load(scene));
        rt.random().reseed(seed);
    }
    void frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }
    bool until(const std::function<bool()>& done, int max_frames = 60 * 600) {
        for (int i = 0; i < max_frames && !done(); ++i) rt.frame(0.02);
        return done();
    }
    Object& at(std::string_view path) {
        Object* o = rt.scene()->find_path(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o ? *o : rt.scene()->create("missing");
    }
    void press(std::string_view path) { EXPECT_TRUE(sky::press(at(path))) << path; }
    bool shown(std::string_view path) { return at(path).active_in_hierarchy(); }
    stats& match() { return *rt.scene()->find_with_tag("MainCamera")->get<stats>(); }
    main& human() { return *match().pers->get<main>(); }
};

void menu_screen(Game& g) {
    g.load("menu", 1);
    g.frames(3);
    EXPECT_TRUE(g.shown("/ui/main_menu/play"));
    EXPECT_FALSE(g.shown("/ui/windows_language"));
}

void inventory(Game& g) {
    g.load("menu", 1);
    g.frames(2);
    g.press("/ui/main_menu/inventory");
    g.frames(2);
    EXPECT_TRUE(g.shown("/ui/inventory/skin_browser/choose") ||
                g.shown("/ui/inventory/skin_browser/chosen"));
    EXPECT_FALSE(g.shown("/ui/main_menu"));
}

// The menu with `diamonds`, its store opened from the main menu.
void open_store(Game& g, int diamonds, int frames) {
    g.services.prefs.set_int("almaz", diamonds);
    g.load("menu", 3);
    g.frames(2);
    g.press("/ui/main_menu/store");
    g.frames(frames);
}

// The store with 15 diamonds: what they pay for looks ready, the dearer rows spent.
void store(Game& g) {
    open_store(g, 15, 2);
    EXPECT_TRUE(g.shown("/ui/store/boost_3/buy"));
}

// A wooden case bought with diamonds in the store, opened there, and its first card dealt.
void case_card(Game& g) {
    open_store(g, 10, 1);
    g.press("/ui/store/case_1/buy");
    g.frames(1);
    g.press("/ui/store/case_1/open");
    g.frames(2);
    g.press("/ui/panel_case/card_button");
    g.frames(2);
    const open_case& oc = *g.at("/ui/panel_case").get<open_case>();
    ASSERT_NE(oc.card_now, nullptr);
    EXPECT_TRUE(oc.card_now->active_in_hierarchy());
    EXPECT_EQ(oc.give_cards, 1);
}

void level_start(Game& g) {
    g.load("level_01", 5);
    ASSERT_TRUE(g.until([&] { return g.human().start_but->active_self(); }));
    g.frames(1);
    EXPECT_EQ(g.match().who_go, g.match().id_pers);
}

// A board of each theme as its match starts: its ground, its sky and its props.
void board_start(Game& g, std::string_view level) {
    g.load(level, 5);
    ASSERT_TRUE(g.until([&] { return g.human().start_but->active_self(); }));
    g.frames(1);
}

// A bot plays the human's side until a pawn strikes another; a few frames later the numbers
// float over the one that was hit.
void fight(Game& g) {
    g.load("level_01", 11);
    MatchBot bot(g.rt, MatchBot::Style::greedy, {}, false);
    auto attacks = [&] {
        int n = 0;
        for (Object* pawn : g.match().all_players)
            n += pawn_animator(*pawn)->trigger_count("attack");
        return n;
    };
    for (int i = 0; i < 60 * 600 && attacks() == 0; ++i) bot.frame(0.02);
    ASSERT_GT(attacks(), 0) << "no fight in ten minutes";
    g.frames(15);
    int numbers = 0;
    for (Object* pawn : g.match().all_players)
        numbers += pawn->child(pawn_part::numbers)->child_count();
    EXPECT_GT(numbers, 0);
}

// A bot wins level 1; the panel shows its stars and the case it brings.
void win(Game& g) {
    g.load("level_01", 2);
    MatchBot bot(g.rt, MatchBot::Style::greedy, {}, false);
    MatchBot::Outcome end = bot.play(60 * 30, 0.02);
    ASSERT_TRUE(end.won) << "lost or unfinished after " << end.seconds << " s";
    g.frames(2);
    EXPECT_TRUE(g.match().win_panel->active_self());
    EXPECT_GT(end.stars, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.match().win_stars[size_t(i)]->active_self(), i < end.stars) << i;
}

void lessons(Game& g) {
    g.services.prefs.set_int("lessons", 0);
    g.load("lessons", 1);
    g.frames(3);
    main& m = g.human();
    EXPECT_EQ(m.hod_lessons, 0);
    EXPECT_TRUE(m.windows_lessons->active_self());
    EXPECT_TRUE(m.lessons_text[0]->active_self());
}

// The tutorial won: it pays on every win, so its panel leads only home.
void lessons_win(Game& g) {
    g.services.prefs.set_int("lessons", 0);
    g.load("lessons", 1);
    g.frames(3);
    for (size_t p = 1; p < 4; ++p) g.match().players_hp[p] = 0;
    g.frames(2);
    EXPECT_TRUE(g.shown("/Canvas/win_panel/home"));
}

// The ice strike waits for its tile: the prompt, the pulsing targets, the cursor and the
// waiting roll button.
void ice_wait(Game& g) {
    g.services.prefs.set_int("ice", 1);
    g.load("level_01", 5);
    ASSERT_TRUE(g.until([&] { return g.human().start_but->active_self(); }));
    g.press("/Canvas/ice");
    g.frames(10);
    EXPECT_TRUE(g.shown("/Canvas/ice_prompt"));
    EXPECT_TRUE(g.shown("/Canvas/start/waiting"));
}

void tornado_wait(Game& g) {
    g.services.prefs.set_int("tornado", 1);
    g.load("level_01", 5);
    ASSERT_TRUE(g.until([&] { return g.human().start_but->active_self(); }));
    g.press("/Canvas/tornado");
    g.frames(30);
    EXPECT_TRUE(g.shown("/Canvas/tornado_hint"));
}

// The reminder question after a first claim, with the advert button ready under it.
void reminder_question(Game& g) {
    g.load("menu", 1);
    g.frames(2);
    g.at("/ui/main_menu/daily_and_services/daily/deily_UI").set_active(true);
    g.at("/ui/main_menu/daily_and_services/ads/ads_button").set_active(true);
    g.at("/ui/panel_notif").set_active(true);
    g.frames(1);
}

struct Screen {
    const char* golden;
    void (*drive)(Game&);
    int w = width, h = height;
    friend void PrintTo(const Screen& s, std::ostream* out) { *out << s.golden; }
};

const Screen screens[] = {
    {"scene_menu", menu_screen},
    {"scene_inventory", inventory},
    {"scene_store", store},
    {"scene_case_card", case_card},
    {"scene_level_start", level_start},
    {"scene_fight", fight},
    {"scene_win", win},
    {"scene_lessons", lessons},
    {"scene_lessons_win", lessons_win},
    {"scene_lessons_win_wide", lessons_win, 960, 540},
    {"scene_ice_wait", ice_wait},
    {"scene_tornado_wait", tornado_wait},
    {"scene_reminder_question", reminder_question},
    {"scene_reminder_question_tall", reminder_question, 1080, 2340},
    {"theme_desert", [](Game& g) { board_start(g, "level_06"); }},
    {"theme_ocean", [](Game& g) { board_start(g, "level_11"); }},
    {"theme_snow", [](Game& g) { board_start(g, "level_16"); }},
    {"theme_night", [](Game& g) { board_start(g, "level_21"); }},
    {"theme_lava", [](Game& g) { board_start(g, "level_26"); }},
    {"theme_lava_wide", [](Game& g) { board_start(g, "level_26"); }, 960, 540},
};

struct GameScreen : ::testing::TestWithParam<Screen> {
    static inline std::unique_ptr<HeadlessGl> gl;

    static void SetUpTestSuite() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        gl = std::make_unique<HeadlessGl>();
    }
    static void TearDownTestSuite() { gl.reset(); }
};

TEST_P(GameScreen, LooksAsStored) {
    ASSERT_TRUE(gl->ok()) << "headless EGL did not start: " << gl->error();
    Game g;
    g.rt.screen_size = {GetParam().w, GetParam().h};
    GetParam().drive(g);
    if (HasFatalFailure()) return;
    // A renderer of its own: poses and caches never carry over from another test's scene.
    Renderer renderer(g.services.log);
    expect_like_golden(render_scene(renderer, g.rt, GetParam().w, GetParam().h), GetParam().golden);
}

INSTANTIATE_TEST_SUITE_P(Phone, GameScreen, ::testing::ValuesIn(screens),
                         [](const auto& info) { return std::string(info.param.golden); });

}  // namespace
}  // namespace sky
