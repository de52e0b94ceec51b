// The start, fixed and frame passes as walks of the running order: what a step brings to life
// or ends ahead of the walk is seen in the same pass, what it changes behind the walk waits for
// the next one; and world transforms follow every change to the chain above an object.
#include <glm/gtc/matrix_transform.hpp>

#include "engine_fixture.h"

namespace sky {
namespace {

// Switches `target` on or off from one of its own engine calls, once.
class switcher final : public Behaviour<switcher> {
public:
    Journal* journal = nullptr;
    std::string when;  // "start", "fixed" or "update"
    Object* target = nullptr;
    bool to = true;
    bool spawn = false;  // instead: a copy of `target` at the top level
    bool done = false;

    void act(const char* call) {
        if (journal) journal->push_back(std::string("s.") + call);
        if (done || when != call || !target) return;
        done = true;
        if (spawn)
            scene().instantiate(*target).set_active(true);
        else
            target->set_active(to);
    }
    void start() override { act("start"); }
    void fixed_update() override { act("fixed"); }
    void update() override { act("update"); }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(switcher, when),
        SKY_FIELD(switcher, target),
        SKY_FIELD(switcher, to),
        SKY_FIELD(switcher, spawn),
        SKY_FIELD(switcher, done));
    // clang-format on
};

// Sleeps at its frame step when told to; wakes when roused.
class dozer final : public Behaviour<dozer> {
public:
    Journal* journal = nullptr;
    bool doze = false;

    void fixed_update() override { journal->push_back("d.fixed"); }
    void update() override {
        journal->push_back("d.update");
        if (doze) sleep();
    }
    void rouse() {
        doze = false;
        wake();
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(dozer, doze));
    // clang-format on
};

// Switches `target` off, or moves it under `to`, from its own on_enable, once.
class enable_switcher final : public Behaviour<enable_switcher> {
public:
    Object* target = nullptr;
    Object* to = nullptr;  // none: switch the target off
    bool done = false;

    void on_enable() override {
        if (done || !target) return;
        done = true;
        if (to)
            target->set_parent(to, false);
        else
            target->set_active(false);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(enable_switcher, target),
        SKY_FIELD(enable_switcher, to),
        SKY_FIELD(enable_switcher, done));
    // clang-format on
};

struct PassesTest : EngineTest {};

TEST_F(PassesTest, ASleeperSkipsOnlyItsFrameStepsUntilWokenAndACopyStartsAwake) {
    Object* held = nullptr;
    load([&](Scene& s) {
        add_probe(s.create("before"), "before");
        held = &s.create("dozer");
        held->add<dozer>().journal = &journal;
        add_probe(s.create("after"), "after");
    });
    dozer& d = *held->get<dozer>();
    runtime->frame(0.02);
    take();
    const Journal awake{"before.fixed",  "d.fixed",  "after.fixed",
                        "before.update", "d.update", "after.update"};
    const Journal asleep{"before.fixed", "d.fixed", "after.fixed", "before.update", "after.update"};
    d.doze = true;
    runtime->frame(0.02);
    EXPECT_EQ(take(), awake) << "it sleeps after the step that asks";
    runtime->frame(0.02);
    EXPECT_EQ(take(), asleep);
    held->set_active(false);
    held->set_active(true);
    runtime->frame(0.02);
    EXPECT_EQ(take(), asleep) << "switched off and on, it sleeps still";
    Object& copy = scene().instantiate(*held);
    copy.get<dozer>()->doze = false;
    d.rouse();
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"before.fixed", "d.fixed", "after.fixed", "d.fixed", "before.update",
                               "d.update", "after.update", "d.update"}))
        << "woken in its place, and its copy awake";
}

// Asleep from its awake, before any step: what holds its frame steps holds neither its start
// nor its fixed steps.
class early_dozer final : public Behaviour<early_dozer> {
public:
    Journal* journal = nullptr;
    bool roused = false;

