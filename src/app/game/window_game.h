#pragma once
// The game in the window: the runtime, its picture and its sound, and what a press reaches.
// The window's own input and the tester's go through the same presses, so a scripted click
// lands where a mouse click would.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game/desktop_services.h"
#include "platform/audio/mixer.h"
#include "platform/core/runtime.h"
#include "platform/desktop/window.h"
#include "platform/gl/render_scale.h"
#include "platform/gl/renderer.h"
#include "platform/gl/ui_layout.h"

namespace sky {

// What the tester presses on a frame, after the window's own input.
struct ScheduledInput {
    std::vector<glm::vec2> clicks;  // framebuffer pixels from the top-left
    std::vector<std::string> keys;  // by the desktop shortcuts' names
};

struct WindowGame {
    // Loads `scene` (a name or a build index); the dice come from `seed`, or a new draw.
    WindowGame(Window& window, DesktopServices& services, const std::string& scene,
               std::optional<uint64_t> seed);

    Window& window;
    DesktopServices& services;
    Runtime rt;
    Renderer renderer;
    // Anti-aliased unless the rasteriser is software; lowered while frames run long. Frames of
    // fixed game time (a tester's) keep the quality they start with, so pictures replay.
    RenderScale quality;
    std::unique_ptr<AudioMixer> mixer;  // opened once the first frame is up: devices are slow
    glm::ivec2 fb;                      // framebuffer pixels: the units of input and drawing
    // The button under a held pointer, drawn pressed; compared by address only, never read.
    const Object* pressed = nullptr;
    int64_t pressed_scene = 0;  // the scene load `pressed` belongs to
    int held_frames = 0;        // a click of ours lets go after this many frames, as a finger would
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    bool had_focus = true;  // a match in progress is saved whenever the window loses the player

    // 1. Input, in the units the renderer draws in: the window's, then the tester's. While
    // the advert's card is up it takes every press and the keys wait.
    void take_input(const ScheduledInput& tester);
    // 2. The frame, its sound and its picture; each frame counts `fixed_s` seconds of game
    // time, or without it the wall clock's.
    void frame(std::optional<double> fixed_s);
    // 3. What may wait for the picture: the sound device and the network.
    void first_frame_shown();

    // The window closes: the match in progress is kept for the next start.
    ~WindowGame() { rt.save_match(); }

    // A press at a framebuffer point, as the mouse gives it; what it reached, in words.
    std::string press_at(glm::vec2 at);
    // A press of ours, let go after a few frames; what it reached.
    std::string click(glm::vec2 at);
    // A key, as the keyboard gives it; the button it pressed, in words.
    std::string press_key(const std::string& key);
    // The advert's card as it shows now; none while no card is up.
    std::optional<ModalCard> card();
};

}  // namespace sky
