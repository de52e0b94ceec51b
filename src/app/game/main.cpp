// The game in a window: the menu first, drawn every frame, sound from the scene's sources.
//
//   skyloop [--scene NAME|INDEX] [--size WxH] [--data-dir DIR] [--seed N] [--step MS]
//           [--frames N] [--screenshot FILE[@FRAME]]... [--click X,Y@FRAME]...
//           [--keys KEY@FRAME]... [--list-buttons] [--print NAME] [--stats]
//           [--commands FILE] [--local-time]
//
// Every run draws new dice unless --seed N fixes the generator's seed. The rest is for smoke
// tests, walkthroughs and measurements:
//   --step MS          each frame counts MS milliseconds of game time, whatever the wall clock
//                      says, so a run with a seed replays frame for frame (the house
//                      advert's countdown alone keeps to the wall clock)
//   --frames N         stop after N frames
//   --screenshot FILE  write the last frame as PNG; FILE@FRAME writes that frame instead
//                      (repeatable)
//   --click X,Y@FRAME  press the pointer at a framebuffer point (pixels from the top-left) on a
//                      frame, as the mouse would (repeatable)
//   --keys KEY@FRAME   press a key on a frame, as the keyboard would: Space, Enter, Escape, B,
//                      1, 2, 3 (repeatable)
//   --list-buttons     at every screenshot and at exit, list the buttons a player could press
//                      now: method, centre in framebuffer pixels, object and label (or only
//                      the advert card's button while that card is up)
//   --print NAME       write the text of the first object called NAME at exit
//   --stats            write the time to the first frame shown, frame times and the peak
//                      resident memory at exit
//   --local-time       trust this computer's clock instead of asking network time servers,
//                      so the daily reward can be seen offline
//   --commands FILE    drive the game by lines read from FILE (a pipe, a script or - for
//                      stdin); the game waits for the next line whenever no frames are due.
//                      Frames count 1/60 s each unless --step says otherwise. Each command
//                      answers with one line or more, the last starting with "ok" or "error":
//                        run N             step N frames (1 if N is left out)
//                        wait METHOD [N]   step frames until a button for METHOD can be
//                                          pressed, at most N (600 if left out)
//                        click X,Y         press the pointer there now, as the mouse would
//                        key KEY           press a key now, as the keyboard would
//                        shot FILE         write the last frame shown as PNG
//                        buttons           list the buttons as --list-buttons does
//                        print NAME        the text of the first object called NAME
//                        quit              end the game (as does the end of FILE)
#include <GLES3/gl3.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "platform/audio/mixer.h"
#include "platform/core/runtime.h"
#include "platform/desktop/browser.h"
#include "platform/desktop/notifier.h"
#include "platform/desktop/sntp.h"
#include "platform/desktop/window.h"
#include "platform/gl/advert_layer.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/renderer.h"
#include "platform/gl/shortcuts.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"
#include "platform/posix/analytics_log.h"
#include "platform/posix/console_log.h"
#include "platform/posix/data_dir.h"
#include "platform/posix/house_adverts.h"
#include "platform/posix/profile_file.h"
#include "platform/posix/save_file.h"
#include "platform/posix/system_clock.h"
#include "platform/ui/widgets.h"