    void awake() override { sleep(); }
    void start() override { journal->push_back("e.start"); }
    void fixed_update() override { journal->push_back("e.fixed"); }
    void update() override { journal->push_back("e.update"); }
    void rouse() {
        roused = true;
        wake();
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(early_dozer, roused));
    // clang-format on
};

TEST_F(PassesTest, ASleeperFromItsAwakeStartsOnceAndTakesItsFixedStepsAsleep) {
    Object* held = nullptr;
    load([&](Scene& s) {
        held = &s.create("early");
        held->add<early_dozer>().journal = &journal;
    });
    early_dozer& e = *held->get<early_dozer>();
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"e.start", "e.fixed"}));
    runtime->frame(0.02);
    EXPECT_EQ(take(), Journal{"e.fixed"});
    e.rouse();
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"e.fixed", "e.update"})) << "woken, it starts no second time";
    scene().instantiate(*held);
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"e.start", "e.fixed", "e.fixed", "e.update"}))
        << "its copy, asleep from its own awake, starts before the passes";
}

// Rouses a dozer from its own frame step, once asked.
class rouser final : public Behaviour<rouser> {
public:
    Journal* journal = nullptr;
    dozer* target = nullptr;
    bool now = false;

    void update() override {
        journal->push_back("r.update");
        if (std::exchange(now, false)) target->rouse();
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(rouser, now));
    // clang-format on
};

// A sleeper woken ahead of the frame pass takes its step in it; one woken behind it waits for
// the next frame, as if it had been asleep in neither.
TEST_F(PassesTest, ASleeperWokenInThePassStepsWhereItsOrderPlacesIt) {
    for (const bool rouser_first : {true, false}) {
        SCOPED_TRACE(rouser_first ? "woken ahead" : "woken behind");
        dozer* d = nullptr;
        rouser* r = nullptr;
        load([&](Scene& s) {
            auto make_rouser = [&] {
                r = &s.create("rouser").add<rouser>();
                r->journal = &journal;
            };
            if (rouser_first) make_rouser();
            d = &s.create("dozer").add<dozer>();
            d->journal = &journal;
            if (!rouser_first) make_rouser();
            r->target = d;
        });
        d->doze = true;
        runtime->frame(0.02);
        runtime->frame(0.02);
        take();
        r->now = true;
        runtime->frame(0.02);
        const Journal ahead{"d.fixed", "r.update", "d.update"};
        const Journal behind{"d.fixed", "r.update"};
        EXPECT_EQ(take(), rouser_first ? ahead : behind);
        runtime->frame(0.02);
        const Journal both = rouser_first ? Journal{"d.fixed", "r.update", "d.update"}
                                          : Journal{"d.fixed", "d.update", "r.update"};
        EXPECT_EQ(take(), both) << "awake from then on";
    }
}

