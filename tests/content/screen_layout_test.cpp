// What a player sees of the game's own scenes on a phone held upright and on a wide desktop
// window: the whole board clear of the HUD and the buttons, every panel's buttons on the screen
// and apart, the inventory's models in their own halves.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "content/scenes.h"
#include "match/main.h"
#include "match/stats.h"
#include "menu/menu.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

struct ScreenRect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
};

// Where an element lies, by the layout rule of the UI (platform/gl/ui_layout.h): anchors are
// fractions of the parent's rectangle, offsets pixels of the reference of the screen's shape
// scaled by ui_scale. Local scales stay 1 in these scenes' panels.
ScreenRect screen_rect(const Object& o, glm::vec2 screen) {
    ScreenRect parent{{0, 0}, screen};
    for (const Object* up = o.parent(); up; up = up->parent())
        if (up->get<UiRect>()) {
            parent = screen_rect(*up, screen);
            break;
        }
    const UiRect* r = o.get<UiRect>();
    if (!r) return parent;
    const float s = ui_scale(screen);
    const glm::vec2 size = parent.max - parent.min;
    return {parent.min + r->anchor_min * size + r->offset_min * s,
            parent.min + r->anchor_max * size + r->offset_max * s};
}

// Phones upright: 393x851 CSS px at pixel ratios 2.75 and 2 (the web page's cap), a tall one;
// a phone on its side at the same ratios; desktop windows.
const glm::vec2 screens[] = {{540, 960},   {1081, 2340}, {786, 1702}, {1080, 2340},
                             {2340, 1081}, {1702, 786},  {1280, 720}, {1920, 1080}};

std::string size_name(glm::vec2 s) {
    return std::to_string(int(s.x)) + "x" + std::to_string(int(s.y));
}

struct Game {
    HeadlessServices services;
    Runtime rt{services.view(), game_scenes()};

    explicit Game(glm::vec2 screen) { rt.screen_size = screen; }
    ScreenRect rect_of(const Object* o) {
        if (o) return screen_rect(*o, rt.screen_size);
        ADD_FAILURE() << "no object";
        return {};
    }
};

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Every tile, with a pawn's height above it, shows on the screen and under none of the HUD's
// cards, the buttons of a turn, the boost row or the lesson window.
TEST(MatchScreen, EveryTileShowsClearOfTheHudAndTheButtons) {
    std::vector<std::string> scenes = {"lessons"};
    for (int n = 1; n <= 30; ++n)
        scenes.push_back((n < 10 ? "level_0" : "level_") + std::to_string(n));
    for (glm::vec2 screen : screens)
        for (const std::string& name : scenes) {
            SCOPED_TRACE(name + " on " + size_name(screen));
            Game g(screen);
            ASSERT_TRUE(g.rt.load(name));
            g.rt.frame(0.02);
            stats& st = *g.rt.scene()->find_with_tag("MainCamera")->get<stats>();
            main& m = *st.pers->get<main>();
            // Everything a turn can show at once.
            std::vector<Object*> covers = {m.start_but,   m.continue_but, m.butt_buy,
                                           st.UI_tornado, st.UI_ice,      st.UI_money_boost};
            if (m.windows_lessons) covers.push_back(m.windows_lessons);
            for (Object* o : covers) o->set_active(true);
            Object* hud = g.rt.scene()->find_path("/Canvas/hud");
            for (int i = 0; i < hud->child_count(); ++i)
                if (hud->child(i)->name.rfind("player_", 0) == 0) covers.push_back(hud->child(i));
            std::vector<ScreenRect> blocked;
            for (Object* o : covers) blocked.push_back(g.rect_of(o));
            const Camera& eye = *g.rt.scene()->find_with_tag("MainCamera")->get<Camera>();
            std::string hidden;  // one line per tile out of sight
            for (size_t t = 0; t + 1 < m.obj.size(); ++t)
                for (float height : {0.0f, 1.3f}) {
                    glm::vec3 p =
                        eye.world_to_screen(m.obj[t]->position() + glm::vec3(0, height, 0));
                    std::string why;
                    if (p.z <= 0 || !(ScreenRect{{0, 0}, screen}).contains(glm::vec2(p)))
                        why = "off the screen";
                    for (size_t k = 0; k < blocked.size() && why.empty(); ++k)
                        if (blocked[k].contains(glm::vec2(p))) why = "under " + covers[k]->name;
                    if (!why.empty())
                        hidden += "tile " + std::to_string(t) +
                                  (height > 0 ? " (a pawn's head) " : " ") + why + "\n";
                }
            EXPECT_EQ(hidden, "");
        }
}