namespace {

using namespace sky;
using steady = std::chrono::steady_clock;

struct Click {
    glm::vec2 at;
    long frame;
};

struct Key {
    std::string name;
    long frame;
};

struct Shot {
    std::string file;
    long frame;  // 0: the last frame
};

struct Options {
    std::string scene = "0";
    int width = 540, height = 960;  // a phone's shape on a desktop screen
    std::optional<long> frames;
    std::optional<uint64_t> seed;
    std::optional<double> step_ms;
    std::vector<Shot> shots;
    std::vector<Click> clicks;
    std::vector<Key> keys;
    bool list_buttons = false;
    std::string print;
    std::string commands;
    bool stats = false;
    bool local_time = false;
    std::string error;
};

bool known_key(const std::string& key) {
    for (const Shortcut& s : desktop_shortcuts())
        if (s.key == key) return true;
    return false;
}

// A whole positive number, all of `text`.
std::optional<long> positive(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    errno = 0;
    long n = std::strtol(text.c_str(), nullptr, 10);
    if (errno || n <= 0) return std::nullopt;
    return n;
}

// "WHAT@FRAME" split at its last '@'.
bool split_at_frame(const std::string& value, std::string& what, long& frame) {
    size_t at = value.rfind('@');
    if (at == std::string::npos || at == 0) return false;
    std::optional<long> n = positive(value.substr(at + 1));
    if (!n) return false;
    what = value.substr(0, at);
    frame = *n;
    return true;
}

// "X,Y" in framebuffer pixels, both numbers and nothing after them.
bool parse_point(const std::string& text, glm::vec2& at) {
    char end = 0;
    return std::sscanf(text.c_str(), "%f,%f%c", &at.x, &at.y, &end) == 2;
}

Options parse(int argc, char** argv) {
    Options o;
    auto fail = [&](std::string why) {
        if (o.error.empty()) o.error = std::move(why);
    };
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        std::string a = argv[i];
        if (a == "--stats" || a == "--list-buttons" || a == "--local-time") {
            (a == "--stats"          ? o.stats
             : a == "--list-buttons" ? o.list_buttons
                                     : o.local_time) = true;
            continue;
        }
        static const char* const with_value[] = {
            "--scene", "--size",  "--frames", "--screenshot", "--data-dir", "--click",
            "--keys",  "--print", "--seed",   "--step",       "--commands"};
        if (std::none_of(std::begin(with_value), std::end(with_value),
                         [&](const char* w) { return a == w; })) {
            fail("unknown option " + a);
            break;
        }
        if (i + 1 >= argc) {
            fail(a + " needs a value");
            break;
        }
        const std::string value = argv[++i];
        if (a == "--scene") o.scene = value;
        if (a == "--print") o.print = value;
        if (a == "--commands") o.commands = value;
        if (a == "--frames") {
            o.frames = positive(value);
            if (!o.frames) fail("--frames wants a positive whole number");
        }
        if (a == "--seed") {
            char* end = nullptr;
            errno = 0;
            unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || value[0] == '-' || *end || errno)
                fail("--seed wants a whole number");
            o.seed = n;
        }
        if (a == "--step") {
            char* end = nullptr;
            double ms = std::strtod(value.c_str(), &end);
            if (value.empty() || *end || !(ms > 0 && ms <= 1000))
                fail("--step wants milliseconds above 0, at most 1000");
            o.step_ms = ms;
        }
        if (a == "--size") {
            char end = 0;
            if (std::sscanf(value.c_str(), "%dx%d%c", &o.width, &o.height, &end) != 2 ||
                o.width <= 0 || o.height <= 0)
                fail("--size wants WIDTHxHEIGHT");
        }
        if (a == "--screenshot") {
            Shot shot{value, 0};
            std::string file;
            long frame = 0;
            if (split_at_frame(value, file, frame)) shot = {file, frame};
            if (shot.file.empty()) fail("--screenshot wants FILE or FILE@FRAME");
            o.shots.push_back(shot);
        }
        if (a == "--click") {
            Click c{};
            std::string point;
            if (!split_at_frame(value, point, c.frame) || !parse_point(point, c.at))
                fail("--click wants X,Y@FRAME");
            o.clicks.push_back(c);
        }
        if (a == "--keys") {
            Key k{};
            if (!split_at_frame(value, k.name, k.frame))
                fail("--keys wants KEY@FRAME");
            else if (!known_key(k.name))
                fail("--keys knows Space, Enter, Escape, B, 1, 2 and 3, not " + k.name);
            o.keys.push_back(k);
        }
    }
    return o;
}

// The buttons a player could press now: active, interactable, on the screen and the topmost
// thing at their centre.
struct ButtonSpot {
    std::string method, object, label;
    std::optional<int> argument;
    glm::vec2 centre;
};

std::string first_text(const Object& o) {
    if (const Text* t = o.get<Text>(); t && !t->text.empty()) return t->text;
    for (int i = 0; i < o.child_count(); ++i)
        if (o.child(i)->active_self())
            if (std::string t = first_text(*o.child(i)); !t.empty()) return t;
    return "";
}

