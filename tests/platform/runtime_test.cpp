// The runtime: the order of a frame, component lifecycles across loads, deferred scene loads,
// the pointer latch and the services every scene reaches.
#include "engine_fixture.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

// Tests build scene 0 through load, drive the frames by hand and compare the journal their probes
// write into. take returns the lines gathered so far and empties the journal, so a comparison
// covers only what happened since the take before it.
struct RuntimeTest : EngineTest {};

TEST_F(RuntimeTest, LifecycleOrderAcrossLoadFramesAndActivation) {
    Object* a = nullptr;
    load([&](Scene& s) {
        a = &s.create("a");
        add_probe(*a, "a");
        Object& off = s.create("off");
        // Switched off before its probe is added, so the probe wakes with the scene but is not
        // enabled.
        off.set_active(false);
        add_probe(off, "off");
    });
    // Loading brings components to life but runs nothing else.
    EXPECT_EQ(take(), (Journal{"a.awake", "off.awake", "a.enable"}));
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"a.start", "a.fixed", "a.update"}));
    // The frame between the two calls adds nothing to the journal: while a is inactive it gets
    // neither a fixed step nor an update.
    a->set_active(false);
    runtime->frame(0.02);
    a->set_active(true);
    EXPECT_EQ(take(), (Journal{"a.disable", "a.enable"}));
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"a.fixed", "a.update"})) << "start runs once in a life";
    // Leaving the scene ends every component the same way destroying its object does.
    runtime->load(0);
    // Only the first three entries are compared, because building the scene again lets the new
    // probes write after them. The probe on the inactive object was never enabled, so it ends with
    // a destroy and no disable.
    EXPECT_EQ(Journal(journal.begin(), journal.begin() + 3),
              (Journal{"a.disable", "a.destroy", "off.destroy"}));
}

TEST_F(RuntimeTest, EveryStartRunsBeforeTheFirstFixedStepOfTheFrame) {
    Object* late = nullptr;
    load([&](Scene& s) {
        add_probe(s.create("first"), "1");
        add_probe(s.create("second"), "2");
        late = &s.create("late");
        late->set_active(false);
        add_probe(*late, "late");
    });
    take();
    runtime->frame(0.02);
    EXPECT_EQ(take(),
              (Journal{"1.start", "2.start", "1.fixed", "2.fixed", "1.update", "2.update"}));
    // The enable is written at once, outside a frame; the start waits for the next frame, where it
    // still comes before the fixed steps of the components that started earlier.
    late->set_active(true);
    runtime->frame(0.02);
    EXPECT_EQ(take(), (Journal{"late.enable", "late.start", "1.fixed", "2.fixed", "late.fixed",
                               "1.update", "2.update", "late.update"}));
}

