/*
 * Opens a GLFW window with an OpenGES 3.0 context and turns GLFW's callbacks into queued input.
 * The callbacks find their Window through the GLFW user pointer and append to two queues during
 * poll(); the take functions then hand each queue over and leave it empty. A frame therefore polls
 * first, takes the input, draws and swaps.
 */
#include "platform/desktop/window.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <glm/vec2.hpp>
#include <utility>

namespace sky {
namespace {

std::string last_glfw_error;

// Copies the text, because GLFW keeps its string only until the callback returns.
void remember_error(int, const char* description) { last_glfw_error = description; }

}  // namespace

std::unique_ptr<Window> Window::open(int width, int height, const std::string& title,
                                     std::string& why) {
    // GLFW reports through this callback; keep the reason instead of printing library noise.
    glfwSetErrorCallback(remember_error);
    if (!glfwInit()) {
        why = "no display to open a window on (" + last_glfw_error + ")";
        return nullptr;
    }
    GLFWwindow* w = nullptr;
    // Tries the platform's native context API first and EGL if that fails. Hints persist between
    // creation calls, so each pass resets and sets them again.
    for (int api : {GLFW_NATIVE_CONTEXT_API, GLFW_EGL_CONTEXT_API}) {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
        w = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
        if (w) break;
    }
    if (!w) {
        why = "cannot create an OpenGL ES 3.0 window (" + last_glfw_error + ")";
        // No Window exists yet whose destructor would do this, so GLFW is shut down here.
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(w);
    // The swap interval applies to the current context, so the context is made current first.
    glfwSwapInterval(1);
    std::unique_ptr<Window> window(new Window(w));
    // The user pointer is the heap object's address, which stays the same when the unique_ptr is
    // returned.
    glfwSetWindowUserPointer(w, window.get());
    glfwSetMouseButtonCallback(w, on_button);
    glfwSetCursorPosCallback(w, on_cursor);
    glfwSetKeyCallback(w, on_key);
    return window;
}

Window::Window(GLFWwindow* w) : window_(w) {}

Window::~Window() {
    // The window goes before the library. glfwTerminate ends GLFW for the whole process, so two
    // Window objects cannot overlap in lifetime.
    glfwDestroyWindow(window_);
    glfwTerminate();
}

bool Window::should_close() const { return glfwWindowShouldClose(window_); }

bool Window::focused() const { return glfwGetWindowAttrib(window_, GLFW_FOCUSED) != 0; }
void Window::poll() { glfwPollEvents(); }
void Window::swap() { glfwSwapBuffers(window_); }

glm::ivec2 Window::framebuffer_size() const {
    glm::ivec2 s;
    glfwGetFramebufferSize(window_, &s.x, &s.y);
    return s;
}

std::vector<std::string> Window::take_keys() {
    std::vector<std::string> out;
    out.swap(keys_);
    return out;
}

void Window::toggle_full_screen() {
    // A window that has a monitor is in full screen, so this press goes back to the saved
    // rectangle: x and y hold the position, z and w the size.
    if (glfwGetWindowMonitor(window_)) {
        glfwSetWindowMonitor(window_, nullptr, windowed_.x, windowed_.y, windowed_.z, windowed_.w,
                             GLFW_DONT_CARE);
        return;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    // Without a monitor or its video mode the window stays as it is.
    if (!mode) return;
    // Read before the switch, since afterwards these calls would report the full-screen rectangle.
    glfwGetWindowPos(window_, &windowed_.x, &windowed_.y);
    glfwGetWindowSize(window_, &windowed_.z, &windowed_.w);
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

std::vector<PointerEvent> Window::take_pointer_events() {
    std::vector<PointerEvent> out;
    out.swap(events_);
    return out;
}

// Cursor positions are in window coordinates, which differ from pixels on high-DPI screens.
glm::vec2 Window::to_framebuffer(double x, double y) const {
    int ww, wh;
    glfwGetWindowSize(window_, &ww, &wh);
    glm::ivec2 fb = framebuffer_size();
    // In a window 800 units wide with a 1600 pixel framebuffer the scale is 2, so x = 100 becomes
    // 200. A size of zero falls back to 1 to avoid dividing by it.
    float sx = ww > 0 ? float(fb.x) / float(ww) : 1.0f,
          sy = wh > 0 ? float(fb.y) / float(wh) : 1.0f;
    return {float(x) * sx, float(y) * sy};
}

void Window::on_button(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    // The button callback carries no position, so the cursor is asked for it.
    double x, y;
    glfwGetCursorPos(w, &x, &y);
    self->events_.push_back(
        {action == GLFW_PRESS ? PointerEvent::Kind::down : PointerEvent::Kind::up,
         self->to_framebuffer(x, y)});
}

void Window::on_key(GLFWwindow* w, int key, int, int action, int) {
    if (action != GLFW_PRESS) return;  // a held key presses once
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    if (key == GLFW_KEY_F11) {
        self->toggle_full_screen();
        return;
    }
    // Main and keypad keys share a name, so takers cannot tell them apart; a key not listed here
    // is dropped.
    static const std::pair<int, const char*> names[] = {
        {GLFW_KEY_SPACE, "Space"},   {GLFW_KEY_ENTER, "Enter"}, {GLFW_KEY_KP_ENTER, "Enter"},
        {GLFW_KEY_ESCAPE, "Escape"}, {GLFW_KEY_B, "B"},         {GLFW_KEY_1, "1"},
        {GLFW_KEY_KP_1, "1"},        {GLFW_KEY_2, "2"},         {GLFW_KEY_KP_2, "2"},
        {GLFW_KEY_3, "3"},           {GLFW_KEY_KP_3, "3"},      {GLFW_KEY_TAB, "Tab"},
        {GLFW_KEY_LEFT, "Left"},     {GLFW_KEY_RIGHT, "Right"}, {GLFW_KEY_UP, "Up"},
        {GLFW_KEY_DOWN, "Down"},
    };
    for (auto [code, name] : names)
        if (code == key) self->keys_.push_back(name);
}

void Window::on_cursor(GLFWwindow* w, double x, double y) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(w));
    self->events_.push_back({PointerEvent::Kind::move, self->to_framebuffer(x, y)});
}

}  // namespace sky
