// The game in a window: the menu first, drawn every frame, sound from the scene's sources.
//
//   skyloop [--scene NAME|INDEX] [--size WxH] [--data-dir DIR] [--frames N] [--screenshot FILE]
//           [--click X,Y@FRAME]... [--print NAME] [--stats]
//
// For smoke tests and measurements: --frames stops after N frames and --screenshot writes the
// last one as PNG; --click presses the pointer at a framebuffer point on a frame, as the mouse
// would; --print writes the text of the first object called NAME at exit; --stats writes the
// time to the first frame shown, frame times and the peak resident memory at exit.
#include <GLES3/gl3.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "platform/audio/mixer.h"
#include "platform/core/runtime.h"
#include "platform/desktop/analytics_log.h"
#include "platform/desktop/browser.h"
#include "platform/desktop/console_log.h"
#include "platform/desktop/data_dir.h"
#include "platform/desktop/house_adverts.h"
#include "platform/desktop/notifier.h"
#include "platform/desktop/profile_file.h"
#include "platform/desktop/sntp.h"
#include "platform/desktop/system_clock.h"
#include "platform/desktop/window.h"
#include "platform/gl/advert_layer.h"
#include "platform/gl/headless.h"
#include "platform/gl/renderer.h"
#include "platform/gl/shortcuts.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"
#include "platform/ui/widgets.h"

namespace {

using namespace sky;
using steady = std::chrono::steady_clock;

struct Click {
    glm::vec2 at;
    long frame;
};

struct Options {
    std::string scene = "0";
    int width = 540, height = 960;  // a phone's shape on a desktop screen
    std::optional<long> frames;
    std::string screenshot;
    std::vector<Click> clicks;
    std::string print;
    bool stats = false;
    std::string error;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--stats") {
            o.stats = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takes_value = a == "--scene" || a == "--size" || a == "--frames" ||
                           a == "--screenshot" || a == "--data-dir" || a == "--click" ||
                           a == "--print";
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
        if (a == "--print") o.print = value;
        if (a == "--frames") {
            char* end = nullptr;
            long n = std::strtol(value, &end, 10);
            if (*end || n <= 0) o.error = "--frames wants a positive whole number";
            o.frames = n;
        }
        if (a == "--size" && std::sscanf(value, "%dx%d", &o.width, &o.height) != 2)
            o.error = "--size wants WIDTHxHEIGHT";
        if (a == "--click") {
            Click c{};
            char end = 0;
            if (std::sscanf(value, "%f,%f@%ld%c", &c.at.x, &c.at.y, &c.frame, &end) != 3 ||
                c.frame <= 0)
                o.error = "--click wants X,Y@FRAME";
            o.clicks.push_back(c);
        }
    }
    return o;
}

bool load(Runtime& rt, const std::string& scene) {
    char* end = nullptr;
    long index = std::strtol(scene.c_str(), &end, 10);
    return !scene.empty() && !*end ? rt.load(int(index)) : rt.load(scene);
}

std::string text_of(Scene* scene, const std::string& name) {
    std::string out;
    bool found = false;
    if (scene)
        scene->for_each_object([&](Object& o) {
            const Text* t = o.get<Text>();
            if (found || o.name != name || !t) return;
            out = t->text;
            found = true;
        });
    return out;
}

// Network time whose first start() waits until the menu is on screen: asking resolves the
// servers' names, which may block for as long as the network takes.
class StartAfterFirstFrame final : public NetworkTime {
public:
    explicit StartAfterFirstFrame(NetworkTime& inner) : inner_(inner) {}
    void start() override {
        if (shown_)
            inner_.start();
        else
            wanted_ = true;
    }
    int subscribe(std::function<void(bool, uint64_t)> h) override {
        return inner_.subscribe(std::move(h));
    }
    void unsubscribe(int handle) override { inner_.unsubscribe(handle); }
    int64_t now_utc_ms() const override { return inner_.now_utc_ms(); }
    void poll() override {
        if (shown_) inner_.poll();
    }
    void first_frame_shown() {
        shown_ = true;
        if (wanted_) inner_.start();
    }

private:
    NetworkTime& inner_;
    bool shown_ = false, wanted_ = false;
};

