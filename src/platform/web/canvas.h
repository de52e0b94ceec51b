#pragma once
// The page's canvas as the game's screen: a WebGL 2 context (the renderer's OpenGL ES 3.0),
// sized each frame to the canvas's box on the page times the device pixel ratio, so the game
// fills the screen sharply in portrait and in landscape.
//
// Mouse and touch come out as the desktop window's pointer events, in framebuffer pixels from
// the top-left corner. Touches come from the touch callbacks, which also cancel the mouse
// events a browser makes up after a tap, so a tap counts once; the first finger down drives the
// pointer until it lifts. Browsers hold sound back until a gesture: every tap, click or key
// resumes it, and the game opens its sound only after the first.
//
// Keys come out by the desktop's shortcut names ("Escape", "Tab", "Left", ...). The phone's
// back gesture (and the browser's back button) comes out as a back press: the page keeps one
// guard entry in its history, which the gesture pops; the game re-arms it when the press closed
// something, so a back gesture with nothing left to close leaves the page as usual.
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/input.h"

namespace sky {

class WebCanvas {
public:
    // nullptr when the page has no such canvas or the browser offers no WebGL 2; `why` says so.
    static std::unique_ptr<WebCanvas> open(const std::string& selector, std::string& why);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Framebuffer pixels per CSS pixel at most: a phone's 2.75 or 3 costs a frame rate that
    // the eye cannot tell from 2.
    static constexpr double max_pixel_ratio = 2;
    // Follows the canvas's box on the page; returns the framebuffer's size.
    glm::ivec2 fit();
    glm::ivec2 framebuffer_size() const { return size_; }
    std::vector<PointerEvent> take_pointer_events();
    std::vector<std::string> take_keys();
    int take_back_presses();  // back gestures since the last call
    void arm_back_guard();    // the next back gesture comes to the game
    // Framebuffer pixels per CSS pixel of the page.
    float pixel_ratio() const;

    // Whether the player has pressed, tapped or typed: a page may start sound only after that.
    bool gestured() const { return gestured_; }

    // The browser's callbacks.
    void on_gesture() { gestured_ = true; }
    void on_mouse(int kind, glm::vec2 css);
    void on_touch(int kind, int id, glm::vec2 css);
    void on_key(std::string name) { keys_.push_back(std::move(name)); }

private:
    WebCanvas(std::string selector, int context);

    std::string selector_;
    int context_;
    glm::ivec2 size_{0};
    glm::vec2 css_size_{0.0f};
    int finger_ = -1;  // the touch that drives the pointer, -1 for none
    bool gestured_ = false;
    std::vector<PointerEvent> events_;
    std::vector<std::string> keys_;
};

}  // namespace sky
