// What a player's eye and finger get on every screen shape, measured from the router's layout:
// texts of at least 12 CSS px, buttons of at least 44 CSS px on a phone, and the menu's parts
// apart on a tall phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "content/scenes.h"
#include "menu/menu.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

struct Shape {
    glm::vec2 framebuffer;
    float ratio;  // framebuffer pixels per CSS px
    bool phone;
};

// 393x851 CSS px at pixel ratio 2.75 is 1081x2340; the web page caps the ratio at 2, so it draws
// 786x1702. The same phone on its side, a phone at ratio 1, a tall one, desktop windows.
const Shape shapes[] = {
    {{540, 960}, 1, true},       {{1081, 2340}, 2.75f, true}, {{786, 1702}, 2, true},
    {{1080, 2340}, 2.75f, true}, {{2340, 1081}, 2.75f, true}, {{1702, 786}, 2, true},
    {{1280, 720}, 1, false},     {{1920, 1080}, 1, false},
};

std::string name_of(const Shape& s) {
    return std::to_string(int(s.framebuffer.x)) + "x" + std::to_string(int(s.framebuffer.y));
}

struct Game {
    HeadlessServices services;
    Runtime rt{services.view(), game_scenes()};

    Game(glm::vec2 screen, const char* scene) {
        services.prefs.set_int("health", 65);
        rt.screen_size = screen;
        EXPECT_TRUE(rt.load(scene));
        rt.frame(0.02);
    }
};

void show_all(Object& o) {
    o.set_active(true);
    for (int i = 0; i < o.child_count(); ++i) show_all(*o.child(i));
}

std::string path_of(const Object* o) {
    std::string p;
    for (; o; o = o->parent()) p = "/" + o->name + p;
    return p;
}

// Everything any moment can show at once, the UI's every element shown: each text and button
// measured where the layout puts it.
TEST(ScreenSizes, NoTextUnder12CssPxAndNoPhoneButtonUnder44) {
    for (const Shape& shape : shapes)
        for (const char* scene : {"menu", "level_01", "lessons"}) {
            SCOPED_TRACE(std::string(scene) + " on " + name_of(shape));
            Game g(shape.framebuffer, scene);
            for (const auto& root : g.rt.scene()->roots())
                if (root->get<UiRect>()) show_all(*root);
            std::string small;  // one line per fault
            int texts = 0, buttons = 0;
            for (const UiElement& e : layout_ui(*g.rt.scene(), shape.framebuffer)) {
                if (const Text* t = e.object->get<Text>()) {
                    ++texts;
                    const float css = t->font_size * e.scale / shape.ratio;
                    if (css < 12 - 1e-3f)
                        small += path_of(e.object) + ": text " + std::to_string(css) + " px\n";
                }
                if (shape.phone && e.object->get<Button>()) {
                    ++buttons;
                    const glm::vec2 css = e.screen.size() / shape.ratio;
                    if (std::min(css.x, css.y) < 44 - 1e-3f)
                        small += path_of(e.object) + ": button " + std::to_string(css.x) + "x" +
                                 std::to_string(css.y) + " px\n";
                }
            }
            EXPECT_GT(texts, 20);
            if (shape.phone) {
                EXPECT_GT(buttons, 5);
            }
            EXPECT_EQ(small, "");
        }
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The menu's title, daily reward strip, hero and advert button stand apart on every shape; a
// tall phone used to slide the title onto the strip and the advert button onto the hero.
TEST(ScreenSizes, TheMenusTitleDailyStripHeroAndAdvertButtonStandApart) {
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(name_of(shape));
        Game g(shape.framebuffer, "menu");
        Scene& s = *g.rt.scene();
        s.find_path("/ui/windows_language")->set_active(false);
        const std::string services = "/ui/main_menu/daily_and_services";
        s.find_path(services + "/daily/deily_UI")->set_active(true);
        s.find_path(services + "/ads/ads_button")->set_active(true);  // as while an advert is ready
        auto rect = [&](const std::string& path) {
            Object* o = s.find_path(path);
            EXPECT_TRUE(o) << path;
            for (const UiElement& e : layout_ui(s, shape.framebuffer))
                if (e.object == o) return e.screen;
            ADD_FAILURE() << path << " is not shown";
            return ScreenRect{};
        };
        const ScreenRect title = rect("/ui/main_menu/title"),
                         strip = rect(services + "/daily/deily_UI"),
                         advert = rect(services + "/ads/ads_button"),
                         play = rect("/ui/main_menu/play");
        // The hero: the screen box of the corners of every part of the skin and weapon shown.
        const Camera& eye = *s.find_with_tag("MainCamera")->get<Camera>();
        ScreenRect hero{glm::vec2(1e9f), glm::vec2(-1e9f)};
        std::function<void(const Object&)> walk = [&](const Object& o) {
            if (!o.active_self()) return;
            if (o.get<MeshRenderer>())
                for (int k = 0; k < 8; ++k) {
                    const glm::vec4 corner(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f,
                                           k & 4 ? 0.5f : -0.5f, 1);
                    const glm::vec3 p = eye.world_to_screen(glm::vec3(o.world_matrix() * corner));
                    hero.min = glm::min(hero.min, glm::vec2(p));
                    hero.max = glm::max(hero.max, glm::vec2(p));
                }
            for (int i = 0; i < o.child_count(); ++i) walk(*o.child(i));
        };
        walk(*s.find_path("/ui/main_menu/hero"));
        ASSERT_LT(hero.min.x, hero.max.x);
        EXPECT_FALSE(overlap(title, strip)) << "the daily strip covers the title";
        EXPECT_FALSE(overlap(strip, advert));
        EXPECT_FALSE(overlap(advert, play));
        // The boxes of a model's parts are a little larger than the parts: a few pixels' slack.
        const float slack = 0.02f * shape.framebuffer.y;
        const ScreenRect body{hero.min + slack, hero.max - slack};
        EXPECT_FALSE(overlap(body, advert)) << "the advert button covers the hero";
        EXPECT_FALSE(overlap(body, strip)) << "the daily strip covers the hero";
        EXPECT_TRUE(body.min.x >= 0 && body.min.y >= 0 && body.max.x <= shape.framebuffer.x &&
                    body.max.y <= shape.framebuffer.y)
            << "the hero stands off the screen";
    }
}

}  // namespace
}  // namespace sky
