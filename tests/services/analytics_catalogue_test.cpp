// The whole analytics catalogue against the player actions that log it: each action logs exactly
// the events listed for it, in order, and every button of the menu logs only its own. An action
// of a part of the game not built yet is simply not listed; the events nobody logs yet are
// printed.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <set>

#include "content/scenes.h"
#include "daily/daily_panel.h"
#include "menu/button_buy.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

using Events = std::vector<std::string>;

Events catalogue() {
    Events c = {"step_1", "step_1_USA", "step_1_RUS"};
    for (int k = 2; k <= 9; ++k) c.push_back("step_" + std::to_string(k) + "_train");
    for (int n = 1; n <= 30; ++n) c.push_back("step_" + std::to_string(n + 9));
    for (int n = 1; n <= 30; ++n) c.push_back("Level_" + std::to_string(n));
    for (int k = 1; k <= 4; ++k) c.push_back("open_box_" + std::to_string(k));
    for (int k = 1; k <= 4; ++k) c.push_back("box_lvl" + std::to_string(k) + "_buy");
    for (int k = 1; k <= 3; ++k) c.push_back("boost_" + std::to_string(k) + "_buy");
    for (int n = 1; n <= 5; ++n) c.push_back("rating_" + std::to_string(n));
    for (const char* e : {"vk", "inst", "ADS_rewarded"}) c.push_back(e);
    return c;
}

// A fresh game for one action: the game's own scenes, or a scene of the daily panel alone.
struct Game {
    HeadlessServices hs;
    SceneRegistry daily_only;
    DailyPanel panel;
    std::unique_ptr<Runtime> rt;

    explicit Game(bool whole_game = false) {
        daily_only.add(0, "daily", [this](Scene& s, std::string&) {
            panel = build_daily_panel(s, nullptr);
            return true;
        });
        rt = std::make_unique<Runtime>(hs.view(), whole_game ? game_scenes() : daily_only);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(1.0 / 60);
    }
    void open_daily() {
        rt->load(0);
        frames(3);
    }
    // A menu in which every store, case and advert button can act.
    void open_menu() {
        hs.prefs.set_string("lunguage", "usa");
        hs.prefs.set_int("lessons", 1);
        hs.prefs.set_int("almaz", 1000);
        for (int k = 1; k <= 4; ++k) hs.prefs.set_int("box_lvl" + std::to_string(k), 1);
        hs.adverts.ready = true;
        rt->load(0);
        frames(2);
    }
};

// Every button of a scene: its path, method and argument (-1: none).
struct Binding {
    std::string path, method;
    int argument;
};
std::vector<Binding> bindings(Scene& s) {
    std::vector<Binding> out;
    s.for_each_object([&](Object& o) {
        if (auto* b = o.get<Button>())
            out.push_back({o.path(), b->method, b->has_argument ? b->argument : -1});
    });
    return out;
}

// Clicks the first button bound to `method` (and `argument`), shown or not: the panels a player
// opens on the way there are not what is tested here.
void click(Game& g, const std::string& method, int argument = -1) {
    for (const Binding& b : bindings(*g.rt->scene()))
        if (b.method == method && b.argument == argument) {
            g.rt->scene()->find_path(b.path)->get<Button>()->click();
            return;
        }
    ADD_FAILURE() << "no button bound to " << method << " " << argument;
}

struct Action {
    std::string name;
    std::function<void(Game&)> prepare;  // not recorded
    std::function<void(Game&)> run;      // recorded
    Events logs;
};