// Milliseconds since the kernel started this process, loading the libraries included.
double process_age_ms() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return 0;
    char buf[1024] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const char* p = std::strrchr(buf, ')');  // the command name may hold spaces
    if (!p || n == 0) return 0;
    unsigned long long start_ticks = 0;
    // Field 22, start time in clock ticks after boot; the name's ')' ends field 2.
    if (std::sscanf(
            p + 2,
            "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
            &start_ticks) != 1)
        return 0;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    double now_ms = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    return now_ms - double(start_ticks) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    Options opt = parse(argc, argv);
    if (!opt.error.empty()) {
        std::fprintf(stderr, "skyloop: %s\n", opt.error.c_str());
        return 2;
    }
    std::string why;
    auto window = Window::open(opt.width, opt.height, "Skyloop", why);
    if (!window) {
        std::printf(
            "skyloop: %s; play headless with scripts/cli play, or in a browser with scripts/play "
            "--web\n",
            why.c_str());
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
        notifications =
            std::make_unique<ReminderQueue>(data, &clock, &log, make_libnotify_service());
    }
    SntpTime sntp(SntpSettings{}, &clock, &log);
    StartAfterFirstFrame network_time(sntp);
    HouseAdverts adverts(clock);
    SystemBrowser browser(&log);
    Services services = doubles.view();
    services.prefs = prefs ? prefs.get() : &doubles.prefs;
    services.analytics = analytics ? analytics.get() : &doubles.analytics;
    services.notifications = notifications ? notifications.get() : &doubles.notifications;
    services.network_time = &network_time;
    services.adverts = &adverts;
    services.browser = &browser;
    services.clock = &clock;
    services.log = &log;

    Runtime rt(services, game_scenes());
    Renderer renderer(&log);
    std::unique_ptr<AudioMixer> mixer;  // opened once the first frame is up: devices are slow
    glm::ivec2 fb = window->framebuffer_size();
    rt.screen_size = fb;
    load(rt, opt.scene);
    auto russian = [&] { return services.prefs->get_string("lunguage") == "rus"; };

    // The button under a held pointer, drawn pressed; compared by address only, never read.
    const Object* pressed = nullptr;
    int64_t pressed_scene = rt.scene_loads();
    std::vector<double> frame_ms;
    double first_frame_ms = 0;
    auto last = steady::now();
    for (long frame = 1; !window->should_close(); ++frame) {
        const auto frame_start = steady::now();
        // 1. Input, in the units the renderer draws in. While the advert's card is up it
        // takes every press and the keys wait.
        window->poll();
        fb = window->framebuffer_size();
        rt.screen_size = fb;
        std::vector<PointerEvent> events = window->take_pointer_events();
        for (const Click& c : opt.clicks)
            if (c.frame == frame)
                for (auto kind :
                     {PointerEvent::Kind::move, PointerEvent::Kind::down, PointerEvent::Kind::up})
                    events.push_back({kind, c.at});
        for (const PointerEvent& e : events) {
            if (e.kind == PointerEvent::Kind::move) rt.input().move(e.position);
            if (e.kind == PointerEvent::Kind::up) pressed = nullptr;
            if (e.kind != PointerEvent::Kind::down) continue;
            if (press_advert_layer(adverts, fb, e.position)) continue;
            pressed = route_press(rt, e.position).button;
            pressed_scene = rt.scene_loads();
        }
        for (const std::string& key : window->take_keys())
            if (!adverts.card()) press_shortcut(rt, key);

        // 2. The frame, its sound and its picture.
        auto now = steady::now();
        rt.frame(std::chrono::duration<double>(now - last).count());
        last = now;
        if (rt.scene_loads() != pressed_scene) pressed = nullptr;
        if (mixer) mixer->sync(rt);
        std::optional<ModalCard> card = advert_layer(adverts, russian(), fb);
        renderer.render(rt.scene(), {fb.x, fb.y, pressed, rt.time().frame_time(), rt.scene_loads(),
                                     card ? &*card : nullptr});
        bool done = opt.frames && frame >= *opt.frames;
        if (done && !opt.screenshot.empty() &&
            !write_png(opt.screenshot, read_pixels(fb.x, fb.y))) {
            std::fprintf(stderr, "skyloop: cannot write %s\n", opt.screenshot.c_str());
            return 1;
        }
        window->swap();
        const auto shown = steady::now();
        if (frame == 1) {
            first_frame_ms = process_age_ms();
            // 3. What may wait for the picture: the sound device and the network.
            mixer = AudioMixer::open(&log);
            network_time.first_frame_shown();
        } else {
            frame_ms.push_back(
                std::chrono::duration<double, std::milli>(shown - frame_start).count());
        }
        if (done) break;
    }
    if (!opt.print.empty())
        std::printf("%s: %s\n", opt.print.c_str(), text_of(rt.scene(), opt.print).c_str());
    if (opt.stats) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf(
            "first frame: %.0f ms; frames: %zu, p50 %.2f ms, p95 %.2f ms; peak RSS: %ld MB\n",
            first_frame_ms, frame_ms.size(), percentile(frame_ms, 0.5), percentile(frame_ms, 0.95),
            usage.ru_maxrss / 1024);
    }
    return 0;
}
