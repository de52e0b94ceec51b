#pragma once
// The desktop window: GLFW with an OpenGL ES 3.0 context (GLX first, then EGL), resizable,
// drawn at the framebuffer's full resolution on high-DPI screens, vsync on. Pointer events
// come out in framebuffer pixels from the top-left corner, the units the renderer and the
// runtime's screen_size use. Keys come out by the names of the desktop shortcuts; F11 is the
// window's own: full screen and back.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/input.h"

struct GLFWwindow;

namespace sky {

class Window {
public:
    // nullptr when no window can be opened; `why` then says why in one line.
    static std::unique_ptr<Window> open(int width, int height, const std::string& title,
                                        std::string& why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool should_close() const;
    bool focused() const;  // the window has the keyboard: the player is here
    void poll();           // gathers input
    void swap();           // shows the frame drawn; waits for vsync
    glm::ivec2 framebuffer_size() const;
    std::vector<PointerEvent> take_pointer_events();
    // Keys pressed since the last call: "Space", "Enter", "Escape", "B", "1", "2", "3".
    std::vector<std::string> take_keys();
    void toggle_full_screen();

private:
    explicit Window(GLFWwindow* w);
    static void on_button(GLFWwindow* w, int button, int action, int mods);
    static void on_cursor(GLFWwindow* w, double x, double y);
    static void on_key(GLFWwindow* w, int key, int scancode, int action, int mods);
    glm::vec2 to_framebuffer(double x, double y) const;

    GLFWwindow* window_;
    std::vector<PointerEvent> events_;
    std::vector<std::string> keys_;
    glm::ivec4 windowed_{0};  // position and size to return to from full screen
};

}  // namespace sky
