// The game's labels follow a change of language in the next frame, on every label shown and on
// those shown later, however the language was written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/card_counter.h"
#include "content/scenes.h"
#include "menu/menu.h"
#include "menu/open_case.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "scene_utils/lung.h"

namespace sky {
namespace {

struct Labels {
    HeadlessServices services;
    Runtime rt{services.view(), game_scenes()};

    explicit Labels(const char* scene) {
        services.prefs.set_string("lunguage", "usa");
        services.prefs.set_int("lessons", 1);
        EXPECT_TRUE(rt.load(scene));
        rt.frame(0.02);
    }
    // The labels shown whose text is not the one for `language`, one line each.
    std::string wrong(const char* language) {
        std::string out;
        int shown = 0;
        rt.scene()->for_each_object([&](Object& o) {
            const lung* l = o.get<lung>();
            if (!l || !o.active_in_hierarchy()) return;
            ++shown;
            const std::string& want = std::string(language) == "rus" ? l->rus : l->eng;
            const Text* t = o.get<Text>();
            const Text3D* t3 = o.get<Text3D>();
            const std::string& text = t ? t->text() : t3 ? t3->text : want;
            if (text != want) out += o.path() + ": \"" + text + "\"\n";
        });
        EXPECT_GT(shown, 0);
        return out;
    }
};

TEST(Labels, ALanguageSwitchShowsInTheNextFrameOnEveryLabel) {
    for (const char* scene : {"menu", "lessons", "level_01"}) {
        SCOPED_TRACE(scene);
        Labels g(scene);
        EXPECT_EQ(g.wrong("usa"), "");
        g.services.prefs.set_string("lunguage", "rus");
        g.rt.frame(0.02);
        EXPECT_EQ(g.wrong("rus"), "");
        g.rt.frame(0.02);
        EXPECT_EQ(g.wrong("rus"), "");
        g.services.prefs.set_string("lunguage", "usa");
        g.rt.frame(0.02);
        EXPECT_EQ(g.wrong("usa"), "");
    }
}

// The settings' buttons switch the language; a panel hidden at the time shows the new language
// in the frame it opens.
TEST(Labels, APanelShownAfterTheSwitchShowsTheNewLanguage) {
    Labels g("menu");
    menu& m = *g.rt.scene()->find_with_tag("MainCamera")->get<menu>();
    ASSERT_NE(m.settings, nullptr);
    ASSERT_FALSE(m.settings->active_in_hierarchy());
    m.but_rus2();
    g.rt.frame(0.02);
    m.close_open_settings();
    g.rt.frame(0.02);
    ASSERT_TRUE(m.settings->active_in_hierarchy());
    EXPECT_EQ(g.wrong("rus"), "");
    m.but_eng2();
    g.rt.frame(0.02);
    EXPECT_EQ(g.wrong("usa"), "");
}

TEST(Labels, TheCardCounterFollowsTheLanguage) {
    Labels g("menu");
    card_counter* counter = nullptr;
    g.rt.scene()->for_each_object([&](Object& o) {
        if (!counter) counter = o.get<card_counter>();
    });
    ASSERT_TRUE(counter && counter->dealer && counter->text);
    menu& m = *g.rt.scene()->find_with_tag("MainCamera")->get<menu>();
    m.case_open = true;
    m.case_id = 2;  // four cards
    counter->object().set_active(true);
    counter->dealer->give_cards = 1;
    g.rt.frame(0.02);
    EXPECT_EQ(counter->text->text(), "Cards left: 3");
    g.services.prefs.set_string("lunguage", "rus");
    g.rt.frame(0.02);
    EXPECT_EQ(counter->text->text(), "Осталось карт: 3");
}

}  // namespace
}  // namespace sky
