// A slow device's world drawn at a lower resolution: when the scale steps down, and that the
// UI over it stays exactly as sharp.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

#include "gl_suite.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/render_scale.h"
#include "platform/ui/widgets.h"
#include "support/built_scene.h"

namespace sky {
namespace {

// Feeds `seconds` of frames of `ms` each and returns the scale after them.
float feed(RenderScale& r, double ms, double seconds) {
    float scale = r.world_scale();
    for (double t = 0; t < seconds * 1000; t += ms) scale = r.add_frame(ms);
    return scale;
}

TEST(RenderScale, StepsDownOnlyWhileAWholeWindowRunsLongAndStopsAtItsFloor) {
    RenderScale r;
    EXPECT_EQ(feed(r, 16.7, 30), 1.0f) << "frames within the budget keep the full scale";
    EXPECT_EQ(feed(r, 19.9, 6), 1.0f);
    // One long frame in twenty is under the 95th percentile; one in ten is over it.
    for (int i = 0; i < 400; ++i) r.add_frame(i % 20 == 0 ? 40 : 16);
    EXPECT_EQ(r.world_scale(), 1.0f);
    for (int i = 0; i < 400; ++i) r.add_frame(i % 10 == 0 ? 40 : 16);
    EXPECT_LT(r.world_scale(), 1.0f);

    RenderScale slow;
    EXPECT_EQ(feed(slow, 30, 2.9), 1.0f) << "a window is judged only once it is whole";
    EXPECT_EQ(feed(slow, 30, 0.2), 0.875f);
    EXPECT_EQ(feed(slow, 30, 60), 0.5f) << "never below the floor";
    EXPECT_EQ(feed(slow, 10, 30), 0.5f) << "a lowered scale stays lowered";

    RenderScale hidden;
    EXPECT_EQ(feed(hidden, 10000, 60), 1.0f) << "gaps of a hidden page are not drawing time";
}

struct WorldScale : GlSuite {
    Pixels draw(float world_scale) {
        OffscreenTarget target(256, 256);
        target.bind();
        Renderer::Frame frame{256, 256};
        frame.world_scale = world_scale;
        renderer->render(runtime->scene(), frame);
        Pixels px = read_pixels(256, 256);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return px;
    }
};

TEST_F(WorldScale, TheWorldIsStretchedFromFewerPixelsAndTheUiIsDrawnWhole) {
    load(
        [](Scene& s) {
            Object& cam = s.create("camera");
            cam.tag = "MainCamera";
            cam.add<Camera>();
            cam.set_position({0, 4, -6});
            cam.look_at({0, 0, 0});
            for (int i = 0; i < 5; ++i) {
                Object& box = s.create("box");
                auto& r = box.add<MeshRenderer>();
                r.mesh = "box";
                r.color = {0.2f * float(i), 0.4f, 0.9f - 0.15f * float(i)};
                box.set_position({-2.0f + float(i), 0, 0});
                box.local_scale = glm::vec3(0.8f);
            }
            // A text over the top quarter of the screen, on an opaque panel.
            Object& panel = s.create("panel");
            add_rect(panel, {0, 0}, {1, 0.25f}, {0, 0}, {0, 0}, {0.1f, 0.1f, 0.1f, 1});
            Text& t = panel.add<Text>();
            t.text = "SKYLOOP 123";
            t.font_size = 160;
        },
        {256, 256});
    const Pixels whole = draw(1), half = draw(0.5f);
    ASSERT_EQ(whole.rgba.size(), half.rgba.size());
    const size_t ui_end = size_t(256 * 64 * 4);  // the panel's rows
    size_t ui_diff = 0, world_diff = 0;
    for (size_t i = 0; i < whole.rgba.size(); ++i) {
        bool differs = std::abs(int(whole.rgba[i]) - int(half.rgba[i])) > 2;
        (i < ui_end ? ui_diff : world_diff) += differs;
    }
    EXPECT_EQ(ui_diff, 0u) << "the UI must be drawn at the framebuffer's own resolution";
    EXPECT_GT(world_diff, 100u) << "the world should come from the smaller target";
    EXPECT_LT(world_diff, whole.rgba.size() / 4) << "but show the same picture";
}

}  // namespace
}  // namespace sky
