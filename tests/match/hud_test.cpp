// The HUD, the clock, chests, the pause and the exits.
#include "match_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace sky {
namespace {

using Hud = MatchTest;

// The figures are written straight into stats and shown by one frame. Numbers come without padding
// or trailing zeros: 2 minutes and 7 seconds give 2:7, 13 stays 13 and 7.5 keeps its fraction.
TEST_F(Hud, TextsBarsAndNumbersInTheGeneralFormat) {
    load();
    step();
    st->time_min = 2;
    st->time_sec = 7;
    st->steps_all = 12;
    st->damage_have = 7.5f;
    st->players_armour[1] = 12.5f;
    st->players_damage[2] = 13;
    st->players_money[3] = 42;
    st->players_hp[1] = 50;
    st->players_hp_max[2] = 0;  // no maximum: an empty bar, not NaN
    st->players_hp[3] = -12;
    rt->frame(0);  // a frame without time: nothing moves on
    for (const std::vector<Text*>* info : {&st->info, &st->info2}) {
        EXPECT_EQ((*info)[0]->text(), "GAME TIME: 2:7");
        EXPECT_EQ((*info)[1]->text(), "STEPS: 12");
        EXPECT_EQ((*info)[2]->text(), "DAMAGE DONE: 7.5");
    }
    EXPECT_FLOAT_EQ(st->UI_hp[0]->value, 1.0f);
    EXPECT_FLOAT_EQ(st->UI_hp[1]->value, 0.5f);
    EXPECT_EQ(st->UI_hp[2]->value, 0.0f);
    EXPECT_EQ(st->UI_hp[3]->value, 0.0f);
    EXPECT_EQ(st->players_hp[3], 0);
    EXPECT_EQ(st->player_HP_UI[3]->text(), "0");
    EXPECT_EQ(st->player_HP_UI[1]->text(), "50");
    // Both copies of the figure's text, the shadow and the face, must show the number.
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(st->UI_armour[1]->child(c)->get<Text>()->text(), "12.5");
        EXPECT_EQ(st->UI_damage[2]->child(c)->get<Text>()->text(), "13");
    }
    EXPECT_EQ(st->UI_money[3]->text(), "42");
    EXPECT_EQ(st->UI_money2[3]->text(), "42");
}

