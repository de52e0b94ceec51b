// What the desktop window does with input before the game sees it: keyboard shortcuts, the
// house advert's card over the game, and links handed to the system's browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "content/scenes.h"
#include "match/main.h"
#include "match/stats.h"
#include "platform/desktop/browser.h"
#include "platform/gl/advert_layer.h"
#include "platform/gl/shortcuts.h"
#include "platform/headless/doubles.h"
#include "platform/posix/address.h"
#include "support/built_scene.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Every method a shortcut can reach, each remembering that it ran.
class pad final : public Behaviour<pad> {
public:
    std::vector<std::string> ran;
    void button_start() { ran.emplace_back("button_start"); }
    void button_continue() { ran.emplace_back("button_continue"); }
    void btn_pause() { ran.emplace_back("btn_pause"); }
    void button_buy() { ran.emplace_back("button_buy"); }
    void button_update() { ran.emplace_back("button_update"); }
    void tornado_but() { ran.emplace_back("tornado_but"); }
    void ice_but() { ran.emplace_back("ice_but"); }
    void money_but() { ran.emplace_back("money_but"); }

    // clang-format off
    static constexpr auto methods = reflect(
        SKY_METHOD(pad, button_start),
        SKY_METHOD(pad, button_continue),
        SKY_METHOD(pad, btn_pause),
        SKY_METHOD(pad, button_buy),
        SKY_METHOD(pad, button_update),
        SKY_METHOD(pad, tornado_but),
        SKY_METHOD(pad, ice_but),
        SKY_METHOD(pad, money_but));
    // clang-format on
};

struct Screen : ::testing::Test, BuiltScene {
    Scene& load(std::function<void(Scene&)> build) {
        return BuiltScene::load(std::move(build), {540, 960});
    }
};

// A rectangle of reference pixels, `size` wide and high, about a point from the top-left.
UiRect& square(Object& o, glm::vec2 centre, float size = 150) {
    auto& r = o.add<UiRect>();
    r.offset_min = centre - glm::vec2(size / 2);
    r.offset_max = centre + glm::vec2(size / 2);
    return r;
}

Object& bound(Scene& s, const char* name, pad& target, const char* method, glm::vec2 centre) {
    Object& o = s.create(name);
    square(o, centre);
    auto& b = o.add<Button>();
    b.target = &target;
    b.method = method;
    return o;
}

TEST_F(Screen, EachShortcutPressesItsOwnButtonOnlyWhereAClickWouldReachIt) {
    pad* p = nullptr;
    Object *buy = nullptr, *upgrade = nullptr, *start = nullptr, *cover = nullptr;
    load([&](Scene& s) {
        p = &s.create("pad").add<pad>();
        start = &bound(s, "start", *p, "button_start", {200, 1700});
        bound(s, "continue", *p, "button_continue", {500, 1700});
        bound(s, "pause", *p, "btn_pause", {900, 200});
        buy = &bound(s, "buy", *p, "button_buy", {800, 1700});
        upgrade = &bound(s, "upgrade", *p, "button_update", {800, 1500});
        bound(s, "tornado", *p, "tornado_but", {950, 600});
        bound(s, "ice", *p, "ice_but", {950, 800});
        bound(s, "coins", *p, "money_but", {950, 1000});
        cover = &s.create("window");  // a modal window over the start button, closed for now
        square(*cover, {200, 1700}, 400).blocks_pointer = true;
        cover->set_active(false);
    });
    struct Case {
        const char* key;
        const char* button;  // the object pressed
        const char* method;  // what ran
    };
    const Case keys[] = {
        {"Space", "start", "button_start"}, {"Enter", "continue", "button_continue"},
        {"Escape", "pause", "btn_pause"},   {"B", "buy", "button_buy"},
        {"1", "tornado", "tornado_but"},    {"2", "ice", "ice_but"},
        {"3", "coins", "money_but"},
    };
    for (const Case& c : keys) {
        p->ran.clear();
        Object* pressed = press_shortcut(*runtime, c.key);
        ASSERT_NE(pressed, nullptr) << c.key;
        EXPECT_EQ(pressed->name, c.button) << c.key;
        EXPECT_EQ(p->ran, std::vector<std::string>{c.method}) << c.key;
    }
    // B buys while it can, and upgrades where only that button shows.
    buy->set_active(false);
    EXPECT_EQ(press_shortcut(*runtime, "B"), upgrade);

    // Nothing a click could not reach: a button under a modal window, a disabled or hidden one;
    // and keys without a shortcut.
    p->ran.clear();
    auto covered_by_a_window = [&] { cover->set_active(true); };
    auto disabled = [&] { start->get<Button>()->interactable = false; };
    auto hidden = [&] {
        start->get<Button>()->interactable = true;
        start->set_active(false);
    };
    struct Blocked {
        const char* why;
        std::function<void()> make;
    };
    for (const Blocked& b : {Blocked{"covered by a modal window", covered_by_a_window},
                             Blocked{"disabled", disabled}, Blocked{"hidden", hidden}}) {
        b.make();
        EXPECT_EQ(press_shortcut(*runtime, "Space"), nullptr) << b.why;
    }
    for (const char* key : {"Q", "space", "", "F11", "Return"})
        EXPECT_EQ(press_shortcut(*runtime, key), nullptr) << key;
    EXPECT_TRUE(p->ran.empty());
}

