// The game in a web page: the canvas of index.html, sound through Web Audio, the profile, the
// event log and the reminders' queue kept in IndexedDB, the time from the page's own server,
// reminders shown by the browser and the house adverts as a layer of the page.
//
//   index.html?scene=NAME|INDEX   starts in that scene instead of the menu
//   index.html?antialias=1        the world anti-aliased even on a software rasteriser
//
// The game starts once the saved files are in from IndexedDB; the page then runs one frame per
// display frame. Module.skyloop.probe(query) answers what a test or a curious player asks:
// "scene", "frames", "presses" (pointer presses routed so far), "pref KEY", "button NAME" (its
// rectangle in CSS pixels, "" when none is up), "field CLASS FIELD" (of the first such
// component in the scene) and "time" (asks the trusted time once; "" until the answer, then
// "ok MS" or "failed"), "render" (framebuffer pixels per CSS pixel, the world's scale and
// "antialiased" or "aliased") and "sound" ("on" once the first gesture let it open, else "off").
#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/game_speed.h"
#include "content/scenes.h"
#include "platform/audio/mixer.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/core/value.h"
#include "platform/gl/notice_layer.h"
#include "platform/gl/render_scale.h"
#include "platform/gl/renderer.h"
#include "platform/gl/shortcuts.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"
#include "platform/posix/analytics_log.h"
#include "platform/posix/console_log.h"
#include "platform/posix/house_adverts.h"
#include "platform/posix/profile_file.h"
#include "platform/posix/save_file.h"
#include "platform/posix/system_clock.h"
#include "platform/services/profile_keys.h"
#include "platform/web/advert_card.h"
#include "platform/web/browser.h"
#include "platform/web/browser_notifications.h"
#include "platform/web/canvas.h"
#include "platform/web/date_header_time.h"
#include "platform/web/storage.h"

namespace {

using namespace sky;

constexpr const char* data_folder = "/profile";
constexpr const char* font_file = "/font/game.ttf";  // preloaded with the page's files

EM_JS(int, sky_js_query, (const char* key, char* out, int size), {
    var v = new URLSearchParams(location.search).get(UTF8ToString(key));
    if (v == null) return 0;
    stringToUTF8(v, out, size);
    return 1;
});

EM_JS(void, sky_js_say, (const char* text), {
    var s = document.getElementById("status");
    if (s) {
        s.textContent = UTF8ToString(text);
        s.hidden = false;
    }
});

EM_JS(void, sky_js_first_frame, (), {
    Module.skyFirstFrame = performance.now();
    var loading = document.getElementById("loading");
    if (loading) loading.hidden = true;
    if (Module.onFirstFrame) Module.onFirstFrame();
});

EM_JS(void, sky_js_install_probe, (), {
    Module.skyloop = {probe : function(query){var n = lengthBytesUTF8(query) + 1, p = _malloc(n);
    stringToUTF8(query, p, n);
    var answer = UTF8ToString(_sky_probe(p));
    _free(p);
    return answer;
        }
};
});

// The GPU's own name where the browser tells it (WebGL itself says only "WebKit WebGL").
EM_JS(int, sky_js_gpu_name, (char* out, int size), {
    var gl = document.getElementById("canvas").getContext("webgl2");
    var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    if (!info) return 0;
    stringToUTF8(String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)), out, size);
    return 1;
});

std::string query(const char* key) {
    char buf[256];
    return sky_js_query(key, buf, sizeof buf) ? std::string(buf) : std::string();
}

struct Game {
    // Services: the browser's own where it has them, doubles for the rest.
#ifdef NDEBUG
    ConsoleLog log{Log::Level::warning};
#else
    ConsoleLog log;
#endif
    SystemClock clock;
    HeadlessServices doubles;
    FileProfileStore prefs{data_folder, log};
    FileSaveSlot match_save{data_folder, log};
    EventLogAnalytics analytics{data_folder, &clock, log};
    DateHeaderTime network_time{clock, log};
    ReminderQueue notifications{data_folder, &clock, log, make_browser_notification_service()};
    HouseAdverts adverts{clock};
    WebBrowser browser{log};

