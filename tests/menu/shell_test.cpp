#include <algorithm>
#include <cctype>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <set>

#include "daily/NotManager.h"
#include "menu/load_lvl_but.h"
#include "menu/menu_settings.h"
#include "menu/rating_panel.h"
#include "menu_fixture.h"
#include "scene_utils/lung.h"

namespace sky {
namespace {

TEST_F(MenuTest, TheLanguageWindowLeadsToTheTutorialAfterOneSecondOfClouds) {
    menu& m = open();
    EXPECT_TRUE(m.windows_language->active_self());
    EXPECT_EQ(hs.analytics.events, std::vector<std::string>{"step_1"});
    ASSERT_TRUE(press(at("/ui/windows_language/russian")));
    EXPECT_EQ(store.get_string("lunguage"), "rus");
    EXPECT_EQ(events("step_1_RUS"), 1);
    EXPECT_TRUE(m.clouds_animator->get_bool("close"));
    EXPECT_EQ(sounds("button_sound"), 1);
    for (int i = 0; i < 3; ++i) rt.frame(0.25);
    EXPECT_EQ(rt.scene()->name(), "menu");
    rt.frame(0.25);
    EXPECT_EQ(rt.scene()->name(), "lessons");
}

TEST_F(MenuTest, TheLanguageWindowStaysAwayOnceTheTutorialIsWon) {
    profile({{"lessons", 1}});
    hs.analytics.events.clear();
    menu& m = open();
    EXPECT_FALSE(m.windows_language->active_self());
    EXPECT_TRUE(hs.analytics.events.empty());
}

TEST_F(MenuTest, PanelsToggleAgainstTheMainMenuWithASoundEachTime) {
    menu& m = open();
    struct toggle {
        const char* button;  // on the main menu
        const char* close;   // on the panel
        Object* menu::*panel;
    };
    for (const toggle& t : {toggle{"inventory", "/ui/inventory/close", &menu::inventory},
                            toggle{"store", "/ui/store/close", &menu::store},
                            toggle{"settings", "/ui/settings/close", &menu::settings},
                            toggle{"play", "/ui/lvl_list/close", &menu::lvl_list}}) {
        int before = sounds("button_sound");
        store.written.clear();
        ASSERT_TRUE(press(at(std::string("/ui/main_menu/") + t.button)));
        EXPECT_TRUE((m.*t.panel)->active_self()) << t.button;
        EXPECT_FALSE(m.main_menu->active_self());
        // Only the level list saves, and only when it opens.
        EXPECT_EQ(store.written.empty(), t.panel != &menu::lvl_list) << t.button;
        store.written.clear();
        ASSERT_TRUE(press(at(t.close)));
        EXPECT_FALSE((m.*t.panel)->active_self());
        EXPECT_TRUE(m.main_menu->active_self());
        EXPECT_TRUE(store.written.empty());
        EXPECT_EQ(sounds("button_sound"), before + 2);
    }
}

TEST_F(MenuTest, LevelIconsShowWhatIsWonAndWhatIsOpen) {
    profile({{"level_stars_1", 2}, {"level_stars_2", 3}});
    menu& m = open();
    auto state = [&](int n) {
        Object& icon = *m.lvl_icon[size_t(n)];
        std::string s;
        for (int k = 0; k < 3; ++k) s += icon.child(k)->active_self() ? "1" : "0";
        Object& won = *icon.child(level_icon_part::won);
        for (int k = 0; k < won.child_count(); ++k) s += won.child(k)->active_self() ? "*" : ".";
        return s;
    };
    EXPECT_EQ(state(1), "001***");  // lock, open, won; then the star marks
    EXPECT_EQ(state(2), "001***");
    EXPECT_EQ(state(3), "010...");
    EXPECT_EQ(state(4), "100...");
    EXPECT_EQ(state(30), "100...");
    EXPECT_EQ(m.lvl_icon[0], nullptr);
    EXPECT_EQ(text(m.inf_UI[0]), "5/84");
    EXPECT_FALSE(m.rating_panel->active_self());
}

TEST_F(MenuTest, ALevelButtonLoadsItsLevelAfterOneSecond) {
    profile({{"level_stars_1", 1}});
    menu& m = open();
    ASSERT_TRUE(press(at("/ui/main_menu/play")));
    rt.frame(1.0 / 60);
    EXPECT_FALSE(press(at("/ui/lvl_list/level_3/open")));  // locked
    ASSERT_TRUE(press(at("/ui/lvl_list/level_2/open")));
    EXPECT_TRUE(m.clouds_animator->get_bool("close"));
    for (int i = 0; i < 3; ++i) rt.frame(0.25);
    EXPECT_EQ(rt.scene()->build_index(), 0);
    EXPECT_FLOAT_EQ(at("/ui/clouds/left").get<UiRect>()->anchor_max.x, 0.375f);  // closing
    EXPECT_FLOAT_EQ(at("/ui/clouds/right").get<UiRect>()->anchor_min.x, 0.625f);
    rt.frame(0.25);
    EXPECT_EQ(rt.scene()->build_index(), 2);
}

TEST_F(MenuTest, TheRatingPanelIsForcedUntilConfirmed) {
    struct rating {
        int stars;
        bool confirmed;
        bool opens_store;
    };
    for (const rating& r :
         {rating{0, false, false}, rating{3, true, false}, rating{5, true, true}}) {
        store.clear();
        profile({{"level_stars_1", 1}, {"level_stars_2", 1}, {"level_stars_3", 1}});
        hs.analytics.events.clear();
        hs.browser.opened.clear();
        menu& m = open();
        Object& panel = *m.rating_panel;
        auto& rp = *panel.get<rating_panel>();
        ASSERT_TRUE(panel.active_self());
        press(at("/ui/rating_panel/later"));
        rt.frame(1.0 / 60);
        EXPECT_TRUE(panel.active_self());  // hiding it lasts one frame
        if (r.stars > 0) press(at("/ui/rating_panel/star_" + std::to_string(r.stars)));
        rt.frame(1.0 / 60);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(rp.stars[size_t(k)]->active_self(), k < r.stars);
        // RATE looks spent until a star is chosen.
        EXPECT_EQ(at("/ui/rating_panel/confirm").get<Button>()->dimmed, r.stars == 0);
        press(at("/ui/rating_panel/confirm"));
        rt.frame(1.0 / 60);
        EXPECT_EQ(store.has("rating"), r.confirmed) << r.stars;
        EXPECT_EQ(panel.active_self(), !r.confirmed);
        EXPECT_EQ(events("rating_" + std::to_string(r.stars)), r.confirmed ? 1 : 0);
        EXPECT_EQ(hs.browser.opened,
                  r.opens_store ? std::vector<std::string>{std::string(menu_links::store_page)}
                                : std::vector<std::string>{});
    }
}

TEST_F(MenuTest, SettingsSwitchMusicLanguageAndOpenTheSocialPages) {
    profile({{"music", 1}, {"lessons", 1}});
    menu& m = open();
    ASSERT_TRUE(press(at("/ui/main_menu/settings")));
    EXPECT_TRUE(m.but_music[0]->active_self());
    EXPECT_FALSE(m.but_music[1]->active_self());
    EXPECT_EQ(rt.scene()->find_path("/music")->get<AudioSource>()->volume, 0.0f);
    int before = sounds("button_sound");
    ASSERT_TRUE(press(at("/ui/settings/music_off")));
    rt.frame(1.0 / 60);
    EXPECT_EQ(store.get_int("music"), 0);
    EXPECT_TRUE(m.but_music[1]->active_self());
    EXPECT_FALSE(m.but_music[0]->active_self());
    EXPECT_EQ(sounds("button_sound"), before);  // the music switch is silent

    EXPECT_TRUE(m.icon_language[0]->active_self());
    ASSERT_TRUE(press(at("/ui/settings/russian")));
    rt.frame(1.0 / 60);
    EXPECT_EQ(store.get_string("lunguage"), "rus");
    EXPECT_TRUE(m.icon_language[1]->active_self());
    EXPECT_FALSE(m.icon_language[0]->active_self());
    EXPECT_EQ(at("/ui/settings/close/label").get<Text>()->text(), "НАЗАД");
    EXPECT_EQ(rt.scene()->name(), "menu");  // the settings switch starts no transition

    press(at("/ui/settings/vk"));
    press(at("/ui/settings/instagram"));
    EXPECT_EQ(hs.browser.opened, (std::vector<std::string>{std::string(menu_links::vk),
                                                           std::string(menu_links::instagram)}));
    EXPECT_EQ(events("vk"), 1);
    EXPECT_EQ(events("inst"), 1);
}

// Every label the player reads has an English and a Russian text.
TEST_F(MenuTest, EveryFixedLabelHasBothLanguages) {
    menu& m = open();
    std::set<const Text*> written;  // texts the menu writes itself
    for (auto* list : {&m.stats_UI, &m.stats_UI_skin, &m.stats_UI_gun, &m.lvl_UI, &m.score_UI,
                       &m.page_UI, &m.speedUP_UI, &m.luckyBOX_UI, &m.inf_UI})
        written.insert(list->begin(), list->end());
    // The daily countdown is English whatever the language.
    rt.scene()->for_each_object([&](Object& o) {
        if (auto* daily = o.get<NotManager>()) written.insert(daily->hours_text);
    });
    int labels = 0;
    rt.scene()->for_each_object([&](Object& o) {
        auto* t = o.get<Text>();
        // Numbers and arrows need no translation.
        if (!t || written.count(t) || std::none_of(t->text().begin(), t->text().end(), ::isalpha))
            return;
        auto* l = o.get<lung>();
        ASSERT_NE(l, nullptr) << o.path();
        EXPECT_FALSE(l->eng.empty() || l->rus.empty()) << o.path();
        ++labels;
    });
    EXPECT_GT(labels, 50);
}

// No two skins and no two weapons are built alike.
TEST_F(MenuTest, SkinAndWeaponModelsAreDistinct) {
    menu& m = open();
    auto look = [](const Object& model) {
        std::string s;
        for (int k = 0; k < model.child_count(); ++k) {
            const Object& p = *model.child(k);
            const auto& r = *p.get<MeshRenderer>();
            s += r.mesh + to_text(Value::List{r.color.x, r.color.y, r.color.z, p.local_scale.x,
                                              p.local_scale.y, p.local_position.y});
        }
        return s;
    };
    std::set<std::string> skins, weapons;
    for (Object* o : m.skins_main) skins.insert(look(*o));
    for (int i = 0; i < 16; ++i) weapons.insert(look(*m.weapon_main[size_t(i)]));
    EXPECT_EQ(skins.size(), 60u);
    EXPECT_EQ(weapons.size(), 16u);
}

// Each skin reads as a character: the parts of its outline and face are all there, it stands on
// its origin and stays inside the room the menu's panels give it, within the parts a pawn may
// cost to draw; and the hero holds his weapon in a hand.
TEST_F(MenuTest, EverySkinIsAFigureAndTheHeroHoldsHisWeaponInAHand) {
    menu& m = open();
    const std::set<std::string> outline = {"boot_left", "boot_right", "body",       "arm_left",
                                           "arm_right", "hand_left",  "hand_right", "head",
                                           "eye_left",  "eye_right"};
    const glm::vec3 grip = m.weapon_main[0]->position();
    for (size_t id = 0; id < m.skins_main.size(); ++id) {
        const Object& skin = *m.skins_main[id];
        std::set<std::string> parts;
        float lo = 1e9f, hi = -1e9f;
        bool holds = false;
        const glm::mat4 to_skin = glm::inverse(skin.world_matrix());
        for (int k = 0; k < skin.child_count(); ++k) {
            const Object& p = *skin.child(k);
            parts.insert(p.name);
            const glm::mat4 w = p.world_matrix();
            for (int c = 0; c < 8; ++c) {  // the corners of the unit cube every mesh fits
                const glm::vec4 corner(c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f,
                                       c & 4 ? 0.5f : -0.5f, 1);
                const float y = (to_skin * w * corner).y;
                lo = std::min(lo, y), hi = std::max(hi, y);
            }
            if (p.name == "hand_left" || p.name == "hand_right")
                holds |=
                    glm::distance(grip, glm::vec3(w[3])) <= 0.5f * glm::length(glm::vec3(w[0]));
        }
        for (const std::string& part : outline) EXPECT_TRUE(parts.count(part)) << id << " " << part;
        EXPECT_LE(skin.child_count(), 15) << id;
        EXPECT_NEAR(lo, 0, 0.02f) << id;
        EXPECT_LE(hi, 2.45f) << id;
        EXPECT_TRUE(holds) << id;
    }
}

// The game speed, the effects' volume and the still camera are settings of our own: each press
// steps to the next value, stored at once under its own key, which the menu's save routine
// never writes. A switch names its values in the player's language.
TEST_F(MenuTest, OurOwnSettingsCycleAndStayOutOfTheSaveRoutine) {
    struct Case {
        const char* path;
        const char* key;
        std::string label_before;
        std::string unit;
        std::vector<int> presses;  // the value after each press; the first is the default
        std::vector<std::string> names = {};  // the shown name by value, for a switch
    };
    const Case cases[] = {
        {"/ui/settings/game_speed", "game_speed", "RIVALS' TURNS: ×", "", {1, 2, 3, 1, 2}},
        {"/ui/settings/effects", "effects_volume", "EFFECTS: ", "%", {100, 75, 50, 25, 0, 100}},
        {"/ui/settings/camera", "camera_still", "CAMERA: ", "", {0, 1, 0, 1}, {"FOLLOWS", "STILL"}},
    };
    menu& m = open();
    ASSERT_TRUE(press(at("/ui/main_menu/settings")));
    rt.frame(1.0 / 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Object& setting = at(c.path);
        auto label = [&] { return setting.child(0)->get<Text>()->text(); };
        auto shown = [&](int value) {
            return c.label_before +
                   (c.names.empty() ? std::to_string(value) + c.unit : c.names[size_t(value)]);
        };
        EXPECT_EQ(label(), shown(c.presses[0]));
        for (size_t i = 1; i < c.presses.size(); ++i) {
            ASSERT_TRUE(press(setting));
            rt.frame(1.0 / 60);
            EXPECT_EQ(store.get_int(c.key), c.presses[i]);
            EXPECT_EQ(label(), shown(c.presses[i]));
        }
        store.written.clear();
        m.save_system();
        EXPECT_EQ(std::count(store.written.begin(), store.written.end(), c.key), 0);
        EXPECT_EQ(store.get_int(c.key), c.presses.back());
    }
    // In Russian the switch names its state in Russian; a stored value it does not know reads
    // as the default, the camera that follows.
    store.set_string("lunguage", "rus");
    store.set_int("camera_still", 7);
    rt.frame(1.0 / 60);
    EXPECT_EQ(at("/ui/settings/camera").child(0)->get<Text>()->text(), "КАМЕРА: СЛЕДИТ");
    store.set_int("camera_still", 1);
    rt.frame(1.0 / 60);
    EXPECT_EQ(at("/ui/settings/camera").child(0)->get<Text>()->text(), "КАМЕРА: НА МЕСТЕ");
}

}  // namespace
}  // namespace sky