TEST_F(Screen, AShortcutLooksPastAButtonCoveredByAnotherOne) {
    pad* p = nullptr;
    Object *under = nullptr, *over = nullptr;
    load([&](Scene& s) {
        p = &s.create("pad").add<pad>();
        under = &bound(s, "under", *p, "button_start", {300, 300});
        over = &bound(s, "over", *p, "money_but", {300, 300});
    });
    EXPECT_EQ(press_shortcut(*runtime, "Space"), nullptr);
    EXPECT_EQ(press_shortcut(*runtime, "3"), over);
    over->set_active(false);
    EXPECT_EQ(press_shortcut(*runtime, "Space"), under);
    EXPECT_EQ(p->ran, (std::vector<std::string>{"money_but", "button_start"}));
}

// On the real first level: Escape pauses, the roll key then finds its button under the pause
// window and does nothing, Escape again resumes through the window's own button, and the roll
// key throws the die.
TEST(Shortcuts, PauseAndRollOnLevelOne) {
    HeadlessServices services;
    services.prefs.set_int("health", 65);
    Runtime rt(services.view(), game_scenes());
    rt.screen_size = {540, 960};
    ASSERT_TRUE(rt.load("level_01"));
    rt.frame(0.02);
    stats& st = *rt.scene()->find_with_tag("MainCamera")->get<stats>();
    ASSERT_TRUE(st.pers->get<main>()->start_but->active_self());

    Object* pressed = press_shortcut(rt, "Escape");
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->path(), "/Canvas/pause");
    EXPECT_TRUE(st.pause_windows->active_self());
    EXPECT_EQ(press_shortcut(rt, "Space"), nullptr);
    rt.frame(0.02);
    EXPECT_FALSE(st.dice_change);

    pressed = press_shortcut(rt, "Escape");
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->path(), "/Canvas/pause_window/resume");
    EXPECT_FALSE(st.pause_windows->active_self());
    pressed = press_shortcut(rt, "Space");
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->path(), "/Canvas/start");
    EXPECT_TRUE(st.dice_change);
}

class game_button final : public Behaviour<game_button> {
public:
    int clicks = 0;
    void click() { ++clicks; }
    // clang-format off
    static constexpr auto methods = reflect(
        SKY_METHOD(game_button, click));
    // clang-format on
};

