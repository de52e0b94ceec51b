#include "menu_fixture.h"

namespace sky {
namespace {

std::vector<std::string> numbered(const char* family, int from, int to) {
    std::vector<std::string> keys;
    for (int n = from; n <= to; ++n) keys.push_back(family + std::to_string(n));
    return keys;
}
void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

TEST_F(MenuTest, FirstRunWritesTheDefaultsInOrder) {
    open();
    std::vector<std::string> expected = {"lunguage", "music",    "lessons",  "tornado",  "ice",
                                         "coins",    "box_lvl1", "box_lvl2", "box_lvl3", "box_lvl4",
                                         "damage",   "health",   "defense",  "skin",     "weapon",
                                         "stars",    "almaz"};
    append(expected, numbered("skin_score_", 0, 59));
    append(expected, numbered("weapon_score_", 0, 19));
    append(expected, numbered("skin_lvl_", 0, 59));
    append(expected, numbered("weapon_lvl_", 0, 19));
    append(expected, numbered("level_stars_", 1, 30));
    // The daily reward creates its own keys afterwards; the menu's block touches none of them.
    ASSERT_GE(store.written.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(store.written.begin(),
                                       store.written.begin() + long(expected.size())),
              expected);
    EXPECT_EQ(std::vector<std::string>(store.written.begin() + long(expected.size()),
                                       store.written.end()),
              (std::vector<std::string>{"id_deily", "deily_second", "deily_dal"}));

    EXPECT_EQ(store.get_string("lunguage"), "usa");
    for (const char* k : {"tornado", "ice", "coins", "skin_lvl_0", "weapon_lvl_0"})
        EXPECT_EQ(store.get_int(k), 1) << k;
    for (const std::string& k : expected) {
        if (k == "lunguage" || k == "tornado" || k == "ice" || k == "coins" || k == "skin_lvl_0" ||
            k == "weapon_lvl_0")
            continue;
        EXPECT_EQ(store.get_int(k), 0) << k;
    }
    EXPECT_TRUE(store.has("level_stars_30"));
    EXPECT_FALSE(store.has("level_stars_31"));
    EXPECT_FALSE(store.has("rating"));
    EXPECT_FALSE(store.has("second_start_1"));
}

TEST_F(MenuTest, ASecondStartWritesNothingAndLoadsTheProfile) {
    profile({{"box_lvl3", 2},
             {"skin_lvl_4", 3},
             {"weapon_score_19", 8},
             {"level_stars_2", 3},
             {"level_stars_30", 1},
             {"stars", 40}});
    menu& m = open();
    EXPECT_TRUE(store.written.empty());
    EXPECT_EQ(m.box_lvl3, 2);
    EXPECT_EQ(m.skins_lvl[4], 3);
    EXPECT_EQ(m.weapon_score[19], 8);
    EXPECT_EQ(m.level_stars[30], 1);
    EXPECT_EQ(m.stars, 4);  // from the level keys; the stored "stars" is never read
    EXPECT_EQ(m.level_stars[0], 0);
}

TEST_F(MenuTest, RefreshShowsADirectStoreChangeNextFrameAndSaveWritesIt) {
    menu& m = open();
    store.set_int("almaz", 50);  // as a rewarded advert does
    rt.frame(1.0 / 60);
    EXPECT_EQ(m.almaz, 50);
    EXPECT_EQ(text(m.inf_UI[1]), "50");

    m.almaz = 7;  // a working-copy change without a save lasts one frame
    rt.frame(1.0 / 60);
    EXPECT_EQ(m.almaz, 50);
    m.save_system();
    EXPECT_EQ(store.get_int("almaz"), 50);
}

TEST_F(MenuTest, SaveWritesTheWorkingCopyInItsOrderAndNothingElse) {
    menu& m = open();
    store.written.clear();
    m.weapons = 3;
    m.skins_score[59] = 12;
    m.weapon_lvl[19] = 4;
    m.save_system();
    std::vector<std::string> expected = {"tornado",  "ice",      "coins",  "box_lvl1", "box_lvl2",
                                         "box_lvl3", "box_lvl4", "damage", "health",   "defense",
                                         "skin",     "weapon",   "almaz"};
    append(expected, numbered("skin_score_", 0, 59));
    append(expected, numbered("weapon_score_", 0, 19));
    append(expected, numbered("skin_lvl_", 0, 59));
    append(expected, numbered("weapon_lvl_", 0, 19));
    EXPECT_EQ(store.written, expected);
    EXPECT_EQ(store.get_int("weapon"), 3);
    EXPECT_EQ(store.get_int("skin_score_59"), 12);
    EXPECT_EQ(store.get_int("weapon_lvl_19"), 4);
    // The statistics saved are the ones of the last frame.
    EXPECT_EQ(store.get_int("damage"), 17);
    EXPECT_EQ(store.get_int("health"), 65);
    EXPECT_EQ(store.get_int("defense"), 5);
}

TEST_F(MenuTest, AChosenSkinIsLostWhenTheMenuIsLeftWithoutASave) {
    profile({{"skin_lvl_1", 1}});
    menu& m = open();
    ASSERT_TRUE(press(at("/ui/main_menu/inventory")));
    ASSERT_TRUE(press(at("/ui/inventory/skin_browser/next")));
    EXPECT_EQ(m.skin_this_monet, 1);
    m.button_change_skin();
    EXPECT_EQ(m.skin, 1);
    rt.load(0);
    EXPECT_EQ(store.get_int("skin"), 0);
}

// A damaged profile may hold a selection outside the lists: every lookup reads it as 0, and the
// stored value stays until the player chooses again.
TEST_F(MenuTest, ASelectionOutsideTheListsReadsAsTheFirstItem) {
    for (auto [skin, weapon] : {std::pair{60, 16}, std::pair{-1, -5}, std::pair{1000, 19}}) {
        profile({{"skin", skin}, {"weapon", weapon}, {"skin_lvl_0", 2}, {"weapon_lvl_0", 3}});
        menu& m = open();
        rt.frame(1.0 / 60);
        EXPECT_EQ(m.damage, 2 * 7 + 3 * 10) << skin << " " << weapon;
        EXPECT_EQ(m.health, 2 * 15 + 50);
        EXPECT_TRUE(m.skins_main[0]->active_self());
        EXPECT_TRUE(m.weapon_main[0]->active_self());
        EXPECT_TRUE(m.UI_button_skin[2]->active_self());  // the browsed first item is the selection
        m.save_system();
        EXPECT_EQ(store.get_int("skin"), skin);
        EXPECT_EQ(store.get_int("weapon"), weapon);
        m.button_change_skin();
        m.button_change_weapon();
        m.save_system();
        EXPECT_EQ(store.get_int("skin"), 0);
        EXPECT_EQ(store.get_int("weapon"), 0);
    }
}

// A profile with every number at one 32-bit limit (a damaged file can hold that) runs the whole
// menu: the statistics, the star total, the case badge, the upgrade panel and the store stop at
// the limits instead of overflowing. The sanitizer build turns any overflow here into a failure.
TEST_F(MenuTest, AProfileAtTheLimitsRunsEveryMenuOperation) {
    for (int32_t limit : {INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(limit);
        open();
        for (const std::string& k : store.keys())
            if (k != "lunguage" && k != "last_time") store.set_int(k, limit);
        menu& m = open();
        for (int i = 0; i < 3; ++i) rt.frame(1.0 / 60);
        const std::string at_limit = std::to_string(limit);
        EXPECT_EQ(m.damage, limit);
        EXPECT_EQ(m.health, limit);
        EXPECT_EQ(m.stars, limit);
        EXPECT_EQ(text(m.inf_UI[0]), at_limit + "/84");

        m.skin_next();
        m.skin_next_weapon();
        Object& upgrade = at("/ui/upgrade");
        upgrade.set_active(true);
        rt.frame(1.0 / 60);
        ASSERT_TRUE(press(at("/ui/upgrade/close")));
        // (Below 0 a level rises by one a frame, as its threshold is below any score.)
        if (limit == INT32_MAX) {
            EXPECT_EQ(store.get_int("skin_lvl_0"), limit);
        }
        m.buy_case_1();
        m.button_case(1);
        rt.frame(1.0 / 60);
        while (m.case_open) press(at("/ui/panel_case/card_button"));
        rt.frame(1.0 / 60);
        EXPECT_EQ(store.get_int("box_lvl1"), limit == INT32_MAX ? limit - 1 : limit);
    }
}

}  // namespace
}  // namespace sky
