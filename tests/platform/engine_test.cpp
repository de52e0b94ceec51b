/*
 * Runs whole frames of a Runtime on headless services and compares what components were told, and
 * in which order, with an expected list. Scene 0 is built by whatever function a test stores in
 * the fixture, and probes placed there append "label.call" lines to one shared journal, which
 * tests clear before the part they want to check. Object pointers caught inside a builder belong
 * to that scene, so loading again replaces what they point to. The vector helper and random number
 * tests need no runtime and call their functions directly.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

// Records every engine call it receives, into a log shared by all probes.
class probe final : public Behaviour<probe> {
public:
    // Null keeps the probe silent. It is not among the reflected fields, yet a copy made by
    // instantiate has it before awake runs: the instantiate test expects "t.awake" from the copy.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    int fixed = 0;
    int frames = 0;
    // These three references are reflected below. Tests expect instantiate to redirect them within
    // a copied subtree, and the end of a frame to null those whose object was destroyed.
    Object* other = nullptr;
    std::vector<Object*> others;
    probe* peer = nullptr;

    void say(const std::string& what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void awake() override { say("awake"); }
    void on_enable() override { say("enable"); }
    void start() override { say("start"); }
    void fixed_update() override {
        ++fixed;
        say("fixed");
    }
    void update() override {
        ++frames;
        say("update");
    }
    void on_disable() override { say("disable"); }
    void on_destroy() override { say("destroy"); }
    void poke() { say("poke"); }
    void poke_n(int n) { say("poke" + std::to_string(n)); }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(probe, label),
        SKY_FIELD(probe, fixed),
        SKY_FIELD(probe, frames),
        SKY_FIELD(probe, other),
        SKY_FIELD(probe, others),
        SKY_FIELD(probe, peer));
    static constexpr auto methods = reflect(
        SKY_METHOD(probe, poke),
        SKY_METHOD(probe, poke_n));
    // clang-format on
};

struct EngineTest : ::testing::Test {
    std::vector<std::string> journal;  // before the runtime: its scene writes here when unloaded
    // Kept after the first load, so a later load of scene 0, including the fallback from a refused
    // scene, runs the same builder again.
    std::function<void(Scene&)> content;
    HeadlessServices services;
    SceneRegistry registry;
    std::unique_ptr<Runtime> runtime;

    // An empty content gives an empty menu scene, and returning true reports it as built. Scenes
    // that a test adds to the registry after this point can still be loaded by the runtime made
    // here.
    void SetUp() override {
        registry.add(0, "menu", [this](Scene& s, std::string&) {
            if (content) content(s);
            return true;
        });
        runtime = std::make_unique<Runtime>(services.view(), registry);
    }
    // Replaces the builder and loads scene 0 at once, without waiting for a frame. The check is
    // EXPECT because gtest's ASSERT macros need a function returning void.
    Scene& load(std::function<void(Scene&)> build) {
        content = std::move(build);
        EXPECT_TRUE(runtime->load(0));
        return *runtime->scene();
    }
    probe& add_probe(Object& o, std::string label) {
        // Calls made during add come before the journal is set and would not be written down.
        // Inside a scene builder none are lost, because awake comes later.
        auto& p = o.add<probe>();
        p.journal = &journal;
        p.label = std::move(label);
        return p;
    }
};

// An inactive object still gets awake but no enable, and the awakes of all objects come before the
// first enable.
TEST_F(EngineTest, LifecycleOrderAcrossLoadFramesAndActivation) {
    Object* a = nullptr;
    load([&](Scene& s) {
        a = &s.create("a");
        add_probe(*a, "a");
        Object& off = s.create("off");
        off.set_active(false);
        add_probe(off, "off");
    });
    // Loading brings components to life but runs nothing else.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.awake", "off.awake", "a.enable"}));
    journal.clear();
    // One frame of 0.02 s holds exactly one fixed step, so start, fixed and update appear once
    // each, in that order.
    runtime->frame(0.02);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.fixed", "a.update"}));
    journal.clear();
    // The frame spent inactive writes nothing, and switching back on repeats only enable: awake
    // and start are not run a second time.
    a->set_active(false);
    runtime->frame(0.02);
    a->set_active(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.disable", "a.enable"}));
    // Leaving the scene ends every component the same way destroying its object does.
    journal.clear();
    // The reload also runs the builder again, which adds the new scene's lines and reassigns a, so
    // only the first three lines are compared. There is no "off.disable" because that probe was
    // never enabled.
    runtime->load(0);
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 3),
              (std::vector<std::string>{"a.disable", "a.destroy", "off.destroy"}));
}

TEST_F(EngineTest, StartRunsBeforeFirstStepOfObjectsActivatedLater) {
    Object* late = nullptr;
    load([&](Scene& s) {
        late = &s.create("late");
        late->set_active(false);
        add_probe(*late, "late");
    });
    // Passes one frame while the object is off, so that start has to wait for the activation and
    // not just for the first frame.
    runtime->frame(0.02);
    journal.clear();
    late->set_active(true);
    runtime->frame(0.02);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"late.enable", "late.start", "late.fixed", "late.update"}));
}

TEST_F(EngineTest, FixedStepsFollowTheAccumulator) {
    probe* p = nullptr;
    load([&](Scene& s) { p = &add_probe(s.create("p"), "p"); });
    // Expected steps are the scaled time divided by 0.02 s, whole steps only. Ten frames of 0.05 s
    // make 0.5 s, so 25 steps; a single 1.0 s frame is cut to 0.333 s, so 16; 100 frames of 0.02 s
    // at half speed make 1 s, so 50.
    struct Case {
        double dt;
        float scale;
        int frames;
        int fixed;
    } cases[] = {
        {0.02, 1, 100, 100},  // exactly one step per frame, no drift
        {0.01, 1, 100, 50},   {1.0 / 60, 1, 60, 50},
        {0.05, 1, 10, 25},    {1.0, 1, 1, 16},  // clamped to a third of a second
        {0.02, 0, 50, 0},                       // paused: no fixed steps
        {0.02, 0.5, 100, 50},
    };
    for (const Case& c : cases) {
        // A fresh scene per case starts both counters at zero; p must be taken again because the
        // previous probe went with its scene.
        load([&](Scene& s) { p = &add_probe(s.create("p"), "p"); });
        runtime->time().set_time_scale(c.scale);
        int before = int(runtime->time().fixed_step_count());
        for (int i = 0; i < c.frames; ++i) runtime->frame(c.dt);
        EXPECT_EQ(p->fixed, c.fixed) << "dt " << c.dt << " scale " << c.scale;
        // Updates follow frames, not scaled time: the paused case has 50 updates and no fixed
        // step.
        EXPECT_EQ(p->frames, c.frames);
        (void)before;
    }
    runtime->time().set_time_scale(0);
    runtime->frame(0.02);
    EXPECT_EQ(runtime->time().frame_time(), 0.0f);
}

TEST_F(EngineTest, PressSurvivesFramesWithoutFixedStepUntilOneSeesIt) {
    struct watcher final : Behaviour<watcher> {
        std::vector<bool> seen;
        // Records the pointer state once per fixed step, so the length of seen is also the number
        // of steps run.
        void fixed_update() override { seen.push_back(scene().input().pointer_down()); }
    };
    watcher* w = nullptr;
    load([&](Scene& s) { w = &s.create("w").add<watcher>(); });
    runtime->frame(0.02);
    runtime->pointer_press({10, 10});
    runtime->frame(0.005);  // too short for a fixed step
    runtime->frame(0.005);
    EXPECT_TRUE(runtime->input().pointer_down());
    runtime->frame(0.02);  // this step sees it (and the accumulated 10 ms)
    runtime->frame(0.02);
    // The first step comes before the press. The two 5 ms frames run none, then 10 + 20 ms gives
    // one step that sees it and leaves 10 ms over. The last frame again reaches 30 ms, and its
    // step finds the press used up.
    EXPECT_EQ(w->seen, (std::vector<bool>{false, true, false}));
}

TEST_F(EngineTest, HierarchyActivationAndReparentingKeepWorldPlacement) {
    Object *a = nullptr, *b = nullptr, *c = nullptr;
    load([&](Scene& s) {
        a = &s.create("a");
        b = &s.create("b", a);
        c = &s.create("c");
    });
    a->local_position = {1, 2, 3};
    a->local_rotation = euler({0, 90, 0});
    a->local_scale = glm::vec3(2);
    b->local_position = {1, 0, 0};
    // The offset (1, 0, 0) is scaled to (2, 0, 0), turned by the 90 degree yaw to (0, 0, -2) and
    // added to (1, 2, 3), giving (1, 2, 1).
    glm::vec3 world = b->position();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(world, glm::vec3(1, 2, 1), 1e-5f)));
    c->local_position = {-5, 0, 0};
    c->local_rotation = euler({0, -45, 0});
    // By default the world placement is kept, so the local one must be recomputed against c, which
    // has its own offset and a yaw of -45 degrees.
    b->set_parent(c);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b->position(), world, 1e-5f)));
    EXPECT_LT(angle_between(b->rotation(), euler({0, 90, 0})), 0.01f);
    EXPECT_EQ(c->child(0), b);
    EXPECT_EQ(a->child_count(), 0);
    EXPECT_EQ(c->child(1), nullptr);
    // Only c's own flag changes. b keeps its own flag set but counts as inactive through its
    // parent.
    c->set_active(false);
    EXPECT_FALSE(b->active_in_hierarchy());
    EXPECT_TRUE(b->active_self());
}

TEST(Transforms, VectorHelpers) {
    // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0). A step of 5.01 is longer than
    // the way and lands exactly on the target.
    EXPECT_EQ(move_towards({0, 0, 0}, {3, 4, 0}, 1), glm::vec3(0.6f, 0.8f, 0));
    EXPECT_EQ(move_towards({0, 0, 0}, {3, 4, 0}, 5.01f), glm::vec3(3, 4, 0));  // never past
    EXPECT_FLOAT_EQ(distance({0, 0, 0}, {3, 4, 0}), 5);
    glm::quat q = rotate_towards(euler({0, 0, 0}), euler({0, 90, 0}), 30);
    EXPECT_NEAR(angle_between(q, euler({0, 30, 0})), 0, 0.01);
    EXPECT_NEAR(angle_between(rotate_towards(q, euler({0, 90, 0}), 100), euler({0, 90, 0})), 0,
                0.01);
    // Compares rotations, not angles, since different Euler triples can describe the same
    // rotation, such as 300 and -60 degrees about one axis.
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(300, 45, 5)}) {
        glm::vec3 back = euler_angles(euler(e));
        EXPECT_NEAR(angle_between(euler(back), euler(e)), 0, 0.05) << e.x << " " << e.y;
    }
}

TEST_F(EngineTest, LookAtAndRotateAboutOwnAxes) {
    Object* o = nullptr;
    load([&](Scene& s) { o = &s.create("o"); });
    o->local_position = {1, 0, 1};
    o->look_at({1, 0, 5});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(o->forward(), glm::vec3(0, 0, 1), 1e-5f)));
    o->look_at({5, 3, 1});
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(o->forward(), glm::normalize(glm::vec3(4, 3, 0)), 1e-5f)));
    o->local_rotation = euler({0, 90, 0});
    // Turning about the world Z axis instead would carry forward from +X to +Y; the roll moves
    // only the up direction, to +Z.
    o->rotate({0, 0, 90});  // rolls about its own forward (world +X), so forward stays
    EXPECT_TRUE(glm::all(glm::epsilonEqual(o->forward(), glm::vec3(1, 0, 0), 1e-5f)));
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(o->rotation() * glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), 1e-5f)));
}

TEST_F(EngineTest, InstantiateCopiesSubtreeAndRedirectsInnerReferences) {
    Object *tmpl = nullptr, *outside = nullptr, *holder = nullptr;
    load([&](Scene& s) {
        outside = &s.create("outside");
        holder = &s.create("holder");
        holder->local_position = {10, 0, 0};
        tmpl = &s.create_template("tmpl");
        tmpl->local_position = {1, 0, 0};
        Object& kid = s.create("kid", tmpl);
        auto& p = add_probe(*tmpl, "t");
        auto& q = add_probe(kid, "k");
        // kid lies inside the template, so the copy must point to its own child. outside does not,
        // so the copy keeps pointing to the same object.
        p.other = &kid;
        p.others = {&kid, outside};
        p.peer = &q;
    });
    EXPECT_EQ(runtime->scene()->find_path("/tmpl"), nullptr);  // templates stay out of sight
    journal.clear();
    // Given a parent, the copy keeps the template's local position: (1, 0, 0) under a holder at
    // (10, 0, 0) ends at (11, 0, 0).
    Object& copy = runtime->scene()->instantiate(*tmpl, *holder);
    auto* p = copy.get<probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->other, copy.child(0));
    EXPECT_EQ(p->others[1], outside);
    EXPECT_EQ(p->peer, copy.child(0)->get<probe>());
    EXPECT_EQ(copy.parent(), holder);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(copy.position(), glm::vec3(11, 0, 0), 1e-5f)));
    // The whole subtree wakes before any of it is enabled, and start is absent because no frame
    // has run yet.
    EXPECT_EQ(journal, (std::vector<std::string>{"t.awake", "k.awake", "t.enable", "k.enable"}));
    // Here the given position replaces the template's own (1, 0, 0), and the copy becomes a root.
    Object& at = runtime->scene()->instantiate(*tmpl, glm::vec3(0, 5, 0), euler({0, 0, 0}));
    EXPECT_EQ(at.position(), glm::vec3(0, 5, 0));
    EXPECT_EQ(at.parent(), nullptr);
}

// Destroys its target in a fixed step and notes whether it is still there in the frame step.
struct killer final : Behaviour<killer> {
    Object* target = nullptr;
    bool still_there = false;
    void fixed_update() override {
        // The reference is nulled once the target is gone, so later steps must skip the call.
        if (target) destroy(*target);
    }
    void update() override { still_there = scene().find_path("/victim") != nullptr; }
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(killer, target));
    // clang-format on
};

TEST_F(EngineTest, DestroyWaitsForTheEndOfTheFrameAndClearsReferences) {
    Object *victim = nullptr, *keeper = nullptr;
    load([&](Scene& s) {
        victim = &s.create("victim");
        add_probe(s.create("child", victim), "c");
        keeper = &s.create("keeper");
        auto& p = add_probe(*keeper, "keeper");
        p.other = victim->child(0);
        p.others = {victim, keeper};
    });
    auto& k = keeper->add<killer>();
    k.target = victim;
    runtime->frame(0.02);
    // The update of the same frame still finds the victim, although the fixed step before it asked
    // for its destruction.
    EXPECT_TRUE(k.still_there);
    EXPECT_EQ(runtime->scene()->find_path("/victim"), nullptr);
    auto* p = keeper->get<probe>();
    EXPECT_EQ(p->other, nullptr);
    // The list keeps its length: the destroyed entry becomes null in place, so the indexes of the
    // others hold.
    EXPECT_EQ(p->others, (std::vector<Object*>{nullptr, keeper}));
    EXPECT_EQ(k.target, nullptr);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "c.destroy"), journal.end());
}

TEST_F(EngineTest, ReflectionReadsAndWritesFieldsAndCallsMethods) {
    probe* p = nullptr;
    load([&](Scene& s) { p = &add_probe(s.create("p"), "p"); });
    const ClassInfo& info = p->info();
    EXPECT_EQ(info.name, "probe");
    ASSERT_NE(info.field("fixed"), nullptr);
    // set returns an empty string on success and a reason otherwise.
    EXPECT_EQ(info.field("fixed")->set(*p, Value(7)), "");
    EXPECT_EQ(p->fixed, 7);
    EXPECT_NE(info.field("fixed")->set(*p, Value("x")), "");
    // 2 to the power 40 does not fit an int. It is refused, not truncated, and the field stays 7.
    EXPECT_NE(info.field("fixed")->set(*p, Value(int64_t(1) << 40)), "");
    EXPECT_EQ(p->fixed, 7);
    EXPECT_EQ(to_text(info.field("label")->get(*p)), "\"p\"");
    // An empty Value stands for a null reference and still takes up a slot, so the size is 2.
    EXPECT_EQ(info.field("others")->set(*p, Value(Value::List{&p->object(), Value()})), "");
    EXPECT_EQ(info.field("others")->size(*p), 2);
    EXPECT_TRUE(equal(info.field("others")->get_at(*p, 0), Value(&p->object())));
    info.method("poke_n")->call(*p, 4);
    EXPECT_EQ(journal.back(), "p.poke4");
    EXPECT_TRUE(info.method("poke_n")->takes_int);
    EXPECT_FALSE(info.method("poke")->takes_int);
}

TEST_F(EngineTest, ButtonsPressOnlyWhenActive) {
    Object* b = nullptr;
    load([&](Scene& s) {
        auto& p = add_probe(s.create("p"), "p");
        b = &s.create("button");
        auto& button = b->add<Button>();
        button.target = &p;
        button.method = "poke";
    });
    EXPECT_TRUE(press(*b));
    b->set_active(false);
    EXPECT_FALSE(press(*b));
    // The refused press must not reach the target either, so the method has run just once.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.poke"), 1);
}

TEST_F(EngineTest, RaycastHitsTheNearestActiveCollider) {
    Object *near = nullptr, *far = nullptr;
    load([&](Scene& s) {
        near = &s.create("near");
        near->tag = "stand";
        near->local_position = {0, 0, 5};
        near->local_scale = {2, 2, 2};
        near->add<BoxCollider>();
        far = &s.create("far");
        far->local_position = {0, 0, 10};
        far->add<BoxCollider>();
        Object& cam = s.create("cam");
        cam.tag = "MainCamera";
        cam.add<Camera>();
    });
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    // The near box is 2 units wide around z = 5, so its front face lies at 4. A ray limited to 3
    // ends before it, and with near switched off the ray goes on to far.
    RaycastHit hit = runtime->scene()->raycast(ray, 100);
    EXPECT_EQ(hit.object, near);
    EXPECT_EQ(hit.tag(), "stand");
    EXPECT_NEAR(hit.distance, 4, 1e-4);
    EXPECT_FALSE(runtime->scene()->raycast(ray, 3));
    near->set_active(false);
    EXPECT_EQ(runtime->scene()->raycast(ray, 100).object, far);
    // The camera's ray through the projection of a point passes through that point.
    auto* cam = runtime->scene()->find_with_tag("MainCamera")->get<Camera>();
    // The camera sits at the origin facing +Z, so a point on that axis falls in the middle of the
    // view.
    glm::vec3 sp = cam->world_to_screen({0, 0, 10});
    EXPECT_NEAR(sp.x, 640, 1e-3);
    EXPECT_NEAR(sp.y, 360, 1e-3);
    EXPECT_EQ(runtime->scene()->raycast(cam->screen_point_to_ray({sp.x, sp.y}), 100).object, far);
}

TEST_F(EngineTest, SceneLoadsAreDeferredAndUnknownScenesChangeNothing) {
    registry.add(3, "three", [](Scene& s, std::string&) {
        s.create("three");
        return true;
    });
    registry.add(4, "broken", [](Scene&, std::string& why) {
        why = "tiles: too few";
        return false;
    });
    load([](Scene& s) { s.create("menu"); });
    // Only notes the request: the current scene stays 0 until the frame ends.
    runtime->scene()->load_scene(3);
    EXPECT_EQ(runtime->scene()->build_index(), 0);
    runtime->frame(0.02);
    EXPECT_EQ(runtime->scene()->build_index(), 3);
    runtime->scene()->load_scene(31);
    runtime->frame(0.02);
    EXPECT_EQ(runtime->scene()->build_index(), 3);
    // An index that was never registered is logged and leaves scene 3 running, unlike a registered
    // scene whose builder fails.
    EXPECT_EQ(services.log.lines.back().text, "no scene with build index 31");
    runtime->scene()->load_scene("broken");
    runtime->frame(0.02);
    EXPECT_EQ(runtime->scene()->build_index(), 0);  // a refused scene falls back to the menu
}

// The end of a frame: destroys, then a pending load, then the durable save of what changed.
TEST_F(EngineTest, FrameEndsWithDestroysThenLoadThenSave) {
    struct journal_store final : MemoryProfileStore {
        std::vector<std::string>* journal = nullptr;
        bool flush() override {
            // Writes the stored value too, so "flush 1" proves that the save came after the update
            // had changed it.
            journal->push_back("flush " + std::to_string(get_int("frames")));
            return true;
        }
    } store;
    // Must be set before the first flush, which uses the pointer unchecked. The store is declared
    // ahead of rt and so outlives it.
    store.journal = &journal;
    Services view = services.view();
    view.prefs = &store;
    registry.add(5, "next", [this](Scene& s, std::string&) {
        journal.push_back("build next");
        s.create("next");
        return true;
    });
    Runtime rt(view, registry);
    // Set directly because load() would use the fixture's own runtime, whose services have a
    // different store.
    content = [&](Scene& s) {
        auto& p = add_probe(s.create("p"), "p");
        (void)p;
    };
    rt.load(0);
    struct writer final : Behaviour<writer> {
        void update() override {
            services().prefs->set_int("frames", services().prefs->get_int("frames") + 1);
            // Destruction waits for the end of the frame, so the component may still reach its
            // scene on the next line.
            destroy(object());
            scene().load_scene(5);
        }
    };
    rt.scene()->find_path("/p")->add<writer>();
    journal.clear();
    rt.frame(0.02);
    // The probe ends before "build next", so its last lines come from the destroy request and not
    // from leaving the scene.
    EXPECT_EQ(journal, (std::vector<std::string>{"p.start", "p.fixed", "p.update", "p.disable",
                                                 "p.destroy", "build next", "flush 1"}));
}

TEST(RandomTest, SeededDrawsAreStableAndInBounds) {
    Random a(42), b(42);
    std::vector<int> first;
    for (int i = 0; i < 8; ++i) first.push_back(a.range(1, 6));
    for (int v : first) EXPECT_EQ(v, b.range(1, 6));
    // Pinned: the same seed gives these draws on every compiler and target.
    Random pinned(42);
    // A change to the generator or to how range maps its output breaks this list, and with it any
    // sequence that relies on a seed.
    std::vector<int> seq;
    for (int i = 0; i < 8; ++i) seq.push_back(pinned.range(0, 99));
    EXPECT_EQ(seq, (std::vector<int>{2, 8, 78, 69, 97, 77, 76, 41}));
    int counts[6] = {};
    Random r(7);
    for (int i = 0; i < 60000; ++i) {
        int v = r.range(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++counts[v - 1];
    }
    // Both bounds are included, so 60000 draws over six values average 10000 each. The seed is
    // fixed, so the counts do not vary between runs.
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);
    EXPECT_EQ(r.range(5, 5), 5);
    // The widest range holds 2 to the power 32 values, a count that does not itself fit in 32
    // bits.
    EXPECT_GE(r.range(INT32_MIN, INT32_MAX), INT32_MIN);
    // Queued numbers are handed out in order in place of seeded draws. 3 fits 0 to 5 and leaves no
    // fault; 9 lies outside the range asked for and sets one.
    r.queue(3);
    r.queue(9);
    EXPECT_EQ(r.range(0, 5), 3);
    EXPECT_EQ(r.fault(), "");
    r.range(0, 5);
    EXPECT_NE(r.fault(), "");
}

}  // namespace
}  // namespace sky