TEST_F(PassesTest, APassSeesChangesAheadOfItAndLeavesThoseBehindItForTheNext) {
    struct Case {
        const char* what;
        const char* when;
        const char* target;  // "before" (made before the switcher) or "after"
        bool to;
        bool spawn;
        Journal first, second;  // the journal of the frame it happens in and of the next
    };
    const Case cases[] = {
        {"on ahead in the frame pass",
         "update",
         "after",
         true,
         false,
         {"before.start", "s.start", "before.fixed", "s.fixed", "before.update", "s.update",
          "after.enable", "after.start", "after.update"},
         {"before.fixed", "s.fixed", "after.fixed", "before.update", "s.update", "after.update"}},
        {"on behind in the frame pass",
         "update",
         "before",
         true,
         false,
         {"s.start", "after.start", "s.fixed", "after.fixed", "s.update", "before.enable",
          "after.update"},
         {"before.start", "before.fixed", "s.fixed", "after.fixed", "before.update", "s.update",
          "after.update"}},
        {"off ahead in the fixed pass",
         "fixed",
         "after",
         false,
         false,
         {"before.start", "s.start", "after.start", "before.fixed", "s.fixed", "after.disable",
          "before.update", "s.update"},
         {"before.fixed", "s.fixed", "before.update", "s.update"}},
        {"on ahead in the start pass",
         "start",
         "after",
         true,
         false,
         {"before.start", "s.start", "after.enable", "after.start", "before.fixed", "s.fixed",
          "after.fixed", "before.update", "s.update", "after.update"},
         {"before.fixed", "s.fixed", "after.fixed", "before.update", "s.update", "after.update"}},
        // Behind the start pass: started before its first step instead.
        {"on behind in the start pass",
         "start",
         "before",
         true,
         false,
         {"s.start", "before.enable", "after.start", "before.start", "before.fixed", "s.fixed",
          "after.fixed", "before.update", "s.update", "after.update"},
         {"before.fixed", "s.fixed", "after.fixed", "before.update", "s.update", "after.update"}},
        {"a copy made in the frame pass",
         "update",
         "after",
         true,
         true,
         {"before.start", "s.start", "before.fixed", "s.fixed", "before.update", "s.update",
          "after.awake", "after.enable"},
         {"after.start", "before.fixed", "s.fixed", "after.fixed", "before.update", "s.update",
          "after.update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load([&](Scene& s) {
            Object& before = s.create("before");
            add_probe(before, "before");
            Object& sw = s.create("switcher");
            auto& w = sw.add<switcher>();
            w.journal = &journal;
            w.when = c.when;
            w.to = c.to;
            w.spawn = c.spawn;
            Object& after = s.create("after");
            add_probe(after, "after");
            Object& target = std::string(c.target) == "before" ? before : after;
            // The target starts out the other way round (a copy's original stays off).
            target.set_active(c.spawn ? false : !c.to);
            w.target = &target;
        });
        take();
        runtime->frame(0.02);
        EXPECT_EQ(take(), c.first);
        runtime->frame(0.02);
        EXPECT_EQ(take(), c.second);
    }
}

// Enough components come to life ahead of the walk that the running list grows past what it
// held: the walk goes on from its place in the grown list, each of them stepped once, in order.
TEST_F(PassesTest, AStepThatGrowsTheRunningListLeavesTheWalkInItsPlace) {
    constexpr int count = 100;
    std::vector<Object*> crowd;
    load([&](Scene& s) {
        add_probe(s.create("before"), "before");
        auto& w = s.create("switcher").add<switcher>();
        w.when = "update";
        Object& all = s.create("crowd");
        all.set_active(false);
        w.target = &all;
        for (int i = 0; i < count; ++i) {
            crowd.push_back(&s.create("p", &all));
            add_probe(*crowd.back(), "p" + std::to_string(i));
        }
        add_probe(s.create("after"), "after");
    });
    runtime->frame(0.02);
    Journal updates;
    for (const std::string& e : take())
        if (e.ends_with(".update")) updates.push_back(e);
    Journal expected{"before.update"};
    for (int i = 0; i < count; ++i) expected.push_back("p" + std::to_string(i) + ".update");
    expected.push_back("after.update");
    EXPECT_EQ(updates, expected);
    runtime->frame(0.02);
    for (Object* p : crowd) EXPECT_EQ(p->get<probe>()->frames, 2);
}

TEST_F(PassesTest, DestroyedCopiesLeaveThePassesAndTheRestRunInTheirOrder) {
    Object* tmpl = nullptr;
    load([&](Scene& s) {
        add_probe(s.create("first"), "first");
        tmpl = &s.create_template("copy");
        add_probe(*tmpl, "copy");
        add_probe(s.create("last"), "last");
    });
    std::vector<Object*> copies;
    for (int i = 0; i < 4; ++i) {
        Object& o = scene().instantiate(*tmpl);
        o.get<probe>()->label = "c" + std::to_string(i);
        o.get<probe>()->others = copies;  // references to the older copies
        copies.push_back(&o);
    }
    runtime->frame(0.02);
    take();
    scene().destroy(*copies[1]);
    scene().destroy(*copies[3]);
    runtime->frame(0.02);
    take();
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"first.fixed", "last.fixed", "c0.fixed", "c2.fixed", "first.update",
                               "last.update", "c0.update", "c2.update"}));
    EXPECT_EQ(copies[2]->get<probe>()->others, (std::vector<Object*>{copies[0], nullptr}))
        << "a reference to a destroyed copy reads as none";
}