// The house advert's card over a game whose button fills the screen, with presses routed as
// the window routes them: to the card while it shows, else to the game.
TEST_F(Screen, TheAdvertCardCountsDownTakesEveryPressAndClosesOnlyWhenItPays) {
    game_button* game = nullptr;
    load([&](Scene& s) {
        Object& all = s.create("everywhere");
        auto& r = all.add<UiRect>();
        r.anchor_min = {0, 0};
        r.anchor_max = {1, 1};
        game = &all.add<game_button>();
        auto& b = all.add<Button>();
        b.target = game;
        b.method = "click";
    });
    const glm::vec2 screen = runtime->screen_size;
    HouseAdverts adverts(services.clock);
    int paid = 0;
    adverts.subscribe_completed([&] { ++paid; });
    auto tap = [&](glm::vec2 at) {
        if (!press_advert_layer(adverts, screen, at)) route_press(*runtime, at);
    };
    auto centre = [](const ScreenRect& r) { return (r.min + r.max) * 0.5f; };

    tap(screen * 0.5f);
    EXPECT_EQ(game->clicks, 1);  // no card: the game has it
    EXPECT_FALSE(advert_layer(adverts, false, screen));
    adverts.initialize();
    adverts.poll();
    adverts.show_rewarded();

    std::optional<ModalCard> card = advert_layer(adverts, false, screen);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title_text, "Open a case!");
    EXPECT_EQ(card->button_text, "Reward in 5 s");
    EXPECT_FALSE(card->button_enabled);
    std::optional<ModalCard> russian = advert_layer(adverts, true, screen);
    ASSERT_TRUE(russian);
    EXPECT_EQ(russian->title_text, "Откройте кейс!");
    EXPECT_EQ(russian->button_text, "Награда через 5 с");
    EXPECT_TRUE(card->panel.contains(centre(card->button)));
    const glm::vec2 button = centre(card->button), on_panel = centre(card->title),
                    outside = card->panel.max + glm::vec2(5);
    ASSERT_TRUE(card->shade.contains(outside) && !card->panel.contains(outside));

    for (glm::vec2 at : {button, on_panel, outside}) tap(at);
    services.clock.advance_ms(4200);
    card = advert_layer(adverts, false, screen);
    ASSERT_TRUE(card) << "a press closed the card during its countdown";
    EXPECT_EQ(card->button_text, "Reward in 1 s");
    tap(button);
    ASSERT_NE(adverts.card(), nullptr) << "the button took a press before the countdown ended";

    services.clock.advance_ms(800);
    card = advert_layer(adverts, false, screen);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->button_text, "Close");
    EXPECT_EQ(advert_layer(adverts, true, screen)->button_text, "Закрыть");
    EXPECT_TRUE(card->button_enabled);
    for (glm::vec2 at : {on_panel, outside}) tap(at);
    EXPECT_NE(adverts.card(), nullptr);  // only the button closes it
    EXPECT_EQ(game->clicks, 1);          // and nothing reached the game meanwhile

    tap(button);
    EXPECT_EQ(adverts.card(), nullptr);
    EXPECT_EQ(game->clicks, 1);  // the closing press was the card's
    adverts.poll();
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(advert_layer(adverts, false, screen));
    tap(button);
    EXPECT_EQ(game->clicks, 2);
}

