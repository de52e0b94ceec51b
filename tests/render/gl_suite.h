#pragma once
// One software GL context and renderer shared by a suite's tests, over a scene the test builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/desktop/headless_gl.h"
#include "platform/gl/renderer.h"
#include "support/built_scene.h"

namespace sky {

struct GlSuite : ::testing::Test, BuiltScene {
    static inline std::unique_ptr<HeadlessGl> gl;
    static inline std::unique_ptr<Renderer> renderer;
    static inline MemoryLog render_log;

    static void SetUpTestSuite() {
        // The same rasteriser everywhere, so stored pictures match on machines with a GPU.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        gl = std::make_unique<HeadlessGl>();
        if (gl->ok()) renderer = std::make_unique<Renderer>(render_log);
    }
    static void TearDownTestSuite() {
        renderer.reset();
        gl.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(gl->ok()) << "headless EGL did not start: " << gl->error()
                              << " (needs Mesa with EGL_PLATFORM_SURFACELESS_MESA)";
    }
};

}  // namespace sky