// Each panel's buttons lie wholly on the screen and none covers another.
TEST(PanelScreen, ButtonsStayOnTheScreenAndApart) {
    struct Case {
        const char* scene;
        const char* panel;
    };
    const Case cases[] = {
        {"menu", "/ui/main_menu"},
        {"menu", "/ui/inventory"},
        {"menu", "/ui/store"},
        {"menu", "/ui/settings"},
        {"menu", "/ui/lvl_list"},
        {"menu", "/ui/panel_case"},
        {"menu", "/ui/upgrade"},
        {"menu", "/ui/rating_panel"},
        {"menu", "/ui/windows_language"},
        {"level_01", "/Canvas/win_panel"},
        {"level_01", "/Canvas/lose_panel"},
        {"level_01", "/Canvas/pause_window"},
        {"lessons", "/Canvas/win_panel"},
    };
    for (glm::vec2 screen : screens)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.scene) + " " + c.panel + " on " + size_name(screen));
            Game g(screen);
            ASSERT_TRUE(g.rt.load(c.scene));
            g.rt.frame(0.02);
            Object* panel = g.rt.scene()->find_path(c.panel);
            ASSERT_TRUE(panel);
            panel->set_active(true);
            // The buttons shown in it now.
            std::vector<std::pair<Object*, ScreenRect>> buttons;
            g.rt.scene()->for_each_object([&](Object& o) {
                if (!o.get<Button>() || !o.get<UiRect>() || !o.active_in_hierarchy()) return;
                for (const Object* up = &o; up; up = up->parent())
                    if (up == panel) {
                        buttons.push_back({&o, screen_rect(o, screen)});
                        return;
                    }
            });
            ASSERT_FALSE(buttons.empty());
            for (size_t i = 0; i < buttons.size(); ++i) {
                const ScreenRect& r = buttons[i].second;
                EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.x &&
                            r.max.y <= screen.y)
                    << buttons[i].first->name << " reaches off the screen";
                for (size_t j = i + 1; j < buttons.size(); ++j)
                    EXPECT_FALSE(overlap(r, buttons[j].second))
                        << buttons[i].first->name << " covers " << buttons[j].first->name;
            }
        }
}

// The browsed skin shows between the skin arrows and the browsed weapon between the weapon
// arrows, each in its own half of the inventory, not both in the middle of it.
TEST(InventoryScreen, EachModelShowsBetweenItsArrows) {
    for (glm::vec2 screen : screens) {
        SCOPED_TRACE(size_name(screen));
        Game g(screen);
        ASSERT_TRUE(g.rt.load("menu"));
        g.rt.frame(0.02);
        menu& m = *g.rt.scene()->find_with_tag("MainCamera")->get<menu>();
        m.inventory->set_active(true);
        m.main_menu->set_active(false);
        g.rt.frame(0.02);
        const Camera& eye = *g.rt.scene()->find_with_tag("MainCamera")->get<Camera>();
        struct Half {
            const char* browser;
            Object* model;
        };
        for (Half h : {Half{"skin_browser", m.skins_moment[0]},
                       Half{"weapon_browser", m.weapon_moment[0]}}) {
            SCOPED_TRACE(h.browser);
            ASSERT_TRUE(h.model->active_in_hierarchy());
            const std::string at = std::string("/ui/inventory/") + h.browser;
            const ScreenRect back = g.rect_of(g.rt.scene()->find_path(at + "/back"));
            const ScreenRect next = g.rect_of(g.rt.scene()->find_path(at + "/next"));
            // The middle of its parts, as the eye takes it in.
            glm::vec3 middle(0.0f);
            int parts = 0;
            h.model->scene().for_each_object([&](Object& o) {
                for (const Object* up = &o; up; up = up->parent())
                    if (up == h.model && o.get<MeshRenderer>()) {
                        middle += o.position();
                        ++parts;
                        break;
                    }
            });
            ASSERT_GT(parts, 0);
            glm::vec3 p = eye.world_to_screen(middle / float(parts));
            EXPECT_GT(p.x, back.max.x);
            EXPECT_LT(p.x, next.min.x);
            EXPECT_NEAR(p.y, (back.min.y + back.max.y) * 0.5f, screen.y * 0.05f);
        }
    }
}

}  // namespace
}  // namespace sky
