// The game in a window: the menu first, drawn every frame, sound from the scene's sources.
//
//   skyloop [--scene NAME|INDEX] [--size WxH] [--frames N] [--screenshot FILE] [--data-dir DIR]
//
// --frames stops after N frames and --screenshot writes the last one as PNG, for smoke tests.
#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "content/scenes.h"
#include "platform/audio/mixer.h"
#include "platform/core/runtime.h"
#include "platform/desktop/analytics_log.h"
#include "platform/desktop/console_log.h"
#include "platform/desktop/data_dir.h"
#include "platform/desktop/notifier.h"
#include "platform/desktop/profile_file.h"
#include "platform/desktop/sntp.h"
#include "platform/desktop/system_clock.h"
#include "platform/desktop/window.h"
#include "platform/gl/headless.h"
#include "platform/gl/renderer.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"

namespace {

struct Options {
    std::string scene = "0";
    int width = 540, height = 960;  // a phone's shape on a desktop screen
    std::optional<long> frames;
    std::string screenshot;
    std::string error;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takes_value = a == "--scene" || a == "--size" || a == "--frames" ||
                           a == "--screenshot" || a == "--data-dir";
        if (!takes_value) {
            o.error = "unknown option " + a;
            return o;
        }
        if (!value) {
            o.error = a + " needs a value";
            return o;
        }
        ++i;
        if (a == "--scene") o.scene = value;
        if (a == "--screenshot") o.screenshot = value;
        if (a == "--frames") {
            char* end = nullptr;
            long n = std::strtol(value, &end, 10);
            if (*end || n <= 0) o.error = "--frames wants a positive whole number";
            o.frames = n;
        }
        if (a == "--size" && std::sscanf(value, "%dx%d", &o.width, &o.height) != 2)
            o.error = "--size wants WIDTHxHEIGHT";
    }
    return o;
}

bool load(sky::Runtime& rt, const std::string& scene) {
    char* end = nullptr;
    long index = std::strtol(scene.c_str(), &end, 10);
    return !scene.empty() && !*end ? rt.load(int(index)) : rt.load(scene);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sky;
    Options opt = parse(argc, argv);
    if (!opt.error.empty()) {
        std::fprintf(stderr, "skyloop: %s\n", opt.error.c_str());
        return 2;
    }
    std::string why;
    auto window = Window::open(opt.width, opt.height, "Skyloop", why);
    if (!window) {
        std::printf("skyloop: %s; play headless with scripts/cli play instead\n", why.c_str());
        return 0;
    }

    // Services: the desktop's own where they exist, doubles for the rest.
    ConsoleLog log;
    SystemClock clock;
    HeadlessServices doubles;
    std::string data = resolve_data_dir(argc, argv);
    if (data.empty() || !ensure_dir(data)) {
        log.warning("no data folder; this run keeps nothing");
        data.clear();
    }
    std::unique_ptr<ProfileStore> prefs;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Notifications> notifications;
    if (!data.empty()) {
        prefs = std::make_unique<FileProfileStore>(data, &log);
        analytics = std::make_unique<EventLogAnalytics>(data, &clock, &log);
        notifications = std::make_unique<DesktopNotifications>(data, &clock, &log);
    }
    SntpTime network_time(SntpSettings{}, &clock, &log);
    Services services = doubles.view();
    services.prefs = prefs ? prefs.get() : &doubles.prefs;
    services.analytics = analytics ? analytics.get() : &doubles.analytics;
    services.notifications = notifications ? notifications.get() : &doubles.notifications;
    services.network_time = &network_time;
    services.clock = &clock;
    services.log = &log;

    Runtime rt(services, game_scenes());
    Renderer renderer(&log);
    auto mixer = AudioMixer::open(&log);
    glm::ivec2 fb = window->framebuffer_size();
    rt.screen_size = fb;
    load(rt, opt.scene);

    // The button under a held pointer, drawn pressed; compared by address only, never read.
    const Object* pressed = nullptr;
    int64_t pressed_scene = rt.scene_loads();
    auto last = std::chrono::steady_clock::now();
    for (long frame = 1; !window->should_close(); ++frame) {
        // 1. Input, in the units the renderer draws in.
        window->poll();
        fb = window->framebuffer_size();
        rt.screen_size = fb;
        for (const PointerEvent& e : window->take_pointer_events()) {
            if (e.kind == PointerEvent::Kind::move) rt.input().move(e.position);
            if (e.kind == PointerEvent::Kind::up) pressed = nullptr;
            if (e.kind == PointerEvent::Kind::down) {
                PointerTarget t = route_press(rt, e.position);
                pressed = t.button;
                pressed_scene = rt.scene_loads();
            }
        }
        // 2. The frame, its sound and its picture.
        auto now = std::chrono::steady_clock::now();
        rt.frame(std::chrono::duration<double>(now - last).count());
        last = now;
        if (rt.scene_loads() != pressed_scene) pressed = nullptr;
        mixer->sync(rt);
        renderer.render(rt.scene(), {fb.x, fb.y, pressed});
        bool done = opt.frames && frame >= *opt.frames;
        if (done && !opt.screenshot.empty() &&
            !write_png(opt.screenshot, read_pixels(fb.x, fb.y))) {
            std::fprintf(stderr, "skyloop: cannot write %s\n", opt.screenshot.c_str());
            return 1;
        }
        window->swap();
        if (done) break;
    }
    return 0;
}
