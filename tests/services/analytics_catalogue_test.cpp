// The whole analytics catalogue against the player actions that log it: each action logs exactly
// the events listed for it, in order, and no event comes from anywhere else. An action of a part
// of the game not built yet is simply not listed; the events nobody logs yet are printed.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <set>

#include "daily/daily_panel.h"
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

// A fresh game for one action.
struct Game {
    HeadlessServices hs;
    SceneRegistry registry;
    DailyPanel panel;
    std::unique_ptr<Runtime> rt;

    Game() {
        registry.add(0, "daily", [this](Scene& s) {
            panel = build_daily_panel(s, nullptr);
            return std::string();
        });
        rt = std::make_unique<Runtime>(hs.view(), registry);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(1.0 / 60);
    }
    void open_daily() {
        rt->load(0);
        frames(3);
    }
};

struct Action {
    const char* name;
    std::function<void(Game&)> prepare;  // not recorded
    std::function<void(Game&)> run;      // recorded
    Events logs;
};

std::vector<Action> actions() {
    auto nothing = [](Game&) {};
    auto opened = [](Game& g) { g.open_daily(); };
    auto advert_up = [](Game& g) {
        g.open_daily();
        g.hs.adverts.ready = true;
        g.frames(1);
        g.rt->press(*g.panel.ads->but);
    };
    return {
        // Daily reward, adverts and the analytics start-up (the daily panel's scene objects).
        {"open a scene with the daily panel", nothing, opened, {}},
        {"claim the first daily case", opened, [](Game& g) { g.rt->press(*g.panel.claim); }, {}},
        {"accept reminders",
         [](Game& g) {
             g.open_daily();
             g.rt->press(*g.panel.claim);
         },
         [](Game& g) { g.rt->press(*g.panel.confirm); },
         {}},
        {"decline reminders",
         [](Game& g) {
             g.open_daily();
             g.rt->press(*g.panel.claim);
         },
         [](Game& g) { g.rt->press(*g.panel.cancel); },
         {}},
        {"press the advert button while an advert is ready",
         [](Game& g) {
             g.open_daily();
             g.hs.adverts.ready = true;
             g.frames(1);
         },
         [](Game& g) { g.rt->press(*g.panel.ads->but); },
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
        // Still to come, with their events: the menu shell (step_1, step_1_USA, step_1_RUS,
        // rating_n, vk, inst), the store and cases (open_box_k, box_lvlk_buy, boost_k_buy), the
        // match start (step_(n + 9), Level_n) and the tutorial stages (step_k_train).
    };
}

TEST(AnalyticsCatalogue, EveryActionLogsExactlyItsEvents) {
    for (const Action& a : actions()) {
        SCOPED_TRACE(a.name);
        Game g;
        a.prepare(g);
        g.hs.analytics.events.clear();
        a.run(g);
        EXPECT_EQ(g.hs.analytics.events, a.logs);
    }
}

TEST(AnalyticsCatalogue, ActionsLogOnlyCatalogueEventsAndEachEventHasOneAction) {
    Events all = catalogue();
    std::set<std::string> names(all.begin(), all.end());
    EXPECT_EQ(names.size(), all.size()) << "a name twice in the catalogue";
    std::map<std::string, std::string> logged_by;
    for (const Action& a : actions())
        for (const std::string& e : a.logs) {
            EXPECT_TRUE(names.count(e)) << e << " is not in the catalogue";
            auto [it, fresh] = logged_by.emplace(e, a.name);
            EXPECT_TRUE(fresh || it->second == a.name)
                << e << " listed for \"" << it->second << "\" and \"" << a.name << "\"";
        }
    Events remaining;
    for (const std::string& e : all)
        if (!logged_by.count(e)) remaining.push_back(e);
    if (!remaining.empty()) {
        std::cout << "events of parts not built yet (" << remaining.size() << "):";
        for (const std::string& e : remaining) std::cout << ' ' << e;
        std::cout << '\n';
    }
}

}  // namespace
}  // namespace sky
