// Every dialog stands over every other control on every screen shape and takes the pointer, and
// Escape (the web page's back gesture sends it too) closes the topmost one by its own button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "match/main.h"
#include "match/stats.h"
#include "menu/menu.h"
#include "platform/gl/shortcuts.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

// Phones upright (393x851 CSS px at a pixel ratio of 2.75 is 1081x2340), a phone on its side,
// and desktop windows.
const glm::vec2 shapes[] = {{540, 960}, {1081, 2340}, {1080, 2340},
                            {851, 393}, {1280, 720},  {1920, 1080}};

struct Game {
    HeadlessServices services;
    Runtime rt{services.view(), game_scenes()};

    Game(glm::vec2 screen, const char* scene) {
        services.prefs.set_int("health", 65);  // a match's human starts alive
        rt.screen_size = screen;
        EXPECT_TRUE(rt.load(scene));
        rt.frame(0.02);
        // Past the first run's language window.
        if (Object* first = rt.scene()->find_path("/ui/windows_language")) first->set_active(false);
    }
    Object& at(const char* path) {
        Object* o = rt.scene()->find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
};

bool inside(const Object* o, const Object* dialog) {
    for (; o; o = o->parent())
        if (o == dialog) return true;
    return false;
}

TEST(Dialogs, EachButtonOfADialogIsTopmostAtItsCentreAndNothingElseIs) {
    struct Case {
        const char* scene;
        const char* dialog;
        std::vector<const char*> also_shown;  // what may show with it at worst
    };
    const std::vector<Case> cases = {
        {"menu",
         "/ui/panel_notif",
         {"/ui/main_menu/daily_and_services/daily/deily_UI",
          "/ui/main_menu/daily_and_services/ads/ads_button"}},
        {"menu", "/ui/rating_panel", {"/ui/main_menu/daily_and_services/ads/ads_button"}},
        {"menu", "/ui/windows_language", {"/ui/main_menu/daily_and_services/ads/ads_button"}},
        {"menu", "/ui/panel_case", {}},
        {"menu", "/ui/upgrade", {}},
        {"level_01", "/Canvas/pause_window", {"/Canvas/start", "/Canvas/tornado"}},
        {"level_01", "/Canvas/win_panel", {"/Canvas/continue", "/Canvas/buy"}},
        {"level_01", "/Canvas/lose_panel", {"/Canvas/start", "/Canvas/coins"}},
        {"lessons", "/Canvas/win_panel", {"/Canvas/windows_lessons", "/Canvas/start"}},
    };
    for (glm::vec2 screen : shapes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.scene) + " " + c.dialog + " on " +
                         std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
            Game g(screen, c.scene);
            for (const char* path : c.also_shown) g.at(path).set_active(true);
            Object& dialog = g.at(c.dialog);
            dialog.set_active(true);
            const std::vector<UiElement> ui = layout_ui(*g.rt.scene(), screen);
            int own = 0;
            for (const UiElement& e : ui) {
                if (!e.object->get<Button>()) continue;
                const glm::vec2 centre = (e.screen.min + e.screen.max) * 0.5f;
                const PointerTarget t = pointer_target(ui, centre);
                if (inside(e.object, &dialog)) {
                    ++own;
                    EXPECT_EQ(t.button, e.object) << e.object->name << " is under "
                                                  << (t.button ? t.button->name : "a panel");
                } else {
                    EXPECT_NE(t.button, e.object) << e.object->name << " shows over the dialog";
                }
            }
            EXPECT_GT(own, 0);
        }
}

struct Escape : ::testing::Test {
    Game g{{540, 960}, "menu"};
    menu& m = *g.rt.scene()->find_with_tag("MainCamera")->get<menu>();
    std::string escape() {
        Object* o = press_shortcut(g.rt, "Escape");
        g.rt.frame(0.02);
        return o ? o->get<Button>()->method : "nothing";
    }
};

TEST_F(Escape, ClosesTheTopmostDialogByItsOwnButtonAndOpensNothing) {
    EXPECT_EQ(escape(), "nothing");  // the main menu has nothing to close
    EXPECT_TRUE(m.main_menu->active_self());
    EXPECT_FALSE(m.inventory->active_self());

    // The reminder question under the rating panel: the rating goes first, then No answers.
    Object& ask = g.at("/ui/panel_notif");
    ask.set_active(true);
    m.rating_panel->set_active(true);
    EXPECT_EQ(escape(), "button_close_");
    EXPECT_FALSE(m.rating_panel->active_self());
    EXPECT_EQ(escape(), "button_cancel");
    EXPECT_FALSE(ask.active_self());
    EXPECT_EQ(g.services.prefs.get_int("notification"), 0);
    EXPECT_TRUE(g.services.prefs.has("notification"));

    ASSERT_TRUE(press(g.at("/ui/main_menu/inventory")));
    EXPECT_EQ(escape(), "close_open_inventory");
    EXPECT_TRUE(m.main_menu->active_self());
    EXPECT_FALSE(m.inventory->active_self());

    // The language window has no way to close: the first run must choose.
    m.windows_language->set_active(true);
    EXPECT_EQ(escape(), "nothing");
    EXPECT_TRUE(m.windows_language->active_self());
}

TEST(EscapeInAMatch, PausesWithoutADialogResumesFromPauseAndLeavesTheEndPanelsAlone) {
    Game g({1080, 2340}, "level_01");
    stats& st = *g.rt.scene()->find_with_tag("MainCamera")->get<stats>();
    auto escape = [&] {
        Object* o = press_shortcut(g.rt, "Escape");
        return o ? o->name : "nothing";
    };
    EXPECT_EQ(escape(), "pause");
    EXPECT_TRUE(st.pause_windows->active_self());
    EXPECT_EQ(escape(), "resume");
    EXPECT_FALSE(st.pause_windows->active_self());
    for (Object* end : {st.win_panel, st.lose_panel}) {
        end->set_active(true);
        EXPECT_EQ(escape(), "nothing") << end->name;
        EXPECT_FALSE(st.pause_windows->active_self());
        end->set_active(false);
    }
}

}  // namespace
}  // namespace sky
