// The tutorial: its lesson stages, their events and gates, the scripted dice and its win.
#include "content/level_file.h"
#include "match_fixture.h"
#include "tools/bot.h"

namespace sky {
namespace {

using Lessons = MatchTest;

std::vector<std::string> lesson_events(const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.find("_train") != std::string::npos) out.push_back(e);
    return out;
}

TEST_F(Lessons, TheWindowWalksThroughTheStagesLoggingEachOnce) {
    load("lessons");
    step(3);
    EXPECT_EQ(st->id_LVL, lessons_build_index);
    EXPECT_TRUE(m->lossons);
    EXPECT_EQ(hs.analytics.events.front(), "step_109");
    EXPECT_EQ(hs.analytics.events[1], "Level_100");
    auto shown = [&](Object* o) { return o->active_self(); };
    Object* window = m->windows_lessons;
    auto text = [&](int k) { return m->lessons_text[size_t(k)]; };
    auto cursor = [&](int k) { return m->lessons_kursor[size_t(k)]; };
    EXPECT_TRUE(shown(window));
    EXPECT_TRUE(shown(text(0)));
    EXPECT_TRUE(shown(m->button_lessons));
    EXPECT_FALSE(window->get<UiRect>()->anchor_min == glm::vec2(0) &&
                 window->get<UiRect>()->anchor_max == glm::vec2(1));  // not over the whole screen
    // Nothing shows the boosts before ten scripted rolls, though the roll button shows.
    EXPECT_TRUE(m->start_but->active_self());
    EXPECT_FALSE(st->UI_tornado->active_self());

    ASSERT_TRUE(press(*m->button_lessons));
    step();
    EXPECT_TRUE(shown(text(1)) && shown(cursor(0)));
    EXPECT_FALSE(shown(text(0)));
    ASSERT_TRUE(press(*m->button_lessons));
    step();
    EXPECT_TRUE(shown(text(2)) && shown(cursor(1)));
    EXPECT_FALSE(shown(text(1)) || shown(cursor(0)));
    ASSERT_TRUE(press(*m->button_lessons));
    step(2);
    EXPECT_EQ(m->hod_lessons, 3);
    EXPECT_FALSE(shown(window) || shown(text(2)) || shown(cursor(1)) || shown(m->button_lessons));
    EXPECT_EQ(
        lesson_events(hs.analytics.events),
        (std::vector<std::string>{"step_2_train", "step_3_train", "step_4_train", "step_5_train"}));

    // Stage 3: the turn ends only after two captures or upgrades.
    ASSERT_TRUE(until([&] { return m->start_but->active_self(); }));
    ASSERT_TRUE(press(*m->start_but));
    EXPECT_EQ(m->number, m->hod[0]);
    land_human();
    step();
    ASSERT_TRUE(press(*m->butt_buy));
    press(*m->continue_but);
    EXPECT_EQ(st->who_go, 0);
    EXPECT_EQ(m->hod_lessons, 3);
    step();
    ASSERT_TRUE(press(*m->butt_upgrade[0]));
    ASSERT_TRUE(press(*m->continue_but));
    EXPECT_EQ(st->who_go, 1);
    EXPECT_EQ(m->hod_lessons, 4);
    step();
    EXPECT_TRUE(shown(window) && shown(text(3)) && shown(m->button_lessons));
    ASSERT_TRUE(press(*m->button_lessons));
    step();
    EXPECT_EQ(m->hod_lessons, 5);
    EXPECT_FALSE(shown(window) || shown(text(3)) || shown(m->button_lessons));

    // Stage 5 waits for the tenth scripted roll.
    m->number_hodes = 9;
    step(2);
    EXPECT_EQ(m->hod_lessons, 5);
    m->number_hodes = 10;
    step(2);
    EXPECT_EQ(m->hod_lessons, 6);
    EXPECT_TRUE(shown(window) && shown(text(4)));
    EXPECT_EQ(lesson_events(hs.analytics.events).back(), "step_8_train");
    EXPECT_EQ(lesson_events(hs.analytics.events).size(), 7u);
}

// A player who follows the lessons, whichever way he buys: stage 6 holds his turn, the boosts
// show, and they win the tutorial.
TEST_F(Lessons, FollowingTheLessonsWinsWithTheBoosts) {
    for (auto style : {MatchBot::Style::greedy, MatchBot::Style::thrifty}) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            hs.prefs.set_int("almaz", 0);
            hs.prefs.set_int("box_lvl4", 0);
            hs.prefs.set_int("lessons", 0);
            hs.analytics.events.clear();
            load("lessons");
            rt->random().reseed(seed);
            MatchBot bot(*rt, style);
            bool held = false;
            for (int i = 0; i < 60 * 600 && !bot.outcome().over(); ++i) {
                bot.frame(1.0 / 60);
                if (m->hod_lessons == 6 &&
                    (m->start_but->active_self() || m->continue_but->active_self())) {
                    held = true;
                    EXPECT_TRUE(st->UI_tornado->active_self());
                }
            }
            MatchBot::Outcome end = bot.outcome();
            ASSERT_TRUE(end.won) << seed;
            EXPECT_GE(m->number_hodes, 10) << seed;
            EXPECT_EQ(m->hod_lessons, 7);
            EXPECT_FALSE(m->windows_lessons->active_self());
            EXPECT_FALSE(m->lessons_text[4]->active_self());
            EXPECT_EQ(hs.prefs.get_int("lessons"), 1);
            EXPECT_EQ(hs.prefs.get_int("almaz"), 25);
            EXPECT_EQ(hs.prefs.get_int("box_lvl4"), 1);
            EXPECT_TRUE(st->cases_UI_[3]->active_self());
            EXPECT_EQ(end.stars, 3);
            EXPECT_FALSE(hs.prefs.has("level_stars_100"));
            EXPECT_EQ(rt->time().time_scale(), 0);
            std::vector<std::string> events = lesson_events(hs.analytics.events);
            ASSERT_EQ(events.size(), 7u) << seed;
            EXPECT_EQ(events.back(), "step_8_train");
            EXPECT_TRUE(held) << seed;
        }
    }
}

