// Walking, the lap wrap and the closing element, occupancy, slots and destination markers.
#include <functional>
#include <glm/geometric.hpp>

#include "match_fixture.h"

namespace sky {
namespace {

using Walk = MatchTest;

// The QA board has 20 tiles and 21 elements: element 20 closes the loop where tile 0 stands.
TEST_F(Walk, TheLapWrapsThroughTheClosingElement) {
    struct Case {
        int from, roll, dest;
    } cases[] = {{18, 3, 1}, {17, 3, 0}, {14, 6, 0}, {19, 1, 0}, {3, 4, 7}};
    for (const Case& c : cases) {
        load();
        put(0, c.from);
        step();
        roll_human(c.roll);
        std::vector<int> reached{m->number_moment};
        bool aimed_at_closing_slot = false;
        while (!(m->continue_but->active_self())) {
            step();
            // -1, between the closing element and tile 0, may last no longer than a step.
            if (m->number_moment != reached.back() && m->number_moment != -1) {
                reached.push_back(m->number_moment);
                // Reaching the closing element means standing at its slot anchor 0: it is
                // counted as holding no pawn, whatever the board arrays say.
                if (m->number_moment == 20)
                    aimed_at_closing_slot =
                        distance(pawn(0).position(), slot(20, 0).position()) < 0.1f;
            }
            ASSERT_LT(reached.size(), 30u);
        }
        std::vector<int> want;
        int n = c.from;
        bool crossed = c.from + c.roll >= 20;
        while (n != (crossed ? 20 : c.dest)) want.push_back(n++);
        if (crossed) {
            want.push_back(20);
            for (int t = 0; t <= c.dest; ++t) want.push_back(t);
        } else {
            want.push_back(c.dest);
        }
        EXPECT_EQ(reached, want) << c.from << "+" << c.roll;
        EXPECT_EQ(m->number, c.dest);
        EXPECT_EQ(m->krug, crossed ? 1 : 0);
        EXPECT_EQ(m->krug_moment, m->krug);
        EXPECT_EQ(aimed_at_closing_slot, crossed);
        EXPECT_EQ(st->numbers_players[size_t(c.dest)], c.dest == 0 ? 4 : 1);
        EXPECT_EQ(pawn(0).parent(), &occupants(c.dest));
    }
}

TEST_F(Walk, ArrivalsTakeTheSlotOfTheCountAndPassersWalkThroughIt) {
    load();
    for (int p = 1; p < 4; ++p) st->players_money[size_t(p)] = 0;
    // Three opponents stay on tile 0; the human, two tiles before the end, passes them.
    put(0, 18);
    step();
    roll_human(3);
    bool through_slot_3 = false, seen = false;
    while (!m->continue_but->active_self()) {
        step();
        if (m->number_moment == 0 && !seen) {
            seen = true;
            through_slot_3 = distance(pawn(0).position(), slot(0, 3).position()) < 0.1f;
        }
    }
    EXPECT_TRUE(through_slot_3);
    EXPECT_EQ(st->numbers_players[0], 3);  // walking through counts nowhere
    ASSERT_TRUE(press(*m->continue_but));

    // P1 then lands on tile 1, where the human stands: slot 1, child 1.
    rt->random().queue(1);
    ASSERT_TRUE(until([&] { return ai[1]->have_step && ai[1]->number == 1; }));
    EXPECT_EQ(st->numbers_players[1], 2);
    EXPECT_EQ(occupants(1).child(0), &pawn(0));
    EXPECT_EQ(occupants(1).child(1), &pawn(1));
    EXPECT_LT(distance(pawn(1).position(), slot(1, 1).position()), 0.1f);
    EXPECT_LT(distance(pawn(0).position(), slot(1, 0).position()), 0.1f);
    EXPECT_EQ(st->numbers_players[0], 2);  // the roll took P1 off tile 0
}

TEST_F(Walk, DestinationMarkersShowDuringTheWalkOnly) {
    load();
    step();
    roll_human(4);
    Object& marker = *tile(4).child(tile_part::destination);
    bool during_die = false, during_walk = false;
    while (!m->continue_but->active_self()) {
        step();
        if (st->dice_change)
            during_die |= marker.active_self();
        else if (!m->standing_at_destination())
            during_walk |= marker.active_self();
    }
    EXPECT_FALSE(during_die);
    EXPECT_TRUE(during_walk);
    EXPECT_FALSE(marker.active_self());
    EXPECT_TRUE(anim(0).get_bool("run"));
    step();  // standing from the next step on
    EXPECT_FALSE(anim(0).get_bool("run"));
}

// A lap-crossing pawn stands still while another die rolls.
TEST_F(Walk, APendingWalkWaitsForTheDie) {
    load();
    put(0, 18);
    step();
    roll_human(3);
    glm::vec3 at = pawn(0).position();
    while (st->dice_change) {
        EXPECT_EQ(pawn(0).position(), at);
        step();
    }
    step(2);
    EXPECT_NE(pawn(0).position(), at);
}

// The walk keeps what it read from one step to the next; a pawn moved by hand in between (a
// test, a restored place) walks on from where it was put, towards the same stand.
TEST_F(Walk, APawnMovedDuringItsWalkGoesOnFromWhereItWasPut) {
    load();
    step();
    roll_human(4);
    ASSERT_TRUE(until([&] { return !st->dice_change; }));
    step(3);
    ASSERT_FALSE(m->standing_at_destination());
    const glm::vec3 put_at = pawn(0).local_position + glm::vec3(1.0f, 0, 0);
    pawn(0).local_position = put_at;
    const glm::vec3 world = pawn(0).position();
    step();
    EXPECT_LE(distance(pawn(0).position(), world), m->_speed * 1.001f);
    EXPECT_GT(distance(pawn(0).position(), world), 0.0f);
    land_human();
    EXPECT_LT(distance(pawn(0).position(), slot(4, 0).position()), 0.1f);
}

// A walking pawn is put where the step takes it in the world, under whatever its parent became:
// a parent moved, turned and scaled mid-walk neither carries the pawn off nor throws it.
TEST_F(Walk, AStepPlacesThePawnInTheWorldUnderAParentMovedMidWalk) {
    load();
    put(0, 2);
    step();
    roll_human(4);
    ASSERT_TRUE(until([&] { return !st->dice_change; }));
    step(2);
    Object& parent = occupants(2);
    ASSERT_EQ(pawn(0).parent(), &parent);
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 world = pawn(0).position();
        parent.local_position += glm::vec3(3.0f, 0.5f, -2.0f);
        parent.local_rotation = glm::angleAxis(0.7f, glm::vec3(0, 1, 0)) * parent.local_rotation;
        parent.local_scale *= 1.5f;
        step();
        EXPECT_LE(distance(pawn(0).position(), world), m->_speed * 1.001f) << "step " << i;
    }
    land_human();
    EXPECT_LT(distance(pawn(0).position(), slot(6, 0).position()), 0.1f);
}

// A walking pawn's body faces its way at every step: onto each next stand, and again at once
// after something else turned it mid-walk (a blow, a test, a restored match).
TEST_F(Walk, AWalkingPawnFacesItsWayAtEveryStepEvenAfterBeingTurnedAway) {
    load();
    step();
    roll_human(5);
    ASSERT_TRUE(until([&] { return !st->dice_change; }));
    Object& body = *pawn(0).child(pawn_part::body);
    const auto faces_its_way = [&](glm::vec3 from) {
        const glm::vec3 way = pawn(0).position() - from;
        return glm::length(way) == 0 || glm::dot(body.forward(), glm::normalize(way)) > 0.999f;
    };
    int steps = 0, turned = 0;
    while (!m->standing_at_destination() && steps < 500) {
        const glm::vec3 from = pawn(0).position();
        if (steps % 3 == 1) {
            body.local_rotation = glm::angleAxis(2.0f, glm::vec3(0, 1, 0)) * body.local_rotation;
            ++turned;
        }
        step();
        EXPECT_TRUE(faces_its_way(from)) << "step " << steps;
        ++steps;
    }
    EXPECT_GT(turned, 1);
    EXPECT_EQ(m->number_moment, 5);
}

// A pawn waiting for its turn has nothing to do step after step, and its steps say so cheaply;
// whatever changes what it stands on or shows is still put right, or acted on, at the next step.
TEST_F(Walk, AWaitingPawnsStepStillPutsRightWhatChangedMeanwhile) {
    struct Case {
        const char* what;
        std::function<void(MatchTest&)> change;
        std::function<bool(MatchTest&)> put_right;
    };
    const Case cases[] = {
        {"the buy button shown", [](MatchTest& t) { t.m->butt_buy->set_active(true); },
         [](MatchTest& t) { return !t.m->butt_buy->active_self(); }},
        {"an upgrade button shown", [](MatchTest& t) { t.m->butt_upgrade[1]->set_active(true); },
         [](MatchTest& t) { return !t.m->butt_upgrade[1]->active_self(); }},
        {"the human's pawn taken off its tile",
         [](MatchTest& t) { t.pawn(0).set_parent(nullptr, true); },
         [](MatchTest& t) { return t.pawn(0).parent() == &t.occupants(0); }},
        {"the human's tile set by hand, nothing else moving",
         [](MatchTest& t) { t.m->number = t.m->number_moment = 4; },
         [](MatchTest& t) { return t.pawn(0).parent() == &t.occupants(4); }},
        {"a boost's hand-overs past its cooldown",
         [](MatchTest& t) {
             std::string why;
             ASSERT_TRUE(class_info<main>().field("boost")->set(*t.m, Value::List{0, 9, 0}, why))
                 << why;
             t.st->UI_ice->child(boost_part::cooldown)->set_active(true);
         },
         [](MatchTest& t) {
             return !t.st->UI_ice->child(boost_part::cooldown)->active_self() &&
                    equal(field(*t.m, "boost"), Value::List{0, 0, 0});
         }},
        {"an opponent's destination raised by hand", [](MatchTest& t) { t.ai[2]->number = 3; },
         [](MatchTest& t) { return t.anim(2).get_bool("run"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        st->who_go = 1;  // the opponents' turn: nobody rolls, every pawn waits
        st->hodit_mojet = false;
        step(5);
        c.change(*this);
        step();
        EXPECT_TRUE(c.put_right(*this));
    }
}

}  // namespace
}  // namespace sky
