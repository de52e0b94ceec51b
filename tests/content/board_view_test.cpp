// The match camera's fit to the screen: settled in the frame where the screen, the board or the
// camera's place changed, and left alone while none did.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/board_view.h"
#include "content/scenes.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

struct Match {
    HeadlessServices services;
    Runtime rt{services.view(), game_scenes()};

    Match(const char* scene, glm::vec2 screen) {
        rt.screen_size = screen;
        EXPECT_TRUE(rt.load(scene));
        rt.frame(0.02);
    }
    board_view& view() { return *rt.scene()->find_with_tag("MainCamera")->get<board_view>(); }
    Object& eye() { return view().object(); }
};

// Where the corners show against the free band: how far the picture's middle lies from the
// band's, and how much of the band it fills on its fuller axis (1: edge to edge).
struct Framing {
    float off_middle;
    float fill;
    std::string out;  // the corners outside the band
};

Framing framing(board_view& v) {
    const auto [lo, hi] = v.free_band(v.camera->screen_size());
    glm::vec2 a(1e9f), b(-1e9f);
    Framing f{};
    for (size_t k = 0; k < v.corners.size(); ++k) {
        const glm::vec2 p(v.camera->world_to_screen(v.corners[k]));
        a = glm::min(a, p);
        b = glm::max(b, p);
        if (glm::any(glm::lessThan(p, lo - 0.5f)) || glm::any(glm::greaterThan(p, hi + 0.5f)))
            f.out += "corner " + std::to_string(k) + " ";
    }
    f.off_middle = glm::length((a + b) * 0.5f - (lo + hi) * 0.5f);
    f.fill = std::max((b.x - a.x) / (hi.x - lo.x), (b.y - a.y) / (hi.y - lo.y));
    return f;
}

void expect_fitted(board_view& v) {
    const Framing f = framing(v);
    EXPECT_LT(f.off_middle, 0.5f);
    EXPECT_NEAR(f.fill, 1.0f, 1e-3f);
    EXPECT_EQ(f.out, "");
}

const glm::vec2 portrait{540, 960}, landscape{1280, 720}, tall{1080, 2340};

TEST(BoardView, TheFirstFrameFramesTheBoardOnEveryScreen) {
    for (const char* scene : {"lessons", "level_01", "level_30"})
        for (glm::vec2 screen : {portrait, landscape, tall}) {
            SCOPED_TRACE(std::string(scene) + " on " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)));
            Match m(scene, screen);
            expect_fitted(m.view());
        }
}

// A window resized between frames: that very frame frames the board anew, where a match started
// on that screen would.
TEST(BoardView, AResizedScreenRefitsInThatFrame) {
    const std::pair<glm::vec2, glm::vec2> resizes[] = {
        {portrait, landscape}, {landscape, portrait}, {portrait, tall}, {tall, {900, 900}}};
    for (auto [from, to] : resizes) {
        SCOPED_TRACE(std::to_string(int(to.x)) + "x" + std::to_string(int(to.y)));
        Match m("level_30", from);
        m.rt.frame(0.02);
        m.rt.screen_size = to;
        m.rt.frame(0.02);
        expect_fitted(m.view());
        Match fresh("level_30", to);
        EXPECT_LT(glm::length(m.eye().position() - fresh.eye().position()), 1e-2f);
    }
}

// The camera knocked aside, or the corners to keep in sight moved: the same frame fits again.
TEST(BoardView, AMovedCameraOrBoardRefitsInThatFrame) {
    Match m("level_12", portrait);
    const glm::vec3 fitted = m.eye().position();
    m.eye().local_position += glm::vec3(3, -2, 5);
    m.rt.frame(0.02);
    expect_fitted(m.view());
    EXPECT_LT(glm::length(m.eye().position() - fitted), 1e-2f);

    for (glm::vec3& c : m.view().corners) c = c * 1.5f + glm::vec3(4, 0, -2);
    m.rt.frame(0.02);
    expect_fitted(m.view());

    m.view().bottom = 900;  // a taller lesson window
    m.rt.frame(0.02);
    expect_fitted(m.view());
}

// Nothing changed: the camera stays exactly where the fit left it, frame after frame.
TEST(BoardView, AnUnchangedScreenKeepsTheCameraStill) {
    Match m("level_05", landscape);
    const glm::vec3 fitted = m.eye().position();
    for (int i = 0; i < 50; ++i) m.rt.frame(0.02);
    EXPECT_EQ(m.eye().position(), fitted);
    expect_fitted(m.view());
}

}  // namespace
}  // namespace sky