std::vector<ButtonSpot> pressable_buttons(Runtime& rt) {
    std::vector<ButtonSpot> out;
    if (!rt.scene()) return out;
    const std::vector<UiElement> ui = layout_ui(*rt.scene(), rt.screen_size);
    const ScreenRect screen{{0, 0}, rt.screen_size};
    for (const UiElement& e : ui) {
        const Button* b = e.object->get<Button>();
        if (!b || !b->interactable) continue;
        const glm::vec2 centre = (e.screen.min + e.screen.max) * 0.5f;
        if (!screen.contains(centre) || pointer_target(ui, centre).button != e.object) continue;
        ButtonSpot spot{b->method, e.object->name, first_text(*e.object), std::nullopt, centre};
        if (b->has_argument) spot.argument = b->argument;
        out.push_back(std::move(spot));
    }
    return out;
}

// While the advert's card is up it takes every press: its button is the only one.
void print_buttons(Runtime& rt, long frame, const std::optional<ModalCard>& card) {
    if (card) {
        const glm::vec2 centre = (card->button.min + card->button.max) * 0.5f;
        std::printf("buttons at frame %ld: the advert's card covers the screen\n", frame);
        std::printf("  %-24s %4.0f,%-4.0f \"%s\"%s\n", "(advert card)", centre.x, centre.y,
                    card->button_text.c_str(), card->button_enabled ? "" : ", not yet");
        std::fflush(stdout);
        return;
    }
    std::vector<ButtonSpot> list = pressable_buttons(rt);
    std::printf("buttons at frame %ld: %zu\n", frame, list.size());
    for (const ButtonSpot& b : list) {
        std::string method = b.method;
        if (b.argument) method += "(" + std::to_string(*b.argument) + ")";
        std::printf("  %-24s %4.0f,%-4.0f %s \"%s\"\n", method.c_str(), b.centre.x, b.centre.y,
                    b.object.c_str(), b.label.c_str());
    }
    std::fflush(stdout);
}

bool can_press(Runtime& rt, const std::string& method, const std::optional<ModalCard>& card) {
    if (card) return false;
    std::vector<ButtonSpot> list = pressable_buttons(rt);
    return std::any_of(list.begin(), list.end(),
                       [&](const ButtonSpot& b) { return b.method == method; });
}

// Lines of commands for --commands; the game asks for the next one whenever no frames are due.
class CommandReader {
public:
    bool open(const std::string& path) {
        file_ = path == "-" ? stdin : std::fopen(path.c_str(), "r");
        return file_ != nullptr;
    }
    ~CommandReader() {
        if (file_ && file_ != stdin) std::fclose(file_);
    }
    CommandReader() = default;
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;
    // The next line, without its end; nullopt at the end of the file.
    std::optional<std::string> next() {
        std::string line;
        for (int c; (c = std::fgetc(file_)) != EOF;) {
            if (c == '\n') return line;
            line += char(c);
        }
        if (line.empty()) return std::nullopt;
        return line;
    }

private:
    std::FILE* file_ = nullptr;
};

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

// The computer's own clock taken as trusted time: every request succeeds at its next poll.
class LocalTime final : public NetworkTime {
public:
    explicit LocalTime(const Clock& clock) : clock_(clock) {}
    void start() override { pending_ = true; }
    int subscribe(std::function<void(bool, uint64_t)> h) override {
        handlers_[next_] = std::move(h);
        return next_++;
    }
    void unsubscribe(int handle) override { handlers_.erase(handle); }
    int64_t now_utc_ms() const override { return clock_.utc_ms(); }
    void poll() override {
        if (!pending_) return;
        pending_ = false;
        auto handlers = handlers_;  // a handler may unsubscribe
        for (auto& [id, h] : handlers) h(true, uint64_t(now_utc_ms()));
    }

private:
    const Clock& clock_;
    bool pending_ = false;
    int next_ = 1;
    std::map<int, std::function<void(bool, uint64_t)>> handlers_;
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
    std::unique_ptr<SaveSlot> match_save;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Notifications> notifications;
    if (!data.empty()) {
        prefs = std::make_unique<FileProfileStore>(data, &log);
        match_save = std::make_unique<FileSaveSlot>(data, &log);
        analytics = std::make_unique<EventLogAnalytics>(data, &clock, &log);
        notifications =
            std::make_unique<ReminderQueue>(data, &clock, &log, make_libnotify_service());
    }
    SntpTime sntp(SntpSettings{}, &clock, &log);
    LocalTime local_time(clock);
    StartAfterFirstFrame network_time(opt.local_time ? static_cast<NetworkTime&>(local_time)
                                                     : static_cast<NetworkTime&>(sntp));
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
    services.save = match_save ? match_save.get() : &doubles.save;