// The tutorial pays on every win, so its win panel leads only home (a restart there would farm
// it); before the win the pause window's restart replays it from stage 0, and stage 7 logs its
// event in the transition second.
TEST_F(Lessons, TheWinLeadsOnlyHomeAndRestartReplaysFromThePause) {
    load("lessons");
    step(3);
    for (int p = 1; p < 4; ++p) st->players_hp[size_t(p)] = 0;
    step();
    ASSERT_EQ(m->hod_lessons, 7);
    for (const char* gone : {"restart", "next"})
        EXPECT_EQ(rt->scene()->find_path(std::string("/Canvas/win_panel/") + gone), nullptr);
    hs.analytics.events.clear();
    ASSERT_TRUE(press(*rt->scene()->find_path("/Canvas/win_panel/home")));
    for (int i = 0; i < 55; ++i) rt->frame(0.02);
    EXPECT_EQ(lesson_events(hs.analytics.events), (std::vector<std::string>{"step_9_train"}));
    EXPECT_EQ(rt->scene()->build_index(), 0);  // the menu

    load("lessons");
    step(3);
    ASSERT_TRUE(press(*m->button_lessons));
    step();
    ASSERT_EQ(m->hod_lessons, 1);
    ASSERT_TRUE(press(*rt->scene()->find_path("/Canvas/pause")));
    step();
    ASSERT_TRUE(press(*rt->scene()->find_path("/Canvas/pause_window/restart")));
    for (int i = 0; i < 55; ++i) rt->frame(0.02);
    ASSERT_NE(rt->scene()->find_with_tag("MainCamera"), nullptr);
    bind();
    EXPECT_TRUE(m->lossons);
    EXPECT_EQ(m->hod_lessons, 0);
    EXPECT_EQ(m->number_hodes, 0);
}

// A player who does what the lessons say, press by press: he buys twice on his first tile,
// plays three turns, and at the sixth lesson uses the coins, the tornado and then the ice strike
// on the one rival the tornado leaves. Every boost is used before the last rival falls, and no
// rival loses a hit point before the boosts.
TEST_F(Lessons, TheScriptedCourseTeachesAllThreeBoosts) {
    load("lessons");
    step(3);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(press(*m->button_lessons));
        step();
    }
    ASSERT_TRUE(until([&] { return m->start_but->active_self(); }));
    ASSERT_TRUE(press(*m->start_but));
    land_human();
    step();
    ASSERT_TRUE(press(*m->butt_buy));
    step();
    ASSERT_TRUE(press(*m->butt_upgrade[0]));
    ASSERT_TRUE(press(*m->continue_but));
    step();
    ASSERT_TRUE(press(*m->button_lessons));  // the fourth lesson read
    for (int turn = 2; turn <= 3; ++turn) {
        ASSERT_TRUE(until([&] { return st->who_go == 0 && m->start_but->active_self(); }));
        ASSERT_TRUE(press(*m->start_but));
        land_human();
        ASSERT_TRUE(press(*m->continue_but)) << turn;
    }
    // The sixth lesson holds his fourth turn; the rivals are untouched and stand apart.
    ASSERT_TRUE(until([&] { return st->who_go == 0 && st->UI_tornado->active_self(); }));
    EXPECT_EQ(m->hod_lessons, 6);
    EXPECT_EQ(std::vector<float>(st->players_hp.begin() + 1, st->players_hp.end()),
              (std::vector<float>{40, 40, 70}));
    const int tough = 3;
    const int tough_tile = st->all_players[tough]->get<AI>()->number;

    const int coins = st->players_money[0];
    ASSERT_TRUE(press(*st->UI_money_boost));
    EXPECT_EQ(st->players_money[0], coins + 200);
    ASSERT_TRUE(press(*st->UI_tornado));
    ASSERT_TRUE(until([&] { return !st->tornado_have; }));
    step();
    EXPECT_TRUE(st->players_death[1] && st->players_death[2]);
    EXPECT_FALSE(st->players_death[tough]);
    EXPECT_EQ(st->players_hp[tough], 20);
    EXPECT_FALSE(st->win_panel->active_self());

    ASSERT_TRUE(press(*st->UI_ice));
    step();
    glm::vec3 p = m->camer->world_to_screen(tile(tough_tile).position());
    rt->pointer_press({p.x, p.y});
    step();
    EXPECT_TRUE(st->players_death[tough]);
    EXPECT_TRUE(st->win_panel->active_self());
    EXPECT_EQ(m->hod_lessons, 7);
    EXPECT_EQ(st->tornado_count + st->ice_count + st->money_boost, 0) << "all three used";
    EXPECT_EQ(hs.prefs.get_int("lessons"), 1);
}

}  // namespace
}  // namespace sky