TEST(Browser, OnlyWebAddressesWithAHostAndNoBlanksMayOpen) {
    struct Case {
        std::string url;
        bool openable;
    };
    const Case cases[] = {
        {"http://example.com", true},
        {"https://\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84/", true},
        // Bidi controls make the address read as another: U+202A, U+202E, U+2066, U+2067, U+2069.
        {"https://example.com/\xe2\x80\xaa", false},
        {"https://example.com/\xe2\x80\xaegpj.exe", false},
        {"https://\xe2\x81\xa6"
         "example.com",
         false},
        {"https://example.com/\xe2\x81\xa7x", false},
        {"https://example.com/\xe2\x81\xa9", false},
        {"https://example.com/path?q=1&r=2#part", true},
        {"HTTPS://Example.com/", true},
        {"https://vk.com/skyloop_game", true},
        {"https://x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>hi</b>", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"-flag", false},
        {"--new-window", false},
        {"https:example.com", false},
        {"http:/example.com", false},
        {"https://", false},
        {"http://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {"https://example.com/\tx", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\x1b[0m", false},
        {"", false},
        {"http", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(openable_address(c.url, why), c.openable) << c.url;
        EXPECT_EQ(why.empty(), c.openable) << c.url;
    }
}

// A refused address may be anything: its log line stays one line of plain text of bounded size.
TEST(Browser, ARefusedAddressIsLoggedEscapedAndCut) {
    EXPECT_EQ(refused_address_line("javascript:\x1b[2J\n\"\\\xc3\xa9\x7f", "why"),
              "browser: refused to open \"javascript:\\x1b[2J\\x0a\\x22\\x5c\\xc3\\xa9\\x7f\" "
              "(why)");

    MemoryLog log;
    SystemBrowser browser(log, "/nonexistent/skyloop-opener");
    const std::string hostile =
        "file:///\xe2\x80\xae\r\nWARNING fake line\x1b[0m" + std::string(100000, 'A');
    browser.open(hostile);
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& line = log.lines[0].text;
    for (char c : line) {
        auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b >= 0x20 && b < 0x7f) << "byte " << int(b) << " in " << line;
    }
    const std::string shown = "file:///\\xe2\\x80\\xae\\x0d\\x0aWARNING fake line\\x1b[0m";
    EXPECT_EQ(line, "browser: refused to open \"" + shown +
                        std::string(max_shown_address - shown.size(), 'A') +
                        "...\" (not an http or https address)");
}

// A stand-in for xdg-open that writes its argument count and arguments, one a line, to a file
// named after its process, then renames it into `calls/` so the test sees it whole.
struct FakeOpener {
    fs::path dir = fs::temp_directory_path() / ("skyloop-opener-" + std::to_string(getpid()));
    fs::path program = dir / "opener";

    FakeOpener() {
        fs::remove_all(dir);
        fs::create_directories(dir / "calls");
        std::ofstream(program) << "#!/bin/sh\n"
                                  "out='"
                               << dir.string()
                               << "'/calls\n"
                                  "printf '%s\\n' \"$#\" \"$@\" > \"$out/.$$\"\n"
                                  "mv \"$out/.$$\" \"$out/$$\"\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    ~FakeOpener() { fs::remove_all(dir); }

    // Each call's lines once `count` calls were recorded, or what was there after ten seconds.
    std::vector<std::vector<std::string>> calls(size_t count) const {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < 1000; ++i) {
            out.clear();
            for (const auto& f : fs::directory_iterator(dir / "calls")) {
                if (f.path().filename().string()[0] == '.') continue;
                std::ifstream in(f.path());
                std::vector<std::string> lines;
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                out.push_back(lines);
            }
            if (out.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return out;
    }
};

TEST(Browser, TheAddressReachesTheOpenerAsItsOneArgumentWithNoShellBetween) {
    FakeOpener opener;
    MemoryLog log;
    SystemBrowser browser(log, opener.program.string());
    // Quotes, substitutions and separators a shell would act on; no blanks, so it is openable.
    const std::string pwned = (opener.dir / "pwned").string();
    const std::string url = "https://example.com/a?b=1&c=$(touch${IFS}" + pwned +
                            ")&d=`touch${IFS}" + pwned + "`;e|f>g*'h'\"i\"";
    std::string why;
    ASSERT_TRUE(openable_address(url, why)) << why;
    for (const char* refused : {"file:///etc/passwd", "-flag", "javascript:alert(1)"})
        browser.open(refused);
    EXPECT_EQ(log.lines.size(), 3u);
    browser.open(url);
    auto calls = opener.calls(1);
    ASSERT_EQ(calls.size(), 1u) << "the refused addresses must not start the opener";
    EXPECT_EQ(calls[0], (std::vector<std::string>{"1", url}));
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_EQ(log.lines.size(), 3u);
    for (const auto& line : log.lines) EXPECT_NE(line.text.find("refused"), std::string::npos);
}

TEST(Browser, AMissingOpenerIsLoggedAndTheGameGoesOn) {
    MemoryLog log;
    SystemBrowser browser(log, "/nonexistent/skyloop-opener");
    browser.open("https://example.com");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("cannot start"), std::string::npos) << log.lines[0].text;
}

}  // namespace
}  // namespace sky
