// Time: the fixed-step accumulator fed by frame time times the time scale, and its clamp.
#include "platform/core/time.h"
#include "engine_fixture.h"

namespace sky {
namespace {

struct TimeTest : EngineTest {};

TEST_F(TimeTest, FixedStepsFollowTheAccumulator) {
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
        {0.02, 0.5, 100, 50}, {0.02, 2, 10, 20},
    };
    for (const Case& c : cases) {
        probe* p = nullptr;
        load([&](Scene& s) { p = &add_probe(s.create("p"), "p"); });
        runtime->time().set_time_scale(c.scale);
        for (int i = 0; i < c.frames; ++i) runtime->frame(c.dt);
        EXPECT_EQ(p->fixed, c.fixed) << "dt " << c.dt << " scale " << c.scale;
        EXPECT_EQ(p->frames, c.frames);
    }
}

TEST(TimeSteps, TheRemainderCarriesToLaterFrames) {
    Time t;
    std::vector<int> steps;
    for (int64_t dt : {15000, 15000, 15000, 15000, 0, 19999, 1}) steps.push_back(t.begin_frame(dt));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1, 0, 0, 1}));  // 15 30 25 20 0 19.999 20 ms
    EXPECT_EQ(t.frame_count(), 7);
}

// A long stall (a breakpoint, a phone waking) counts as a third of a second, so the game never
// runs seconds of fixed steps to catch up; and it never runs time backwards.
TEST(TimeSteps, LongAndNegativeFramesAreClamped) {
    Time t;
    EXPECT_EQ(t.begin_frame(10'000'000), 16);
    EXPECT_FLOAT_EQ(t.frame_time(), 0.333333f);
    EXPECT_EQ(t.begin_frame(6667), 1) << "the clamped frame's remainder is kept";
    EXPECT_EQ(t.begin_frame(-5'000'000), 0);
    EXPECT_EQ(t.frame_time(), 0.0f);
    EXPECT_NEAR(t.unscaled_time(), 0.34, 1e-6);
}

TEST(TimeSteps, PausedTimeGivesZeroFrameTimeAndStoresNoStepsForLater) {
    Time t;
    t.set_time_scale(0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(t.begin_frame(20000), 0);
    EXPECT_EQ(t.frame_time(), 0.0f);
    EXPECT_FLOAT_EQ(t.unscaled_frame_time(), 0.02f);
    t.set_time_scale(1);
    EXPECT_EQ(t.begin_frame(20000), 1) << "a pause leaves no backlog to run at once";
    t.set_time_scale(-1);
    EXPECT_EQ(t.time_scale(), 0.0f);
}

TEST(TimeSteps, InsideAFixedStepFrameTimeIsTheStep) {
    Time t;
    t.begin_frame(50000);
    EXPECT_FLOAT_EQ(t.frame_time(), 0.05f);
    t.set_in_fixed_step(true);
    EXPECT_FLOAT_EQ(t.frame_time(), 0.02f);
    t.set_in_fixed_step(false);
    EXPECT_FLOAT_EQ(t.frame_time(), 0.05f);
    EXPECT_EQ(t.fixed_step_count(), 1);
}

}  // namespace
}  // namespace sky
