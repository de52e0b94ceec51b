// The three boosts: stock, cooldowns, the ice strike's targeting and the tornado's lap.
#include "match/tornado.h"
#include "match_fixture.h"

namespace sky {
namespace {

using Boosts = MatchTest;

Object& marker(Object* widget) { return *widget->child(boost_part::cooldown); }

// The human's turns: a roll of 1, the landing and the hand-over, until the token is back.
void one_turn(MatchTest& t) {
    t.roll_human(1);
    t.land_human();
    ASSERT_TRUE(press(*t.m->continue_but));
}

TEST_F(Boosts, EachIsBackAfterItsCountOfHandOvers) {
    struct Case {
        const char* name;
        int hand_overs;  // the one that ends the turn of use counts
    } cases[] = {{"tornado", 6}, {"ice", 3}, {"coins", 5}};
    for (const Case& c : cases) {
        hs.prefs.set_int("tornado", 3);
        hs.prefs.set_int("ice", 3);
        hs.prefs.set_int("coins", 3);
        load();
        step();
        Object* widget = std::string(c.name) == "tornado" ? st->UI_tornado
                         : std::string(c.name) == "ice"   ? st->UI_ice
                                                          : st->UI_money_boost;
        // The widget's own button, whether it shows or not.
        auto use = [&] { ASSERT_TRUE(widget->get<Button>()->click()); };
        use();
        if (m->vibor_ice) m->vibor_ice = false;  // the strike itself is not the point here
        ASSERT_TRUE(until([&] { return !st->tornado_have; }));
        EXPECT_TRUE(marker(widget).active_self()) << c.name;
        for (int h = 1; h <= c.hand_overs; ++h) {
            // Refused while cooling down, whatever the stock.
            int money = st->players_money[0];
            use();
            EXPECT_EQ(st->players_money[0], money) << c.name;
            EXPECT_FALSE(m->vibor_ice || m->create_tornado) << c.name;
            one_turn(*this);
            step();
            EXPECT_EQ(marker(widget).active_self(), h < c.hand_overs) << c.name << " " << h;
            ASSERT_TRUE(until([&] { return st->who_go == 0 && st->hodit_mojet; }));
        }
        EXPECT_EQ(hs.prefs.get_int(c.name), 2) << c.name;
    }
}

TEST_F(Boosts, StockAndTheProfileCount) {
    hs.prefs.set_int("coins", 0);
    load();
    step();
    press(*st->UI_money_boost);
    EXPECT_FALSE(marker(st->UI_money_boost).active_self());  // stock 0: nothing
    EXPECT_EQ(st->players_money[0], 100);

    // The tutorial's stock comes from the scene, yet the profile count still goes down, past 0.
    load("lessons");
    for (int i = 0; i < 3; ++i) step();
    int stock = st->money_boost;
    ASSERT_GT(stock, 0);
    m->money_but();
    EXPECT_EQ(st->money_boost, stock - 1);
    EXPECT_EQ(hs.prefs.get_int("coins"), -1);
    EXPECT_EQ(st->players_money[0], 300);
    EXPECT_EQ(sounds("coin_bonus"), 1);
    EXPECT_TRUE(marker(st->UI_money_boost).active_self());
    // A stock below 0, as such a profile gives a level, is none.
    st->money_boost = -1;
    marker(st->UI_money_boost).set_active(false);
    m->money_but();
    EXPECT_EQ(st->players_money[0], 300);
}

// The screen point over a tile, where a player taps it.
glm::vec2 over(MatchTest& t, int tile) {
    glm::vec3 p = t.m->camer->world_to_screen(t.tile(tile).position());
    return {p.x, p.y};
}

TEST_F(Boosts, TheIceStrikeHitsEveryPawnOnTheTappedTileTheHumanToo) {
    hs.prefs.set_int("ice", 1);
    load();
    step();
    put(2, 6);
    put(3, 6);
    // Player 1 stays with the human on tile 0.
    ASSERT_TRUE(press(*st->UI_ice));
    EXPECT_TRUE(m->vibor_ice);
    step();
    EXPECT_TRUE(tile(0).child(tile_part::ice_target)->active_self());
    EXPECT_TRUE(tile(6).child(tile_part::ice_target)->active_self());
    EXPECT_FALSE(tile(3).child(tile_part::ice_target)->active_self());
    // Roll and continue are held meanwhile.
    EXPECT_TRUE(press(*m->start_but));
    EXPECT_FALSE(st->dice_change);

    rt->pointer_press(over(*this, 0));
    step();
    EXPECT_FALSE(m->vibor_ice);
    EXPECT_EQ(st->players_hp[0], 70);
    EXPECT_EQ(st->players_hp[1], 70);
    EXPECT_EQ(st->players_hp[2], 100);
    EXPECT_EQ(floating(0), "-30");
    EXPECT_EQ(floating(1), "-30");
    EXPECT_TRUE(tile(0).child(tile_part::ice_hit)->active_self());
    EXPECT_EQ(sounds("ice_strike"), 1);
    step();
    EXPECT_FALSE(tile(6).child(tile_part::ice_target)->active_self());
    // The human can fall to his own strike.
    st->players_hp[0] = 20;
    m->vibor_ice = true;
    rt->pointer_press(over(*this, 0));
    step();
    EXPECT_TRUE(st->lose_panel->active_self());
}

// Out of aiming the targets are hidden on every fixed step, whatever showed one meanwhile: the
// pass that finds them hidden already does no work, so each way one comes back must be seen.
TEST_F(Boosts, NoIceTargetShowsWhileNoStrikeIsAimed) {
    struct Case {
        const char* what;
        std::function<void(MatchTest&)> show;
    };
    auto target = [](MatchTest& t, int k) { return t.tile(k).child(tile_part::ice_target); };
    const Case cases[] = {
        {"switched on", [&](MatchTest& t) { target(t, 3)->set_active(true); }},
        {"switched on twice over a frame",
         [&](MatchTest& t) {
             target(t, 3)->set_active(true);
             t.step();
             target(t, 5)->set_active(true);
         }},
        {"a shown one moved onto the board",
         [&](MatchTest& t) {
             Object& spare = t.rt->scene()->create("spare target");
             Object& tile = t.tile(4);
             Object* old = target(t, 4);
             // Child order is the contract: the old target goes and the spare takes its place.
             std::vector<Object*> after;
             for (int i = tile_part::ice_target + 1; i < tile.child_count(); ++i)
                 after.push_back(tile.child(i));
             old->set_parent(nullptr, false);
             spare.set_parent(&tile, false);
             for (Object* o : after) o->set_parent(&tile, false);
         }},
        {"a board list written through reflection names a tile with one shown",
         [&](MatchTest& t) {
             Object& spare = t.rt->scene()->create("spare tile");
             for (int i = 0; i <= tile_part::ice_target; ++i)
                 t.rt->scene()->create("part").set_parent(&spare, false);
             t.step();  // the objects made are seen, and the spare is not on the board yet
             Value::List board(t.m->obj.begin(), t.m->obj.end());
             board[3] = &spare;
             std::string why;
             ASSERT_TRUE(class_info<main>().field("obj")->set(*t.m, board, why)) << why;
         }},
        {"made, shown, on a tile that had none",
         [&](MatchTest& t) {
             Object& spare = t.rt->scene()->create("spare tile");
             for (int i = 0; i < tile_part::ice_target; ++i)
                 t.rt->scene()->create("part").set_parent(&spare, false);
             Value::List board(t.m->obj.begin(), t.m->obj.end());
             board[3] = &spare;
             std::string why;
             ASSERT_TRUE(class_info<main>().field("obj")->set(*t.m, board, why)) << why;
             t.step();  // the board is seen with a tile lacking its target
             t.rt->scene()->create("late target", &spare).set_active(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        step(2);
        ASSERT_FALSE(m->vibor_ice);
        c.show(*this);
        step();
        for (int k = 0; k + 1 < int(m->obj.size()); ++k)
            EXPECT_FALSE(target(*this, k)->active_self()) << "tile " << k;
    }
}

TEST_F(Boosts, TheTornadoLapsFromTheHumansTileAndHitsItsOpponentsLast) {
    hs.prefs.set_int("tornado", 1);
    load();
    step();
    put(2, 7);
    put(3, 19);  // the last tile before the closing element
    // A spinning pawn root must not carry the tornado off its path.
    m->_speed_rotate = 7;
    ASSERT_TRUE(press(*st->UI_tornado));
    EXPECT_TRUE(st->tornado_have);
    step();
    Object* eye = rt->scene()->find_with_tag("MainCamera");
    tornado* t = nullptr;
    for (auto& r : rt->scene()->roots())
        if (auto* found = r->get<tornado>()) t = found;
    ASSERT_NE(t, nullptr);  // at the top level
    EXPECT_NE(eye, nullptr);
    EXPECT_EQ(t->number, 0);
    EXPECT_EQ(t->krug, 1);

    std::vector<int> order;
    std::vector<float> hp = st->players_hp;
    bool blocked = true;
    int steps = 0;
    while (st->tornado_have && steps++ < 2000) {
        blocked &= press(*m->start_but) && !st->dice_change;
        step();
        for (int p = 1; p < 4; ++p)
            if (st->players_hp[size_t(p)] != hp[size_t(p)]) order.push_back(p);
        hp = st->players_hp;
    }
    ASSERT_FALSE(st->tornado_have);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
    for (int p = 1; p < 4; ++p) EXPECT_EQ(st->players_hp[size_t(p)], 50) << p;
    EXPECT_EQ(st->players_hp[0], 100);  // never the human
    EXPECT_EQ(floating(1), "-50");
    step();
    for (auto& r : rt->scene()->roots()) EXPECT_EQ(r->get<tornado>(), nullptr);
    EXPECT_TRUE(press(*m->start_but));
    EXPECT_TRUE(st->dice_change);
}

// Using a boost takes one from the stored count where it stands, so a count changed behind the
// match's back (its own stock is read at the start) stays at the lower 32-bit limit.
TEST_F(Boosts, UsingOneAtTheLowerCounterLimitKeepsTheLimit) {
    hs.prefs.set_int("coins", 1);
    load();
    step();
    hs.prefs.set_int("coins", INT32_MIN);
    ASSERT_TRUE(st->UI_money_boost->get<Button>()->click());
    EXPECT_EQ(hs.prefs.get_int("coins"), INT32_MIN);
    EXPECT_EQ(st->players_money[0], 300);
}

// A boost that a press could not use fades before it is pressed: no stock, or cooling down.
TEST_F(Boosts, ABoostThatCannotActLooksSpent) {
    hs.prefs.set_int("tornado", 1);
    hs.prefs.set_int("ice", 0);
    hs.prefs.set_int("coins", 2);
    load();
    ASSERT_TRUE(until([&] { return st->UI_money_boost->active_self(); }));
    step();
    auto spent = [](Object* w) { return w->get<Button>()->dimmed; };
    EXPECT_FALSE(spent(st->UI_tornado));
    EXPECT_TRUE(spent(st->UI_ice));
    EXPECT_FALSE(spent(st->UI_money_boost));
    // The look takes no press away: the spent ice strike's press still reaches its handler.
    EXPECT_TRUE(press(*st->UI_ice));
    EXPECT_FALSE(m->vibor_ice);
    ASSERT_TRUE(press(*st->UI_money_boost));
    step();
    EXPECT_TRUE(spent(st->UI_money_boost)) << "cooling down, one coin bonus still in stock";
    EXPECT_EQ(st->money_boost, 1);
}

}  // namespace
}  // namespace sky
