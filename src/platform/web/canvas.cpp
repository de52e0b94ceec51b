// The page's canvas: WebGL 2 context, pointer, touch, keys and the back gesture.
#include "platform/web/canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sky {
namespace {

// Every audio context OpenAL made; a no-op once they run.
EM_JS(void, sky_resume_sound, (), {
    if (typeof AL == "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state == "suspended") c.audioCtx.resume();
    }
});

// The back gesture pops the guard entry; popstate counts it for the game.
EM_JS(void, sky_listen_back, (), {
    window.addEventListener(
        "popstate", function() { Module.skyBacks = (Module.skyBacks || 0) + 1; });
});
EM_JS(void, sky_push_back_guard, (), { history.pushState({skyloop : 1}, ""); });
EM_JS(int, sky_take_backs, (), {
    var n = Module.skyBacks || 0;
    Module.skyBacks = 0;
    return n;
});

// The browser's key names as the desktop's shortcut table spells them; nullptr for the others.
const char* shortcut_name(const char* key) {
    static const std::pair<const char*, const char*> names[] = {
        {" ", "Space"},
        {"Enter", "Enter"},
        {"Escape", "Escape"},
        {"b", "B"},
        {"B", "B"},
        {"1", "1"},
        {"2", "2"},
        {"3", "3"},
        {"Tab", "Tab"},
        {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"},
        {"ArrowUp", "Up"},
        {"ArrowDown", "Down"},
    };
    for (auto [web, ours] : names)
        if (std::strcmp(key, web) == 0) return ours;
    return nullptr;
}

PointerEvent::Kind kind_of(int type) {
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            return PointerEvent::Kind::down;
        case EMSCRIPTEN_EVENT_MOUSEUP:
        case EMSCRIPTEN_EVENT_TOUCHEND:
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
            return PointerEvent::Kind::up;
        default:
            return PointerEvent::Kind::move;
    }
}

EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return EM_FALSE;
    // Chrome lets sound start on a press or a release; either will do.
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
        sky_resume_sound();
        static_cast<WebCanvas*>(user)->on_gesture();
    }
    static_cast<WebCanvas*>(user)->on_mouse(type, {float(e->targetX), float(e->targetY)});
    return EM_TRUE;
}

EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* user) {
    // A lifted finger is what lets sound start on phones; a finger going down is not.
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
        sky_resume_sound();
        static_cast<WebCanvas*>(user)->on_gesture();
    }
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged)
            static_cast<WebCanvas*>(user)->on_touch(type, t.identifier,
                                                    {float(t.targetX), float(t.targetY)});
    }
    return EM_TRUE;  // no made-up mouse events after it
}

EM_BOOL key(int, const EmscriptenKeyboardEvent* e, void* user) {
    sky_resume_sound();
    static_cast<WebCanvas*>(user)->on_gesture();
    if (e->repeat) return EM_FALSE;  // a held key presses once
    const char* name = shortcut_name(e->key);
    if (!name) return EM_FALSE;
    static_cast<WebCanvas*>(user)->on_key(name);
    return EM_TRUE;  // Tab and the arrows neither move the focus nor scroll the page
}

}  // namespace

std::unique_ptr<WebCanvas> WebCanvas::open(const std::string& selector, std::string& why) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.antialias = EM_FALSE;  // as on the desktop; software WebGL keeps its frame rate
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(selector.c_str(), &attrs);
    if (context <= 0) {
        why = "this browser offers no WebGL 2 for " + selector;
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    std::unique_ptr<WebCanvas> canvas(new WebCanvas(selector, int(context)));
    const char* s = canvas->selector_.c_str();
    void* self = canvas.get();
    emscripten_set_mousedown_callback(s, self, EM_FALSE, mouse);
    emscripten_set_mouseup_callback(s, self, EM_FALSE, mouse);
    emscripten_set_mousemove_callback(s, self, EM_FALSE, mouse);
    emscripten_set_touchstart_callback(s, self, EM_FALSE, touch);
    emscripten_set_touchmove_callback(s, self, EM_FALSE, touch);
    emscripten_set_touchend_callback(s, self, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(s, self, EM_FALSE, touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, key);
    sky_listen_back();
    canvas->arm_back_guard();
    canvas->fit();
    return canvas;
}

WebCanvas::WebCanvas(std::string selector, int context)
    : selector_(std::move(selector)), context_(context) {}

WebCanvas::~WebCanvas() {
    emscripten_html5_remove_all_event_listeners();
    emscripten_webgl_destroy_context(context_);
}

glm::ivec2 WebCanvas::fit() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(selector_.c_str(), &w, &h);
    double ratio = std::min(emscripten_get_device_pixel_ratio(), max_pixel_ratio);
    glm::ivec2 want{std::max(1L, std::lround(w * ratio)), std::max(1L, std::lround(h * ratio))};
    if (want != size_) {
        emscripten_set_canvas_element_size(selector_.c_str(), want.x, want.y);
        size_ = want;
    }
    css_size_ = {float(w), float(h)};
    return size_;
}

float WebCanvas::pixel_ratio() const {
    return css_size_.x > 0 ? float(size_.x) / css_size_.x : 1.0f;
}

std::vector<PointerEvent> WebCanvas::take_pointer_events() {
    std::vector<PointerEvent> out;
    out.swap(events_);
    return out;
}

std::vector<std::string> WebCanvas::take_keys() {
    std::vector<std::string> out;
    out.swap(keys_);
    return out;
}

int WebCanvas::take_back_presses() { return sky_take_backs(); }

void WebCanvas::arm_back_guard() { sky_push_back_guard(); }

void WebCanvas::on_mouse(int kind, glm::vec2 css) {
    events_.push_back({kind_of(kind), css * pixel_ratio()});
}

void WebCanvas::on_touch(int kind, int id, glm::vec2 css) {
    PointerEvent::Kind k = kind_of(kind);
    if (k == PointerEvent::Kind::down && finger_ < 0) finger_ = id;
    if (id != finger_) return;
    glm::vec2 p = css * pixel_ratio();
    // The pointer moves to the finger first, as a mouse would be there before its press.
    if (k == PointerEvent::Kind::down) events_.push_back({PointerEvent::Kind::move, p});
    events_.push_back({k, p});
    if (k == PointerEvent::Kind::up) finger_ = -1;
}

}  // namespace sky
