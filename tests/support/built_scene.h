#pragma once
// A runtime over one scene that the test builds with its own code, on headless services: the
// fixture of most tests below the game's own scenes.
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/headless/doubles.h"

namespace sky {

struct BuiltScene {
    HeadlessServices services;
    SceneRegistry registry;
    std::function<void(Scene&)> content;
    std::unique_ptr<Runtime> runtime;

    // Builds the scene with `build` and loads it, on a screen of `screen` pixels when given.
    Scene& load(std::function<void(Scene&)> build, glm::vec2 screen = {0, 0}) {
        content = std::move(build);
        registry.add(0, "test", [this](Scene& s, std::string&) {
            content(s);
            return true;
        });
        runtime = std::make_unique<Runtime>(services.view(), registry);
        if (screen.x > 0) runtime->screen_size = screen;
        runtime->load(0);
        return *runtime->scene();
    }
};

}  // namespace sky