    Runtime rt(services, game_scenes());
    // A new match each run: the generator's fixed default would deal every player the same dice.
    rt.random().reseed(opt.seed ? *opt.seed
                                : uint64_t(steady::now().time_since_epoch().count()) ^
                                      (uint64_t(getpid()) << 32));
    Renderer renderer(&log);
    std::unique_ptr<AudioMixer> mixer;  // opened once the first frame is up: devices are slow
    glm::ivec2 fb = window->framebuffer_size();
    rt.screen_size = fb;
    load(rt, opt.scene);
    auto russian = [&] { return services.prefs->get_string("lunguage") == "rus"; };

    // The button under a held pointer, drawn pressed; compared by address only, never read.
    const Object* pressed = nullptr;
    int64_t pressed_scene = rt.scene_loads();
    int held_frames = 0;  // a click of ours lets go after this many frames, as a finger would
    auto press_at = [&](glm::vec2 at) -> std::string {
        if (press_advert_layer(adverts, fb, at)) return "the advert's card";
        PointerTarget t = route_press(rt, at);
        pressed = t.button;
        pressed_scene = rt.scene_loads();
        if (t.kind == PointerTarget::Kind::blocked) return "nothing (a panel takes it)";
        if (t.kind == PointerTarget::Kind::world) return "the board";
        const Button* b = t.button->get<Button>();
        return "button " + b->method + " (" + t.button->name + ")";
    };
    auto press_key = [&](const std::string& key) -> std::string {
        if (adverts.card()) return "nothing (the advert's card is up)";
        const Object* o = press_shortcut(rt, key);
        return o ? "button " + o->get<Button>()->method + " (" + o->name + ")" : "nothing";
    };

    std::optional<double> step_s;
    if (opt.step_ms) step_s = *opt.step_ms / 1000.0;
    CommandReader commands;
    long due = 0;  // frames the commands still want run
    std::string waiting_for;
    long waited = 0;
    Pixels last_shown;
    if (!opt.commands.empty()) {
        if (!commands.open(opt.commands)) {
            std::fprintf(stderr, "skyloop: cannot read commands from %s\n", opt.commands.c_str());
            return 2;
        }
        if (!step_s) step_s = 1.0 / 60.0;
        due = 1;  // the first frame, so the first shot has something to show
    }
    auto write_shot = [&](const std::string& file, const Pixels& px) {
        if (write_png(file, px)) return true;
        std::fprintf(stderr, "skyloop: cannot write %s\n", file.c_str());
        return false;
    };
    // Runs commands until one asks for frames; false once they say to stop.
    auto take_commands = [&](long frame) {
        while (due == 0) {
            std::optional<std::string> line = commands.next();
            if (!line) return false;
            std::istringstream in(*line);
            std::string verb, arg, extra;
            in >> verb >> arg;
            std::getline(in, extra);
            extra.erase(0, extra.find_first_not_of(' '));
            if (verb.empty() || verb[0] == '#') continue;
            if (verb == "quit") return false;
            if (verb == "run" || verb == "wait") {
                std::string count = verb == "run" ? arg : extra;
                std::optional<long> n = count.empty() ? (verb == "run" ? 1 : 600) : positive(count);
                if (!n || (verb == "wait" && arg.empty())) {
                    std::printf("error: %s\n", verb == "run" ? "run [N]" : "wait METHOD [N]");
                    continue;
                }
                due = *n;
                waiting_for = verb == "wait" ? arg : "";
                waited = 0;
                if (!waiting_for.empty() &&
                    can_press(rt, waiting_for, advert_layer(adverts, russian(), fb))) {
                    due = 0;
                    std::printf("ok %s can be pressed at frame %ld\n", arg.c_str(), frame - 1);
                }
            } else if (verb == "click") {
                glm::vec2 at;
                if (!parse_point(arg, at))
                    std::printf("error: click X,Y\n");
                else {
                    std::printf("ok click %s reached %s\n", arg.c_str(), press_at(at).c_str());
                    held_frames = 6;
                }
            } else if (verb == "key") {
                if (!known_key(arg))
                    std::printf("error: key Space|Enter|Escape|B|1|2|3\n");
                else
                    std::printf("ok key %s pressed %s\n", arg.c_str(), press_key(arg).c_str());
            } else if (verb == "shot") {
                if (arg.empty())
                    std::printf("error: shot FILE\n");
                else if (write_shot(arg, last_shown))
                    std::printf("ok shot %s\n", arg.c_str());
                else
                    std::printf("error: cannot write %s\n", arg.c_str());
            } else if (verb == "buttons") {
                print_buttons(rt, frame - 1, advert_layer(adverts, russian(), fb));
                std::printf("ok\n");
            } else if (verb == "print") {
                std::printf("%s: %s\nok\n", arg.c_str(), text_of(rt.scene(), arg).c_str());
            } else {
                std::printf("error: unknown command %s\n", verb.c_str());
            }
            std::fflush(stdout);
        }
        return true;
    };