// The daily panel's scene objects: daily reward, adverts and the analytics start-up.
std::vector<Action> daily_actions() {
    auto nothing = [](Game&) {};
    auto opened = [](Game& g) { g.open_daily(); };
    auto claimed = [](Game& g) {
        g.open_daily();
        press(*g.panel.claim);
    };
    auto advert_up = [](Game& g) {
        g.open_daily();
        g.hs.adverts.ready = true;
        g.frames(1);
        press(*g.panel.ads->but);
    };
    return {
        {"open a scene with the daily panel", nothing, opened, {}},
        {"claim the first daily case", opened, [](Game& g) { press(*g.panel.claim); }, {}},
        {"accept reminders", claimed, [](Game& g) { press(*g.panel.confirm); }, {}},
        {"decline reminders", claimed, [](Game& g) { press(*g.panel.cancel); }, {}},
        {"press the advert button while an advert is ready",
         [](Game& g) {
             g.open_daily();
             g.hs.adverts.ready = true;
             g.frames(1);
         },
         [](Game& g) { press(*g.panel.ads->but); },
         {"ADS_rewarded"}},
        {"press the advert button while none is ready",
         opened,
         [](Game& g) { g.panel.ads->button_play_ads(); },
         {}},
        {"watch an advert to its end",
         advert_up,
         [](Game& g) {
             g.hs.adverts.complete();
             g.frames(1);
         },
         {}},
        {"close an advert early",
         advert_up,
         [](Game& g) {
             g.hs.adverts.close_early();
             g.frames(1);
         },
         {}},
    };
}

// The whole game: menu starts, the rating, store and case refusals, and match starts.
std::vector<Action> game_actions() {
    auto menu_up = [](Game& g) { g.open_menu(); };
    auto start_menu = [](Game& g) {
        g.rt->load(0);
        g.frames(2);
    };
    std::vector<Action> a = {
        {"start the menu while the tutorial is not won",
         [](Game& g) { g.hs.prefs.set_string("lunguage", "usa"); },
         start_menu,
         {"step_1"}},
        {"start the menu once the tutorial is won",
         [](Game& g) {
             g.hs.prefs.set_string("lunguage", "usa");
             g.hs.prefs.set_int("lessons", 1);
         },
         start_menu,
         {}},
        {"confirm the rating with no star chosen",
         menu_up,
         [](Game& g) { click(g, "but_confirm"); },
         {}},
        {"buy without diamonds",
         [](Game& g) {
             g.open_menu();
             g.hs.prefs.set_int("almaz", 0);
             g.frames(1);
         },
         [](Game& g) {
             for (const Binding& b : bindings(*g.rt->scene()))
                 if (b.method == "button_cost")
                     g.rt->scene()->find_path(b.path)->get<Button>()->click();
         },
         {}},
        {"open a case of a kind not owned",
         [](Game& g) {
             g.open_menu();
             g.hs.prefs.set_int("box_lvl2", 0);
             g.frames(1);
         },
         [](Game& g) { click(g, "button_case", 2); },
         {}},
    };
    for (int n = 1; n <= 5; ++n) {
        std::string stars = std::to_string(n);
        a.push_back({"confirm the rating with " + stars + " stars",
                     menu_up,
                     [stars](Game& g) {
                         click(g, "but_stars_" + stars);
                         click(g, "but_confirm");
                     },
                     {"rating_" + stars}});
    }
    // Match starts, the first on this device and a later one, for every level the game holds and
    // for the QA board (level 1's number).
    std::vector<std::pair<std::function<void(Game&)>, int>> matches;
    for (int n = 1; n <= 30; ++n)
        if (game_scenes().find(n)) matches.push_back({[n](Game& g) { g.rt->load(n); }, n});
    if (game_scenes().find("qa")) matches.push_back({[](Game& g) { g.rt->load("qa"); }, 1});
    for (auto& match : matches) {
        const auto& load = match.first;
        const int n = match.second;
        auto start = [load](Game& g) {
            load(g);
            g.frames(2);
        };
        std::string level = "Level_" + std::to_string(n);
        a.push_back({"first start of level " + std::to_string(n),
                     [](Game&) {},
                     start,
                     {"step_" + std::to_string(n + 9), level}});
        a.push_back({"later start of level " + std::to_string(n), start, start, {level}});
    }
    // Still to come: the tutorial's stages (step_k_train), once the tutorial scene plays them.
    return a;
}