TEST_F(RuntimeTest, PressSurvivesFramesWithoutFixedStepUntilOneSeesIt) {
    struct watcher final : Behaviour<watcher> {
        // One entry per fixed step, so its length also tells how many steps have run.
        std::vector<bool> seen;
        void fixed_update() override { seen.push_back(scene().input().pointer_down()); }
    };
    watcher* w = nullptr;
    load([&](Scene& s) { w = &s.create("w").add<watcher>(); });
    runtime->frame(0.02);
    runtime->pointer_press({10, 10});
    // The frames of 20, 5, 5, 20 and 20 ms give 1, 0, 0, 1 and 1 steps: after the short ones 10 ms
    // are stored, the next frame makes that 30, and 10 ms stay over each time.
    runtime->frame(0.005);  // too short for a fixed step
    runtime->frame(0.005);
    EXPECT_TRUE(runtime->input().pointer_down());
    runtime->frame(0.02);  // this step sees it (and the accumulated 10 ms)
    runtime->frame(0.02);
    EXPECT_EQ(w->seen, (std::vector<bool>{false, true, false}));
    // Paused, no fixed step runs: the press waits for the game to go on.
    runtime->time().set_time_scale(0);
    runtime->pointer_press({20, 20});
    for (int i = 0; i < 10; ++i) runtime->frame(0.02);
    runtime->time().set_time_scale(1);
    runtime->frame(0.02);
    // Ten paused frames add nothing to the accumulator, so the frame after them runs a single
    // step, and that step sees the press made before them.
    EXPECT_EQ(w->seen, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(runtime->input().pointer_position(), glm::vec2(20, 20));
}

TEST_F(RuntimeTest, ButtonsPressOnlyWhenActive) {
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
    EXPECT_EQ(count("p.poke"), 1);
}

TEST_F(RuntimeTest, SceneLoadsAreDeferredAndUnknownScenesChangeNothing) {
    registry.add(3, "three", [](Scene& s, std::string&) {
        s.create("three");
        return true;
    });
    // A builder that returns false refuses its scene and puts the reason into why, which ends up
    // in the log line checked below.
    registry.add(4, "broken", [](Scene&, std::string& why) {
        why = "tiles: too few";
        return false;
    });
    load([](Scene& s) { s.create("menu"); });
    scene().load_scene(3);
    // The call only leaves a request; the old scene stays current until the end of the next frame.
    EXPECT_EQ(scene().build_index(), 0);
    runtime->frame(0.02);
    EXPECT_EQ(scene().build_index(), 3);
    EXPECT_NE(scene().find_path("/three"), nullptr);
    scene().load_scene(31);
    runtime->frame(0.02);
    EXPECT_EQ(scene().build_index(), 3);
    EXPECT_EQ(services.log.lines.back().text, "no scene with build index 31");
    scene().load_scene("broken");
    runtime->frame(0.02);
    EXPECT_EQ(scene().build_index(), 0);  // a refused scene falls back to the menu
    EXPECT_EQ(services.log.lines.back().text, "scene \"broken\" refused: tiles: too few");
}

// The end of a frame: destroys, then a pending load, then the durable save of what changed.
TEST_F(RuntimeTest, FrameEndsWithDestroysThenLoadThenSave) {
    struct journal_store final : MemoryProfileStore {
        Journal* journal = nullptr;
        bool flush() override {
            // Writes the value held at the moment of saving, so the journal shows that the save
            // already includes what update changed in that frame.
            journal->push_back("flush " + std::to_string(get_int("frames")));
            return true;
        }
    } store;
    store.journal = &journal;
    Services view = services.view();
    view.prefs = &store;
    registry.add(5, "next", [this](Scene& s, std::string&) {
        journal.push_back("build next");
        s.create("next");
        return true;
    });
    {
        // Lives in an inner scope so that its destructor runs before the last check, and store,
        // declared outside, is still there for the final save.
        Runtime rt(view, registry);
        content = [&](Scene& s) { add_probe(s.create("p"), "p"); };
        rt.load(0);
        struct writer final : Behaviour<writer> {
            void update() override {
                // All three requests are made in one update; the journal below shows the order in
                // which the frame carries them out. The counter goes from 0 to 1, hence flush 1.
                services().prefs->set_int("frames", services().prefs->get_int("frames") + 1);
                destroy(object());
                scene().load_scene(5);
            }
        };
        rt.scene()->find_path("/p")->add<writer>();
        take();
        rt.frame(0.02);
        EXPECT_EQ(take(), (Journal{"p.start", "p.fixed", "p.update", "p.disable", "p.destroy",
                                   "build next", "flush 1"}));
    }
    EXPECT_EQ(journal, Journal{"flush 1"}) << "the runtime saves once more as it ends";
}

// Reaches every service, as the game's components do, without asking whether it is there.
struct every_service final : Behaviour<every_service> {
    int reports = 0;
    int subscription = 0;
    void start() override {
        services().prefs->set_int("coins", 3);
        services().analytics->log_event("started");
        services().adverts->initialize();
        services().notifications->schedule({"title", "body", "", "daily", 0});
        subscription = services().network_time->subscribe([this](bool, uint64_t) { ++reports; });
        services().network_time->start();
        services().browser->open("https://example.org/");
        services().log->debug("at " + std::to_string(services().clock->utc_ms()));
    }
    // The callback holds this, and the service outlives the scene, so a subscription left behind
    // would call into a destroyed component.
    void on_destroy() override { services().network_time->unsubscribe(subscription); }
};

TEST(RuntimeServices, ServicesNotGivenAreFilledFromDoublesOnceAndGivenOnesAreKept) {
    SceneRegistry registry;
    registry.add(0, "menu", [](Scene& s, std::string&) {
        s.create("s").add<every_service>();
        return true;
    });
    ManualClock clock;
    clock.set_utc_ms(1'800'000'000'000);
    MemoryLog log;
    Runtime rt(Services{.clock = &clock, .log = &log}, registry);
    const Services first = rt.services();
    for (auto* service : std::initializer_list<const void*>{
             first.prefs, first.analytics, first.adverts, first.notifications, first.network_time,
             first.browser, first.clock, first.log})
        ASSERT_NE(service, nullptr);
    EXPECT_EQ(first.clock, &clock);
    EXPECT_EQ(first.log, &log);
    // Network time stands in on the clock the runtime was given, not on one of its own.
    EXPECT_EQ(first.network_time->now_utc_ms(), 1'800'000'000'000);
    ASSERT_TRUE(rt.load(0));
    rt.frame(0.02);
    rt.frame(0.02);  // the double's request ends at the next poll
    EXPECT_EQ(rt.scene()->find_path("/s")->get<every_service>()->reports, 1);
    EXPECT_EQ(rt.services().prefs->get_int("coins"), 3);
    EXPECT_EQ(log.lines.back().text, "at 1800000000000");
    // No frame runs after this load, so the new component's start has not written coins again: the
    // 3 read below was stored by the first scene.
    rt.load(0);
    EXPECT_EQ(rt.services().prefs, first.prefs) << "a new scene keeps the same stand-ins";
    EXPECT_EQ(rt.services().prefs->get_int("coins"), 3);
}

}  // namespace
}  // namespace sky
