// A slow device's world drawn at a lower resolution: when the scale steps down, and that the
// UI over it stays exactly as sharp.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>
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

// Without anti-aliasing to give up first (a software rasteriser), every step is the scale's.
TEST(RenderScale, StepsDownOnlyWhileAWholeWindowRunsLongAndStopsAtItsFloor) {
    const RenderScale::Settings aliased{.antialias = false};
    RenderScale r(aliased);
    EXPECT_EQ(feed(r, 16.7, 30), 1.0f) << "frames within the budget keep the full scale";
    EXPECT_EQ(feed(r, 19.9, 6), 1.0f);
    // One long frame in twenty is under the 95th percentile; one in ten is over it.
    for (int i = 0; i < 400; ++i) r.add_frame(i % 20 == 0 ? 40 : 16);
    EXPECT_EQ(r.world_scale(), 1.0f);
    for (int i = 0; i < 400; ++i) r.add_frame(i % 10 == 0 ? 40 : 16);
    EXPECT_LT(r.world_scale(), 1.0f);

    RenderScale slow(aliased);
    EXPECT_EQ(feed(slow, 30, 2.9), 1.0f) << "a window is judged only once it is whole";
    EXPECT_EQ(feed(slow, 30, 0.2), 0.875f);
    EXPECT_EQ(feed(slow, 30, 60), 0.5f) << "never below the floor";
    EXPECT_EQ(feed(slow, 10, 30), 0.5f) << "a lowered scale stays lowered";

    RenderScale hidden(aliased);
    EXPECT_EQ(feed(hidden, 10000, 60), 1.0f) << "gaps of a hidden page are not drawing time";
}

TEST(RenderScale, AntiAliasingIsTheFirstStepDownAndNeverComesBack) {
    RenderScale gpu;
    EXPECT_TRUE(gpu.antialias()) << "anti-aliased unless told the rasteriser is software";
    EXPECT_EQ(feed(gpu, 16.7, 30), 1.0f);
    EXPECT_TRUE(gpu.antialias());
    EXPECT_EQ(feed(gpu, 30, 3.1), 1.0f) << "the scale waits while anti-aliasing goes";
    EXPECT_FALSE(gpu.antialias());
    EXPECT_EQ(feed(gpu, 30, 3.1), 0.875f);
    feed(gpu, 2, 30);
    EXPECT_FALSE(gpu.antialias()) << "fast frames later bring nothing back";

    RenderScale software(RenderScale::Settings{.antialias = false});
    EXPECT_FALSE(software.antialias());
    EXPECT_EQ(feed(software, 30, 3.1), 0.875f) << "no anti-aliasing to give up first";
}

TEST(RenderScale, SoftwareRasterisersAreKnownByName) {
    const std::pair<const char*, bool> names[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
         "driver)",
         true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)", false},
        {"Apple GPU", false},
        {"Adreno (TM) 640", false},
        {"", false},
    };
    for (auto [name, software] : names) EXPECT_EQ(software_rasteriser(name), software) << name;
}

struct WorldScale : GlSuite {
    Pixels draw(float world_scale, bool antialias = false) {
        OffscreenTarget target(256, 256);
        target.bind();
        Renderer::Frame frame{256, 256};
        frame.world_scale = world_scale;
        frame.antialias = antialias;
        renderer->render(runtime->scene(), frame);
        Pixels px = read_pixels(256, 256);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return px;
    }

    // Five boxes in a row under a camera, and a text over the top quarter of the screen.
    void load_boxes_and_title() {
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
                t.set_text("SKYLOOP 123");
                t.font_size = 160;
            },
            {256, 256});
    }
};

TEST_F(WorldScale, TheWorldIsStretchedFromFewerPixelsAndTheUiIsDrawnWhole) {
    load_boxes_and_title();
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

// The boxes' slanted edges get in-between shades where the picture without anti-aliasing steps
// from box to sky; nothing else changes, the UI least of all.
TEST_F(WorldScale, AntiAliasingBlendsTheWorldsEdgesAndLeavesTheUiAlone) {
    load_boxes_and_title();
    const Pixels plain = draw(1), smooth = draw(1, true);
    ASSERT_EQ(plain.rgba.size(), smooth.rgba.size());
    const size_t ui_end = size_t(256 * 64 * 4);
    size_t ui_diff = 0, world_diff = 0;
    for (size_t i = 0; i < plain.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(plain.rgba[i + c]) - int(smooth.rgba[i + c])));
        (i < ui_end ? ui_diff : world_diff) += worst > 2;
    }
    EXPECT_EQ(ui_diff, 0u) << "the UI is drawn after the world is resolved, as before";
    EXPECT_GT(world_diff, 100u) << "edges should be blended";
    EXPECT_LT(world_diff, size_t(256 * 192) / 8) << "only edges: the faces stay as they were";
    // Colours seen in the world's rows: in-between shades are new colours.
    auto colours = [&](const Pixels& px) {
        std::set<uint32_t> seen;
        for (size_t i = ui_end; i < px.rgba.size(); i += 4)
            seen.insert(uint32_t(px.rgba[i]) << 16 | uint32_t(px.rgba[i + 1]) << 8 |
                        px.rgba[i + 2]);
        return seen.size();
    };
    EXPECT_GT(colours(smooth), colours(plain) * 2);
}

}  // namespace
}  // namespace sky
