/*
 * Checks the inventory and the upgrade panel by calling their methods or pressing their buttons,
 * then reading texts, active flags and sounds. A browsing call moves its index at once, while
 * texts and models are read after a frame has run. Levels and scores sit in the menu's working
 * copy, apart from the stored profile, and several tests change one and check that the other has
 * not followed.
 */
#include "menu/upgrade_pers.h"
#include "menu_fixture.h"

namespace sky {
namespace {

// Gives one flag per object in list order, so a whole button group is compared at once. It reads
// the object's own flag and not its parents', so an entry counts as shown even inside a closed
// panel.
std::vector<bool> shown(const std::vector<Object*>& list) {
    std::vector<bool> out;
    for (Object* o : list) out.push_back(o->active_self());
    return out;
}

TEST_F(MenuTest, ANewProfileShowsItsStatisticsAndTheBrowsedItems) {
    menu& m = open();
    // The total adds the selected skin and weapon: 7 from the skin and 10 from the weapon give 17.
    EXPECT_EQ(text(m.stats_UI[0]), "  DAMAGE <color=#00ffffff>17</color>");
    EXPECT_EQ(text(m.stats_UI[1]), "  HEALTH <color=#00ffffff>65</color>");
    EXPECT_EQ(text(m.stats_UI[2]), "  DEFENSE <color=#00ffffff>5</color>");
    EXPECT_EQ(shown(m.UI_button_skin), (std::vector<bool>{false, false, true}));  // the selection
    EXPECT_EQ(text(m.page_UI[0]), "1/60");
    EXPECT_EQ(text(m.page_UI[1]), "1/16");
    EXPECT_EQ(text(m.stats_UI_gun[0]), "  DAMAGE <color=#00ffffff>10</color>");

    // Written straight to the working copy. The score of 15 stays under the 30 that level 2 needs
    // for its next level, so the coming frames leave both values alone.
    m.skins_lvl[2] = 2;
    m.skins_score[2] = 15;
    m.skin_next();
    rt.frame(1.0 / 60);
    // Skin 1 is not owned: it shows what level 1 would give.
    EXPECT_EQ(text(m.stats_UI_skin[0]), "  DAMAGE <color=#00ffffff>7</color>");
    EXPECT_EQ(text(m.stats_UI_skin[1]), "  HEALTH <color=#00ffffff>65</color>");
    EXPECT_EQ(text(m.stats_UI_skin[2]), "  DEFENSE <color=#00ffffff>5</color>");
    EXPECT_EQ(text(m.lvl_UI[0]), "0");
    EXPECT_EQ(text(m.score_UI[0]), "0/10");
    EXPECT_EQ(text(m.page_UI[0]), "2/60");
    // Just one of the three buttons shows: the first for a skin not owned, the second for one
    // owned but not selected, the third for the selected one.
    EXPECT_EQ(shown(m.UI_button_skin), (std::vector<bool>{true, false, false}));
    // skins_moment follows the browsed skin and skins_main the selected one, so browsing to skin 1
    // leaves the main model at skin 0.
    EXPECT_TRUE(m.skins_moment[1]->active_self());
    EXPECT_FALSE(m.skins_moment[0]->active_self());
    EXPECT_TRUE(m.skins_main[0]->active_self());

    m.skin_next();  // skin 2: owned at level 2, not the selection
    rt.frame(1.0 / 60);
    EXPECT_EQ(text(m.stats_UI_skin[1]), "  HEALTH <color=#00ffffff>80</color>");
    EXPECT_EQ(text(m.score_UI[0]), "15/30");
    EXPECT_EQ(shown(m.UI_button_skin), (std::vector<bool>{false, true, false}));

    m.button_change_skin();  // no ownership test, no save
    rt.frame(1.0 / 60);
    // Skin 2 at level 2 gives 2 x 7 = 14, and the unchanged weapon adds 10.
    EXPECT_EQ(text(m.stats_UI[0]), "  DAMAGE <color=#00ffffff>24</color>");
    EXPECT_EQ(shown(m.UI_button_skin), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(m.skins_main[2]->active_self());
    EXPECT_EQ(store.get_int("skin"), 0);
    EXPECT_EQ(sounds("button_sound"), 3);
}

TEST_F(MenuTest, BrowsingWraps) {
    menu& m = open();
    // A row names a method, the index it moves, and the value before and after, so skins and
    // weapons share one loop.
    struct step {
        void (menu::*op)();
        int menu::*index;
        int from, to;
    };
    for (const step& s : {step{&menu::skin_next, &menu::skin_this_monet, 58, 59},
                          step{&menu::skin_next, &menu::skin_this_monet, 59, 0},
                          step{&menu::skin_back, &menu::skin_this_monet, 0, 59},
                          step{&menu::skin_back, &menu::skin_this_monet, 1, 0},
                          step{&menu::skin_next_weapon, &menu::weapon_this_monet, 15, 0},
                          step{&menu::skin_back_weapon, &menu::weapon_this_monet, 0, 15},
                          step{&menu::skin_back_weapon, &menu::weapon_this_monet, 7, 6}}) {
        // The index is set afresh for each row, so the rows do not depend on their order. The call
        // below needs its parentheses because () binds tighter than .*, while s.index is already
        // taken first here.
        m.*s.index = s.from;
        (m.*s.op)();
        EXPECT_EQ(m.*s.index, s.to) << s.from;
    }
    m.weapon_this_monet = 15;
    rt.frame(1.0 / 60);
    EXPECT_EQ(text(m.page_UI[1]), "16/16");
}

// A level costs 10 x (level + 1) points, and the rest is kept. Skin 6 starts with 30: the first
// frame takes 10 and leaves 20, the second takes those 20 for level 2. One frame never takes both
// steps, though the points would cover them.
TEST_F(MenuTest, ScoreTurnsIntoOneLevelPerFrame) {
    menu& m = open();
    m.skins_score[5] = 25;
    m.skins_score[6] = 30;
    // Weapon 19 lies beyond the 16 the browser pages through, yet its score is turned into a level
    // all the same.
    m.weapon_score[19] = 10;
    rt.frame(1.0 / 60);
    EXPECT_EQ(m.skins_lvl[5], 1);
    EXPECT_EQ(m.skins_score[5], 15);
    EXPECT_EQ(m.skins_lvl[6], 1);
    EXPECT_EQ(m.skins_score[6], 20);
    EXPECT_EQ(m.weapon_lvl[19], 1);
    rt.frame(1.0 / 60);
    EXPECT_EQ(m.skins_lvl[5], 1);  // 15 of the 20 needed for level 2
    EXPECT_EQ(m.skins_score[5], 15);
    EXPECT_EQ(m.skins_lvl[6], 2);
    EXPECT_EQ(m.skins_score[6], 0);
    EXPECT_EQ(store.get_int("skin_lvl_6"), 0);  // not saved yet
}

// Previews add 5 to the stored level, while closing saves the menu's working level plus 5. The two
// differ for skin 1, which is raised in the working copy alone: the panel shows 0 + 5 = 5, but 3 +
// 5 = 8 is stored.
TEST_F(MenuTest, TheUpgradePanelPreviewsFromTheStoreAndSavesOnClose) {
    profile({{"weapon_lvl_2", 1}});
    menu& m = open();
    Object& panel = at("/ui/upgrade");
    auto& up = *panel.get<upgrade_pers>();
    // The inventory's upgrade button opens it, with the button sound.
    ASSERT_TRUE(press(at("/ui/main_menu/inventory")));
    rt.frame(1.0 / 60);
    // Taken after the inventory has been opened, so that press is left out of the count.
    const int clicks = sounds("button_sound");
    ASSERT_TRUE(press(at("/ui/inventory/upgrade/button")));
    EXPECT_TRUE(panel.active_self());
    EXPECT_EQ(sounds("button_sound"), clicks + 1);
    // Right steps down and left steps up, wrapping at the ends, so one right from skin 0 lands on
    // the last skin.
    up.button_skin_right();  // 59
    up.button_skin_left();   // 0
    up.button_skin_left();   // 1, at stored level 0
    up.button_weapon_left();
    up.button_weapon_left();  // 2, at stored level 1
    m.skins_lvl[1] = 3;       // an unsaved level-up: the preview ignores it
    rt.frame(1.0 / 60);
    EXPECT_EQ(text(up.lvl_skin), "5");
    EXPECT_EQ(text(up.lvl_weapon), "6");
    // Skin 1 at level 5 gives 5 x 7 = 35 and weapon 2 at level 6 gives 6 x 10 = 60, together 95.
    EXPECT_EQ(text(up.stats[0]), "  DAMAGE <color=#00ffffff>95</color>");
    EXPECT_EQ(text(up.stats[1]), "  HEALTH <color=#00ffffff>125</color>");
    EXPECT_EQ(text(up.stats[2]), "  DEFENSE <color=#00ffffff>25</color>");
    EXPECT_TRUE(up.skins[1]->active_self());
    EXPECT_FALSE(up.skins[0]->active_self());
    EXPECT_TRUE(up.weapons[2]->active_self());

    ASSERT_TRUE(press(at("/ui/upgrade/close")));
    EXPECT_EQ(store.get_int("skin_lvl_1"), 8);  // the working copy's 3 plus 5
    EXPECT_EQ(store.get_int("weapon_lvl_2"), 6);
    EXPECT_FALSE(panel.active_self());
    // From weapon 2 the three presses go to 1, 0 and then round to 15.
    up.button_weapon_right();
    up.button_weapon_right();
    up.button_weapon_right();
    EXPECT_EQ(up.weapon_id, 15);  // weapons 16 to 19 are never offered
}

// "Owned only" steps past the items not owned, one sound a press, the same way round; off, the
// arrows are the menu's own steps. An item not owned says where it comes from.
TEST_F(MenuTest, OwnedOnlyBrowsesTheOwnedItems) {
    profile({{"skin_lvl_7", 2}, {"skin_lvl_58", 1}, {"weapon_lvl_3", 1}});
    menu& m = open();
    ASSERT_TRUE(press(at("/ui/main_menu/inventory")));
    // With the switch still off, the arrow stops at skin 1 although it is not owned, which brings
    // up the hint.
    press(at("/ui/inventory/skin_browser/next"));
    rt.frame(1.0 / 60);
    EXPECT_EQ(m.skin_this_monet, 1);
    Object& not_owned = at("/ui/inventory/skin_browser/not_owned");
    EXPECT_TRUE(not_owned.active_self());
    EXPECT_EQ(not_owned.child(1)->get<Text>()->text(), "WIN IT FROM CASES");
    // Back to skin 0, where the walk through the owned items below starts.
    press(at("/ui/inventory/skin_browser/back"));

    Object& toggle = at("/ui/inventory/owned_only");
    ASSERT_TRUE(press(toggle));
    rt.frame(1.0 / 60);
    EXPECT_TRUE(toggle.child(1)->active_self());  // the switch reads "owned only"
    struct step {
        const char* arrow;
        int skin, weapon;
    };
    const int before = sounds("button_sound");
    // The rows form one continuous walk, each starting where the last ended, so their order
    // matters. Both indices are checked every time, which also shows that one browser's arrows
    // leave the other alone.
    for (const step& st : {step{"skin_browser/next", 7, 0}, step{"skin_browser/next", 58, 0},
                           step{"skin_browser/next", 0, 0}, step{"skin_browser/back", 58, 0},
                           step{"weapon_browser/next", 58, 3}, step{"weapon_browser/next", 58, 0},
                           step{"weapon_browser/back", 58, 3}}) {
        ASSERT_TRUE(press(at(std::string("/ui/inventory/") + st.arrow)));
        EXPECT_EQ(m.skin_this_monet, st.skin) << st.arrow;
        EXPECT_EQ(m.weapon_this_monet, st.weapon) << st.arrow;
    }
    // Seven presses give seven sounds, even where one press passes over many items, as from skin 7
    // to 58.
    EXPECT_EQ(sounds("button_sound"), before + 7);
    ASSERT_TRUE(press(toggle));
    press(at("/ui/inventory/weapon_browser/next"));
    // Weapon 4 is not owned, so landing on it from 3 shows that the plain steps are back.
    EXPECT_EQ(m.weapon_this_monet, 4);
}

}  // namespace
}  // namespace sky