    std::unique_ptr<WebCanvas> canvas;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<AudioMixer> mixer;  // opened at the first gesture: browsers refuse sound before
    AdvertCard card;
    RenderScale render_scale;

    // The button under a held pointer, drawn pressed; compared by address only, never read.
    const Object* pressed = nullptr;
    int64_t pressed_scene = 0;
    double last_ms = 0;
    long frames = 0;
    long presses = 0;
    std::string time_answer;  // the probe's last answer from the trusted time
    int time_subscription = 0;

    bool start(bool kept);
    void frame();
};

std::unique_ptr<Game> game;

bool Game::start(bool kept) {
    std::string why;
    canvas = WebCanvas::open("#canvas", why);
    if (!canvas) {
        log.error(why);
        sky_js_say(("Skyloop cannot start: " + why +
                    ".\nSkyloop не может запуститься: браузер не даёт WebGL 2.")
                       .c_str());
        return false;
    }
    if (kept)
        prefs.after_durable_write =
            match_save.after_durable_write = [] { PersistentFolder::save(); };

    adverts.keep_count_in(prefs);
    Services services = doubles.view();
    services.prefs = &prefs;
    services.analytics = &analytics;
    services.adverts = &adverts;
    services.notifications = &notifications;
    services.network_time = &network_time;
    services.browser = &browser;
    services.clock = &clock;
    services.log = &log;
    services.save = &match_save;

    rt = std::make_unique<Runtime>(services, game_scenes());
    // A new match each visit: the generator's fixed default would deal every player the same dice.
    rt->random().reseed(uint64_t(clock.utc_ms()) ^ (uint64_t(emscripten_get_now() * 1000) << 20));
    renderer = std::make_unique<Renderer>(log, font_file);
    // Anti-aliased on a GPU, or when a test asks with ?antialias=1.
    char gpu[256];
    const std::string name = sky_js_gpu_name(gpu, sizeof gpu) ? gpu : renderer->gl_renderer();
    render_scale =
        RenderScale({.antialias = query("antialias") == "1" || !software_rasteriser(name)});
    rt->screen_size = canvas->fit();
    std::string scene = query("scene");
    char* end = nullptr;
    long index = std::strtol(scene.c_str(), &end, 10);
    bool loaded = !scene.empty() && (!*end ? rt->load(int(index)) : rt->load(scene));
    if (!loaded) rt->load(0);
    pressed_scene = rt->scene_loads();
    last_ms = emscripten_get_now();
    return true;
}

void Game::frame() {
    // 1. Input, in the units the renderer draws in.
    glm::ivec2 fb = canvas->fit();
    rt->screen_size = fb;
    for (const PointerEvent& e : canvas->take_pointer_events()) {
        if (e.kind == PointerEvent::Kind::move) rt->input().move(e.position);
        if (e.kind == PointerEvent::Kind::up) pressed = nullptr;
        if (e.kind == PointerEvent::Kind::down) {
            pressed = route_press(*rt, e.position).button;
            pressed_scene = rt->scene_loads();
            ++presses;
        }
    }
    for (const std::string& key : canvas->take_keys())
        if (!adverts.card()) press_shortcut(*rt, key);
    // The back gesture is Escape; its guard comes back while it still closes something.
    for (int n = canvas->take_back_presses(); n > 0; --n)
        if (!adverts.card() && press_shortcut(*rt, "Escape")) canvas->arm_back_guard();
    // 2. The frame, its sound, its picture and the advert's layer.
    double now = emscripten_get_now();
    run_shown_frame(*rt, (now - last_ms) / 1000.0);
    float world_scale = render_scale.add_frame(now - last_ms);
    last_ms = now;
    if (rt->scene_loads() != pressed_scene) pressed = nullptr;
    if (!mixer && canvas->gestured()) mixer = AudioMixer::open(log);
    if (mixer) {
        mixer->effects_volume = effects_volume(prefs);
        mixer->sync(*rt);
    }
    std::optional<Notice> notice = notice_layer(prefs, fb);
    Renderer::Frame drawn{fb.x, fb.y, pressed, rt->time().frame_time(), rt->scene_loads()};
    drawn.notice = notice ? &*notice : nullptr;
    drawn.world_scale = world_scale;
    drawn.antialias = render_scale.antialias();
    renderer->render(rt->scene(), drawn);
    card.sync(adverts, prefs.get_string(profile_key::language) == language_code::russian);
    if (++frames == 1) sky_js_first_frame();
}