// Each text is made again only when its figure changes: in the frame of the change it shows the
// new figure, and a text written over by anything else is put right in the next frame.
TEST_F(Hud, EveryTextShowsItsFigureInTheFrameItChanges) {
    // set writes the figure, shows gives the string expected for it. texts is a function and not a
    // stored list, because each case loads a new match and its Texts have to be looked up in the
    // new stats.
    struct Case {
        const char* what;
        std::function<void(MatchTest&, int)> set;
        std::function<std::vector<Text*>(stats&)> texts;
        std::function<std::string(int)> shows;
    };
    auto children = [](Object* o) {
        return std::vector<Text*>{o->child(figure_part::shadow)->get<Text>(),
                                  o->child(figure_part::face)->get<Text>()};
    };
    // In a boost's count the second Text is a child of the first, not its sibling, so it is
    // reached through it.
    auto count_texts = [](Object* widget) {
        Object* first = widget->child(boost_part::count)->child(count_part::text);
        return std::vector<Text*>{first->get<Text>(),
                                  first->child(doubled_part::face)->get<Text>()};
    };
    auto number = [](int v) { return std::to_string(v); };
    // Goes with the figures set to v + 0.5, so the fraction shows even for 0, as 0.5.
    auto half = [](int v) { return std::to_string(v) + ".5"; };
    const Case cases[] = {
        {"clock minutes", [](MatchTest& t, int v) { t.st->time_min = v; },
         [](stats& s) {
             return std::vector<Text*>{s.info[0], s.info2[0]};
         },
         [](int v) { return "GAME TIME: " + std::to_string(v) + ":0"; }},
        {"clock seconds", [](MatchTest& t, int v) { t.st->time_sec = v; },
         [](stats& s) {
             return std::vector<Text*>{s.info[0], s.info2[0]};
         },
         [](int v) { return "GAME TIME: 0:" + std::to_string(v); }},
        {"steps", [](MatchTest& t, int v) { t.st->steps_all = v; },
         [](stats& s) {
             return std::vector<Text*>{s.info[1], s.info2[1]};
         },
         [](int v) { return "STEPS: " + std::to_string(v); }},
        {"damage done", [](MatchTest& t, int v) { t.st->damage_have = float(v) + 0.5f; },
         [](stats& s) {
             return std::vector<Text*>{s.info[2], s.info2[2]};
         },
         [](int v) { return "DAMAGE DONE: " + std::to_string(v) + ".5"; }},
        {"hit points", [](MatchTest& t, int v) { t.st->players_hp[2] = float(v) + 0.5f; },
         [](stats& s) { return std::vector<Text*>{s.player_HP_UI[2]}; }, half},
        {"coins", [](MatchTest& t, int v) { t.st->players_money[3] = v; },
         [](stats& s) {
             return std::vector<Text*>{s.UI_money[3], s.UI_money2[3]};
         },
         number},
        {"attack", [](MatchTest& t, int v) { t.st->players_damage[1] = v; },
         [&](stats& s) { return children(s.UI_damage[1]); }, number},
        {"armour", [](MatchTest& t, int v) { t.st->players_armour[3] = float(v) + 0.5f; },
         [&](stats& s) { return children(s.UI_armour[3]); }, half},
        {"the human's attack, from the profile",
         [](MatchTest& t, int v) { t.hs.prefs.set_int("damage", v); },
         [&](stats& s) { return children(s.UI_damage[size_t(s.id_pers)]); }, number},
        {"tornadoes", [](MatchTest& t, int v) { t.st->tornado_count = v; },
         [&](stats& s) { return count_texts(s.UI_tornado); }, number},
        {"ice strikes", [](MatchTest& t, int v) { t.st->ice_count = v; },
         [&](stats& s) { return count_texts(s.UI_ice); }, number},
        {"coin bonuses", [](MatchTest& t, int v) { t.st->money_boost = v; },
         [&](stats& s) { return count_texts(s.UI_money_boost); }, number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        step();
        // Each clock case sets one half and expects 0 in the other, as in 5:0 and 0:5.
        st->time_min = st->time_sec = 0;
        // 5 twice, then 12, then 0 twice. In the repeats the figure stands still and only the
        // spoilt text differs, so a HUD that looked at the figures alone would leave it wrong.
        for (int v : {5, 5, 12, 0, 0}) {
            c.set(*this, v);
            rt->frame(0);  // no time passes: the clock stays
            for (Text* t : c.texts(*st)) {
                EXPECT_EQ(t->text(), c.shows(v)) << "after setting " << v;
                t->set_text("written over");
            }
        }
    }
}

// The HUD leaves out a pass whose figures and texts stand as it left them; every other way a
// text or the Text a figure shows in can change is seen, and the text is put right in the next
// frame, the figures unchanged.
TEST_F(Hud, ATextChangedByAnyMeansIsPutRightInTheNextFrame) {
    struct Case {
        const char* what;
        // Changes what shows the figure; returns the Text that must show it next.
        std::function<Text*(MatchTest&)> change;
        std::string shows;
        // Made before the frames that write the figures, if anything.
        std::function<void(MatchTest&)> prepare = nullptr;
    };
    const Case cases[] = {
        {"written through reflection",
         [](MatchTest& t) {
             Text* clock = t.st->info[0];
             std::string why;
             // Goes through the field table, not through a call of set_text, and must be noticed
             // all the same.
             EXPECT_TRUE(class_info<Text>().field("text")->set(*clock, Value("stale"), why));
             return clock;
         },
         "GAME TIME: 0:0"},
        {"another Text in the controller's list",
         [](MatchTest& t) {
             // The list gets another pointer while the coins stay at 42, so comparing figures
             // alone would miss it.
             Text& other = t.rt->scene()->create("other coins").add<Text>();
             t.st->UI_money[3] = &other;
             return &other;
         },
         "42"},
        // No Text comes to life: only the reflected write tells.
        {"a Text made earlier, put in the controller's list through reflection",
         [](MatchTest& t) {
             Text* kept = t.rt->scene()->find_path("/kept coins")->get<Text>();
             std::string why;
             EXPECT_TRUE(class_info<stats>()
                             .field("UI_money")
                             ->set_at(*t.st, 3, Value(static_cast<Component*>(kept)), why))
                 << why;
             return kept;
         },
         "42",
         [](MatchTest& t) { t.rt->scene()->create("kept coins").add<Text>().set_text("stale"); }},
        {"another Text down a HUD figure",
         [](MatchTest& t) {
             Object& figure = *t.st->UI_damage[1];
             // The old face leaves first, so that the new Text takes its place in the figure.
             figure.child(figure_part::face)->set_parent(nullptr, false);
             Text& fresh = t.rt->scene()->create("fresh face", &figure).add<Text>();
             return &fresh;
         },
         "13"},
        // No Text comes to life and no text changes: only the hierarchy tells.
        {"a Text made earlier, moved in down a HUD figure",
         [](MatchTest& t) {
             Object& figure = *t.st->UI_damage[1];
             figure.child(figure_part::face)->set_parent(nullptr, false);
             Object* kept = t.rt->scene()->find_path("/kept face");
             kept->set_parent(&figure, false);
             return kept->get<Text>();
         },
         "13",
         [](MatchTest& t) { t.rt->scene()->create("kept face").add<Text>().set_text("stale"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        step();
        // Runs after load(), which makes the scene anew, and before the frames below, so that the
        // creation of a Text is already dealt with when change runs.
        if (c.prepare) c.prepare(*this);
        st->time_min = st->time_sec = 0;
        st->players_money[3] = 42;
        st->players_damage[1] = 13;
        // The first frame writes the figures. The second finds all as it was left, which is the
        // state in which a pass is left out; change then has to end that state.
        rt->frame(0);
        rt->frame(0);  // a frame with nothing to write
        Text* shown = c.change(*this);
        rt->frame(0);
        EXPECT_EQ(shown->text(), c.shows);
    }
}

TEST_F(Hud, TheClockShowsSixtyBeforeItRollsOver) {
    load();
    step();
    st->time_ = 0.98f;
    st->time_sec = 3;
    rt->frame(0.04);
    EXPECT_EQ(st->time_sec, 4);
    EXPECT_EQ(st->time_, 0.0f);  // the 0.02 beyond the second is dropped

    st->time_min = 1;
    st->time_sec = 59;
    std::vector<std::string> shown;
    // Each frame completes a second, as 0.99 + 0.02 = 1.01, but its text shows the time from
    // before that. The first shows 1:59 and leaves 60 seconds, the second shows 1:60 and leaves
    // 2:0, the third shows 2:0 and leaves 2:1, which the frame without time then brings up.
    for (int i = 0; i < 3; ++i) {
        st->time_ = 0.99f;
        rt->frame(0.02);
        shown.push_back(st->info[0]->text());
    }
    rt->frame(0);
    shown.push_back(st->info[0]->text());
    EXPECT_EQ(shown, (std::vector<std::string>{"GAME TIME: 1:59", "GAME TIME: 1:60",
                                               "GAME TIME: 2:0", "GAME TIME: 2:1"}));
}

TEST_F(Hud, BoostButtonsShowInTheHumansTurnWithTheirCounts) {
    // Set before load(), since the match takes its counts from the profile when it starts. The
    // entry coins feeds UI_money_boost, and ice is 0 to show that an empty boost keeps its button.
    hs.prefs.set_int("tornado", 2);
    hs.prefs.set_int("ice", 0);
    hs.prefs.set_int("coins", 7);
    load();
    step();
    Object* widgets[3] = {st->UI_tornado, st->UI_ice, st->UI_money_boost};
    const char* counts[3] = {"2", "0", "7"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(widgets[i]->active_self());
        Object* first = widgets[i]->child(boost_part::count)->child(count_part::text);
        EXPECT_EQ(first->get<Text>()->text(), counts[i]);
        EXPECT_EQ(first->child(doubled_part::face)->get<Text>()->text(), counts[i]);
    }
    EXPECT_EQ(widgets[0]->get<Button>()->method, "tornado_but");
    EXPECT_EQ(widgets[1]->get<Button>()->method, "ice_but");
    EXPECT_EQ(widgets[2]->get<Button>()->method, "money_but");
    roll_human(3);
    step();
    for (Object* w : widgets) EXPECT_FALSE(w->active_self());  // walking
    // Landing does not end the turn; the human may still act until he passes it on, so the buttons
    // return.
    land_human();
    step();
    for (Object* w : widgets) EXPECT_TRUE(w->active_self());
}

TEST_F(Hud, AChestGoesOnOneFreeTileFromOneToKolvo) {
    // kolvo is the highest tile a chest may go on, but tile 0 is left out and 19 is the last tile,
    // so 100 gives 1 to 19. With kolvo 3 and chests on 1 and 3 just tile 2 is left; with kolvo 2
    // and chests on 1 and 2 there is none.
    struct Case {
        int kolvo;
        std::vector<int> taken;  // tiles that already hold a chest
        int lo, hi;              // where it may go; lo > hi: nowhere
    } cases[] = {{12, {}, 1, 12}, {100, {}, 1, 19}, {3, {1, 3}, 2, 2}, {2, {1, 2}, 1, 0}};
    for (const Case& c : cases) {
        // The tile is drawn at random, so a single seed could hide a tile out of range.
        for (int seed = 0; seed < 8; ++seed) {
            load();
            rt->random().reseed(uint64_t(seed));
            // At 4 a chest is due. Placing it sets the count back to 0; with no free tile it stays
            // at 4.
            st->step = 4;
            st->kolvo = c.kolvo;
            for (int t : c.taken) st->sunduk[size_t(t)] = true;
            step(3);
            int placed = 0;
            for (int t = 0; t < 20; ++t) {
                // Counts the objects and not the flags: the taken tiles have a flag set by the
                // test but no chest object on them.
                int here = 0;
                for (int i = 0; i < tile(t).child_count(); ++i)
                    here += tile(t).child(i)->name == "sunduk";
                if (here) {
                    EXPECT_GE(t, c.lo) << c.kolvo;
                    EXPECT_LE(t, c.hi) << c.kolvo;
                    EXPECT_TRUE(st->sunduk[size_t(t)]);
                }
                placed += here;
            }
            EXPECT_EQ(placed, c.lo <= c.hi ? 1 : 0) << c.kolvo;
            EXPECT_EQ(st->step, c.lo <= c.hi ? 0 : 4) << c.kolvo;
        }
    }
}

TEST_F(Hud, PauseFreezesTheMatchAndRestartWorksFromIt) {
    load(7);
    step();
    Object& pause_button = *rt->scene()->find_path("/Canvas/pause");
    ASSERT_TRUE(press(pause_button));
    EXPECT_EQ(rt->time().time_scale(), 0);
    EXPECT_TRUE(st->pause_windows->active_self());
    EXPECT_TRUE(st->pause_windows->get<UiRect>()->blocks_pointer);
    // Taken just before a frame of 0.5 s, which would hold 25 fixed steps of 0.02 s if time ran.
    int fixed = int(rt->time().fixed_step_count());
    float clock = st->time_;
    rt->frame(0.5);
    EXPECT_EQ(rt->time().fixed_step_count(), fixed);
    EXPECT_EQ(st->time_, clock);
    ASSERT_TRUE(press(*st->pause_windows->child(1)));  // resume
    EXPECT_EQ(rt->time().time_scale(), 1);
    EXPECT_FALSE(st->pause_windows->active_self());

    // Paused again, so that restart is pressed while time stands still; it has to set the scale
    // back to 1 itself.
    ASSERT_TRUE(press(pause_button));
    Object* restart = rt->scene()->find_path("/Canvas/pause_window/restart");
    ASSERT_NE(restart, nullptr);
    int64_t loads = rt->scene_loads();
    ASSERT_TRUE(press(*restart));
    EXPECT_EQ(rt->time().time_scale(), 1);
    EXPECT_TRUE(st->clouds->get_bool("close"));
    for (int i = 0; i < 49; ++i) rt->frame(0.02);
    EXPECT_EQ(rt->scene_loads(), loads);  // 0.98 s: still closing
    // 50 frames come to 1.00 s, where rounding could leave the sum just short of the second; the
    // 51st takes it to 1.02 s, clearly past.
    rt->frame(0.02);
    rt->frame(0.02);
    EXPECT_EQ(rt->scene_loads(), loads + 1);
    EXPECT_EQ(rt->scene()->build_index(), 7);
}

TEST_F(Hud, ExitsLoadTheirBuildIndexAndTheMenuPastTheLastLevel) {
    // loads is the build index expected after the press: restart keeps the level, home is the menu
    // at 0, next adds one, and after level 30 it leads to the menu.
    struct Case {
        int level;
        const char* button;  // on the win panel
        int loads;
    } cases[] = {{7, "restart", 7}, {7, "home", 0}, {7, "next", 8}, {30, "next", 0}};
    for (const Case& c : cases) {
        // The menu's first run, which the home exit reaches, reset the profile.
        profile(100, 20, 0);
        // Without stars on record the win counts as a first one and sets the time scale to 0; a
        // repeated win would leave it at 1 and fail the assert below.
        hs.prefs.set_int("level_stars_" + std::to_string(c.level), 0);
        load(c.level);
        step();
        for (int p = 1; p < 4; ++p) st->players_hp[size_t(p)] = 0;
        step();
        ASSERT_EQ(rt->time().time_scale(), 0) << c.button;  // the first win froze the board
        Object* b = rt->scene()->find_path(std::string("/Canvas/win_panel/") + c.button);
        ASSERT_NE(b, nullptr) << c.button;
        ASSERT_TRUE(press(*b));
        // 60 frames are 1.2 s, enough for the second that passes between the press and the load.
        for (int i = 0; i < 60; ++i) rt->frame(0.02);
        ASSERT_NE(rt->scene(), nullptr);
        EXPECT_EQ(rt->scene()->build_index(), c.loads) << c.level << " " << c.button;
    }
}

}  // namespace
}  // namespace sky