    std::vector<double> frame_ms;
    double first_frame_ms = 0;
    auto last = steady::now();
    bool had_focus = true;  // a match in progress is saved whenever the window loses the player
    for (long frame = 1; !window->should_close(); ++frame) {
        if (!opt.commands.empty() && !take_commands(frame)) break;
        const auto frame_start = steady::now();
        // 1. Input, in the units the renderer draws in. While the advert's card is up it
        // takes every press and the keys wait.
        window->poll();
        if (bool f = window->focused(); f != had_focus && !(had_focus = f)) rt.save_match();
        fb = window->framebuffer_size();
        rt.screen_size = fb;
        std::vector<PointerEvent> events = window->take_pointer_events();
        for (const PointerEvent& e : events) {
            if (e.kind == PointerEvent::Kind::move) rt.input().move(e.position);
            if (e.kind == PointerEvent::Kind::up) pressed = nullptr;
            if (e.kind == PointerEvent::Kind::down) press_at(e.position);
        }
        for (const Click& c : opt.clicks)
            if (c.frame == frame) {
                press_at(c.at);
                held_frames = 6;
            }
        std::vector<std::string> keys = window->take_keys();
        for (const Key& k : opt.keys)
            if (k.frame == frame) keys.push_back(k.name);
        for (const std::string& key : keys) press_key(key);

        // 2. The frame, its sound and its picture.
        auto now = steady::now();
        rt.frame(step_s ? *step_s : std::chrono::duration<double>(now - last).count());
        last = now;
        if (rt.scene_loads() != pressed_scene) pressed = nullptr;
        if (held_frames > 0 && --held_frames == 0) pressed = nullptr;
        if (mixer) mixer->sync(rt);
        std::optional<ModalCard> card = advert_layer(adverts, russian(), fb);
        renderer.render(rt.scene(), {fb.x, fb.y, pressed, rt.time().frame_time(), rt.scene_loads(),
                                     card ? &*card : nullptr});
        bool done = opt.frames && frame >= *opt.frames;
        bool listed = false;
        for (const Shot& s : opt.shots)
            if (s.frame == frame || (s.frame == 0 && done)) {
                if (!write_shot(s.file, read_pixels(fb.x, fb.y))) return 1;
                if (opt.list_buttons && !listed)
                    print_buttons(rt, frame, advert_layer(adverts, russian(), fb));
                listed = true;
            }
        if (due > 0) {
            --due;
            ++waited;
            if (!waiting_for.empty() &&
                can_press(rt, waiting_for, advert_layer(adverts, russian(), fb))) {
                std::printf("ok %s can be pressed at frame %ld, after %ld frames\n",
                            waiting_for.c_str(), frame, waited);
                due = 0;
            } else if (due == 0 && !waiting_for.empty()) {
                std::printf("error: %s still cannot be pressed at frame %ld\n", waiting_for.c_str(),
                            frame);
            } else if (due == 0) {
                std::printf("ok frame %ld\n", frame);
            }
            if (due == 0) {
                std::fflush(stdout);
                last_shown = read_pixels(fb.x, fb.y);
            }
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
        if (done) {
            if (opt.list_buttons && !listed)
                print_buttons(rt, frame, advert_layer(adverts, russian(), fb));
            break;
        }
    }
    rt.save_match();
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