// The menu's buy operation for each item type of a store button (1-4 the cases, 5-7 the boosts).
constexpr const char* store_operations[] = {"buy_case_1", "buy_case_2",  "buy_case_3",
                                            "buy_case_4", "buy_boost_1", "buy_boost_2",
                                            "buy_boost_3"};

// What each menu button logs, clicked once in a menu able to act on it; any other logs nothing.
std::map<std::pair<std::string, int>, Events> menu_button_events() {
    std::map<std::pair<std::string, int>, Events> m = {
        {{"but_eng", -1}, {"step_1_USA"}},      {{"but_rus", -1}, {"step_1_RUS"}},
        {{"buy_boost_1", -1}, {"boost_1_buy"}}, {{"buy_boost_2", -1}, {"boost_2_buy"}},
        {{"buy_boost_3", -1}, {"boost_3_buy"}}, {{"but_vk", -1}, {"vk"}},
        {{"but_inst", -1}, {"inst"}},           {{"button_play_ads", -1}, {"ADS_rewarded"}},
    };
    for (int k = 1; k <= 4; ++k) {
        m[{"buy_case_" + std::to_string(k), -1}] = {"box_lvl" + std::to_string(k) + "_buy"};
        m[{"button_case", k}] = {"open_box_" + std::to_string(k)};
    }
    return m;
}

TEST(AnalyticsCatalogue, EveryActionLogsExactlyItsEvents) {
    for (bool whole_game : {false, true})
        for (const Action& a : whole_game ? game_actions() : daily_actions()) {
            SCOPED_TRACE(a.name);
            Game g(whole_game);
            a.prepare(g);
            g.hs.analytics.events.clear();
            a.run(g);
            EXPECT_EQ(g.hs.analytics.events, a.logs);
        }
}

TEST(AnalyticsCatalogue, EveryMenuButtonLogsOnlyItsOwnEvents) {
    auto expected = menu_button_events();
    Game probe(true);
    probe.open_menu();
    std::vector<Binding> all = bindings(*probe.rt->scene());
    ASSERT_FALSE(all.empty()) << "the menu scene has no buttons";
    for (const Binding& b : all) {
        SCOPED_TRACE(b.path + " " + b.method);
        Game g(true);
        g.open_menu();
        g.hs.analytics.events.clear();
        g.rt->scene()->find_path(b.path)->get<Button>()->click();
        g.frames(1);
        auto it = expected.find({b.method, b.argument});
        Events events = it == expected.end() ? Events{} : it->second;
        // The store's buy buttons carry their item: they log what the menu's buy operation for
        // it logs.
        if (auto* buyer =
                dynamic_cast<button_buy*>(g.rt->scene()->find_path(b.path)->get<Button>()->target))
            events = expected.at({store_operations[buyer->type - 1], -1});
        EXPECT_EQ(g.hs.analytics.events, events);
    }
}

TEST(AnalyticsCatalogue, ActionsLogOnlyCatalogueEvents) {
    Events all = catalogue();
    std::set<std::string> names(all.begin(), all.end());
    EXPECT_EQ(names.size(), all.size()) << "a name twice in the catalogue";
    std::set<std::string> logged;
    auto note = [&](const Events& events) {
        for (const std::string& e : events) {
            EXPECT_TRUE(names.count(e)) << e << " is not in the catalogue";
            logged.insert(e);
        }
    };
    for (const Action& a : daily_actions()) note(a.logs);
    for (const Action& a : game_actions()) note(a.logs);
    for (auto& [button, events] : menu_button_events()) note(events);
    Events remaining;
    for (const std::string& e : all)
        if (!logged.count(e)) remaining.push_back(e);
    if (!remaining.empty()) {
        std::cout << "events of parts not built yet (" << remaining.size() << "):";
        for (const std::string& e : remaining) std::cout << ' ' << e;
        std::cout << '\n';
    }
}

}  // namespace
}  // namespace sky