// What a chain of three gives when worked out from scratch.
glm::mat4 chain(const Object& a, const Object& b, const Object& c) {
    return a.local_matrix() * b.local_matrix() * c.local_matrix();
}

// An object switched on brings its subtree to life child by child; a component's on_enable
// that switches an ancestor off or moves it under a switched-off object ends that walk, and one
// that moves a later child out from under it brings that child to life where it lands.
TEST_F(PassesTest, AnEnableCallThatSwitchesTheHierarchyHoldsForTheRestOfTheWalk) {
    struct Case {
        const char* what;
        const char* target;  // "top" or "later"
        const char* to;      // "" (switched off), "off" or "on"
        Journal journal;
    };
    const Case cases[] = {
        {"the top switched off", "top", "", {"first.enable", "first.disable"}},
        {"the top moved under a switched-off object",
         "top",
         "off",
         {"first.enable", "first.disable"}},
        {"the later child moved under a live object",
         "later",
         "on",
         {"first.enable", "later.enable", "grandchild.enable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object* top = nullptr;
        load([&](Scene& s) {
            Object& off = s.create("off");
            off.set_active(false);
            Object& on = s.create("on");
            top = &s.create("top");
            Object& first = s.create("first", top);
            add_probe(first, "first");
            auto& w = first.add<enable_switcher>();
            Object& later = s.create("later", top);
            add_probe(later, "later");
            add_probe(s.create("grandchild", &later), "grandchild");
            w.target = std::string(c.target) == "top" ? top : &later;
            const std::string to = c.to;
            w.to = to == "off" ? &off : to == "on" ? &on : nullptr;
            top->set_active(false);
        });
        runtime->frame(0.02);
        take();
        top->set_active(true);
        EXPECT_EQ(take(), c.journal);
    }
}

TEST_F(PassesTest, WorldTransformsFollowEveryChangeAboveAnObject) {
    Object *top = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr;
    load([&](Scene& s) {
        top = &s.create("top");
        mid = &s.create("mid", top);
        leaf = &s.create("leaf", mid);
        other = &s.create("other");
    });
    top->local_position = {1, 2, 3};
    mid->local_rotation = euler({0, 90, 0});
    leaf->local_position = {0, 0, 1};
    other->local_scale = glm::vec3(2.0f);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"the top moves", [&] { top->local_position.x += 5; }},
        {"the middle turns",
         [&] {
             mid->local_rotation = euler({10, 20, 30});
         }},
        {"the top grows",
         [&] {
             top->local_scale = {1, 3, 1};
         }},
        {"the leaf moves",
         [&] {
             leaf->local_position = {0.5f, 0, -2};
         }},
        {"and moves back",
         [&] {
             leaf->local_position = {0, 0, 1};
         }},
        {"the middle moves under another parent", [&] { mid->set_parent(other, false); }},
        {"the new parent turns",
         [&] {
             other->local_rotation = euler({0, 0, 45});
         }},
        {"the world position is set",
         [&] {
             leaf->set_position({4, 5, 6});
         }},
        {"the world rotation is set",
         [&] {
             leaf->set_rotation(euler({5, 5, 5}));
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        leaf->world_matrix();  // a worked-out transform from before the change
        leaf->rotation();
        change();
        const Object& root = *mid->parent();
        EXPECT_EQ(leaf->world_matrix(), chain(root, *mid, *leaf));
        EXPECT_EQ(leaf->position(), glm::vec3(chain(root, *mid, *leaf)[3]));
        EXPECT_EQ(leaf->rotation(),
                  root.local_rotation * mid->local_rotation * leaf->local_rotation);
    }
    EXPECT_NEAR(glm::distance(leaf->position(), glm::vec3(4, 5, 6)), 0.0f, 1e-4f)
        << "set_position reaches the point asked for";
}

}  // namespace
}  // namespace sky