// ---- The probe ------------------------------------------------------------------------------

std::string button_rect(const std::string& name) {
    const UiElement* top = nullptr;
    for (const UiElement& e : layout_ui(*game->rt->scene(), game->rt->screen_size))
        if (e.object->name == name && e.object->get<Button>()) top = &e;
    if (!top) return "";
    const float k = game->canvas->pixel_ratio();
    char out[96];
    std::snprintf(out, sizeof out, "%g %g %g %g", top->screen.min.x / k, top->screen.min.y / k,
                  top->screen.size().x / k, top->screen.size().y / k);
    return out;
}

std::string field_text(const std::string& class_name, const std::string& field_name) {
    std::string answer;
    game->rt->scene()->for_each_object([&](Object& o) {
        Component* c = answer.empty() ? o.component_named(class_name) : nullptr;
        if (!c) return;
        if (const Field* f = c->info().field(field_name)) answer = to_text(f->get(*c));
    });
    return answer;
}

std::string probe(const std::string& q) {
    if (!game || !game->rt || !game->rt->scene()) return "";
    // Up to three words: what is asked and its arguments.
    std::string words[3];
    size_t at = 0;
    for (std::string& w : words) {
        at = q.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const size_t end = std::min(q.find(' ', at), q.size());
        w = q.substr(at, end - at);
        at = end;
    }
    const std::string &what = words[0], &a = words[1], &b = words[2];
    if (what == "scene") return game->rt->scene()->name();
    if (what == "frames") return std::to_string(game->frames);
    if (what == "presses") return std::to_string(game->presses);
    if (what == "time") {
        if (!game->time_subscription)
            game->time_subscription = game->network_time.subscribe([](bool ok, uint64_t ms) {
                game->time_answer = ok ? "ok " + std::to_string(ms) : "failed";
            });
        if (game->time_answer.empty()) game->network_time.start();
        return game->time_answer;
    }
    if (what == "button") return button_rect(a);
    if (what == "render")
        return std::to_string(game->canvas->pixel_ratio()) + " " +
               std::to_string(game->render_scale.world_scale()) + " " +
               (game->render_scale.antialias() ? "antialiased" : "aliased");
    if (what == "sound") return game->mixer ? "on" : "off";
    if (what == "field") return field_text(a, b);
    if (what == "pref" && game->prefs.has(a)) {
        std::string s = game->prefs.get_string(a);
        return s.empty() ? std::to_string(game->prefs.get_int(a)) : s;
    }
    return "";
}

}  // namespace

// The page is hidden or leaving: the match in progress is saved before the browser may end it.
extern "C" EMSCRIPTEN_KEEPALIVE void sky_save_match() {
    if (game && game->rt) game->rt->save_match();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* sky_probe(const char* q) {
    static std::string answer;
    answer = probe(q);
    return answer.c_str();
}

int main() {
    sky_js_install_probe();
    EM_ASM({
        document.addEventListener(
            "visibilitychange", function() {
                if (document.visibilityState == "hidden") _sky_save_match();
            });
        window.addEventListener(
            "pagehide", function() { _sky_save_match(); });
    });
    PersistentFolder::mount(data_folder, [](bool kept) {
        game = std::make_unique<Game>();
        if (game->start(kept)) emscripten_set_main_loop([] { game->frame(); }, 0, false);
    });
    return 0;
}
