#pragma once
// Stored pictures: tests/render/golden/<name>.png, compared within a tolerance.
//
// A missing picture is written and the test fails, asking for a look before committing it;
// SKYLOOP_UPDATE_GOLDEN=1 rewrites them all. A failing comparison leaves what was drawn in
// render-out/ beside the test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gl/offscreen.h"

namespace sky {

// The mean difference over all channels stays small and few pixels differ visibly.
inline void expect_like_golden(const Pixels& got, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(SKYLOOP_TEST_DATA) / "render" / "golden" / (name + ".png");
    const char* update = std::getenv("SKYLOOP_UPDATE_GOLDEN");
    if ((update && std::string(update) == "1") || !fs::exists(golden)) {
        bool existed = fs::exists(golden);
        ASSERT_TRUE(write_png(golden.string(), got)) << golden;
        if (!existed) FAIL() << "wrote " << golden << ": look at it, and commit it if it is right";
        return;
    }
    Pixels want = read_png(golden.string());
    ASSERT_EQ(want.width, got.width) << golden;
    ASSERT_EQ(want.height, got.height) << golden;
    double total = 0;
    int differing = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            int d = std::abs(int(got.rgba[i + c]) - int(want.rgba[i + c]));
            total += d;
            worst = std::max(worst, d);
        }
        differing += worst > 32;
    }
    const double mean = total / double(got.rgba.size());
    const int pixels = got.width * got.height;
    if (mean > 1.0 || differing > pixels / 200) {
        fs::path out = fs::current_path() / "render-out";
        fs::create_directories(out);
        write_png((out / (name + ".png")).string(), got);
        ADD_FAILURE() << name << ": mean difference " << mean << ", " << differing
                      << " pixels differ; drawn picture in " << out;
    }
}

}  // namespace sky
