// The tester's side of the window: scheduled presses, screenshots, the button lister, the
// --commands interpreter and the figures printed at exit.
#include "app/game/tester_driver.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/gl/offscreen.h"
#include "platform/ui/widgets.h"

namespace sky {

namespace {

using steady = std::chrono::steady_clock;

// ---- The buttons a player could press -------------------------------------------------------

// A button that is active, interactable, on the screen and the topmost thing at its centre.
struct ButtonSpot {
    // label is the first text found on the button or below it, and may be empty.
    std::string method, object, label;
    // Set only when the button passes an argument, so that an argument of 0 differs from none.
    std::optional<int> argument;
    glm::vec2 centre;
};

// Searches depth first, the object's own text before its children's, and skips inactive children
// with everything under them. Empty texts don't count, so the search goes on past them.
std::string first_text(const Object& o) {
    if (const Text* t = o.get<Text>(); t && !t->text().empty()) return t->text();
    for (int i = 0; i < o.child_count(); ++i)
        if (o.child(i)->active_self())
            if (std::string t = first_text(*o.child(i)); !t.empty()) return t;
    return "";
}

// Lays the interface out afresh on each call and tests each button against that layout, so the
// answer fits the scene and screen size of this moment.
std::vector<ButtonSpot> pressable_buttons(Runtime& rt) {
    std::vector<ButtonSpot> out;
    if (!rt.scene()) return out;
    const std::vector<UiElement> ui = layout_ui(*rt.scene(), rt.screen_size);
    const ScreenRect screen{{0, 0}, rt.screen_size};
    for (const UiElement& e : ui) {
        const Button* b = e.object->get<Button>();
        if (!b || !b->interactable) continue;
        const glm::vec2 centre = (e.screen.min + e.screen.max) * 0.5f;
        // A press at the centre has to land on this very object. A button whose centre is covered
        // is left out even if its edges show, because the listed centre is where a tester will
        // click.
        if (!screen.contains(centre) || pointer_target(ui, centre).button != e.object) continue;
        ButtonSpot spot{b->method, e.object->name, first_text(*e.object), std::nullopt, centre};
        if (b->has_argument) spot.argument = b->argument;
        out.push_back(std::move(spot));
    }
    return out;
}

// The text of the first object called `name` that has one; "" when none does.
std::string text_of(Scene* scene, const std::string& name) {
    std::string out;
    // A separate flag, because the first match may have an empty text and must still win over
    // later ones. The visitor can't stop the walk, so it ignores what follows.
    bool found = false;
    if (scene)
        scene->for_each_object([&](Object& o) {
            const Text* t = o.get<Text>();
            if (found || o.name != name || !t) return;
            out = t->text();
            found = true;
        });
    return out;
}

// The complaint goes to stderr, apart from the command answers on stdout.
bool write_shot(const std::string& file, const Pixels& px) {
    if (write_png(file, px)) return true;
    std::fprintf(stderr, "skyloop: cannot write %s\n", file.c_str());
    return false;
}

// ---- Figures for --stats --------------------------------------------------------------------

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
    // Start time is counted from boot, so the present is read from the boot clock as well; the
    // difference is the age.
    clock_gettime(CLOCK_BOOTTIME, &now);
    double now_ms = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    // Ticks become milliseconds through the system's tick rate: at 100 ticks a second, 5000 ticks
    // are 50000 ms. The result is no finer than one tick.
    return now_ms - double(start_ticks) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// Takes a copy to sort, leaving the caller's list in frame order. The index is p times the size,
// rounded down: of 100 values p95 is v[95], and the cap keeps p = 1 inside the list.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

// ---- Command lines --------------------------------------------------------------------------

CommandReader::~CommandReader() {
    // stdin belongs to the process, so only a file opened here is closed.
    if (file_ && file_ != stdin) std::fclose(file_);
}

bool CommandReader::open(const std::string& path) {
    file_ = path == "-" ? stdin : std::fopen(path.c_str(), "r");
    return file_ != nullptr;
}

// Blocks until a whole line or the end arrives, and the file must be open. A blank line comes back
// as an empty string, which is not the end; a last line without a newline is still returned.
std::optional<std::string> CommandReader::next() {
    std::string line;
    for (int c; (c = std::fgetc(file_)) != EOF;) {
        if (c == '\n') return line;
        line += char(c);
    }
    if (line.empty()) return std::nullopt;
    return line;
}

// ---- The driver -----------------------------------------------------------------------------

TesterDriver::TesterDriver(WindowGame& game, const Options& options)
    : game_(game), options_(options) {}

bool TesterDriver::open(std::string& why) {
    // Without --commands the reader stays closed and due_ stays 0, which turns both take_commands
    // and count_frame into no-ops.
    if (options_.commands.empty()) return true;
    if (!commands_.open(options_.commands)) {
        why = "cannot read commands from " + options_.commands;
        return false;
    }
    due_ = 1;  // the first frame, so the first shot has something to show
    return true;
}

// Holds the main loop while no frames are due: no input is polled and nothing is drawn until a
// line arrives. Commands that need no frames are answered here one after another; run and wait set
// due_, which ends the loop.
bool TesterDriver::take_commands(long frame) {
    if (!commands_.is_open()) return true;
    while (due_ == 0) {
        std::optional<std::string> line = commands_.next();
        if (!line) return false;
        std::istringstream in(*line);
        // "wait Roll 30" gives verb "wait", arg "Roll" and rest "30". The argument ends at the
        // first blank, so file and object names given to commands can't contain one.
        Command c;
        in >> c.verb >> c.arg;
        std::getline(in, c.rest);
        // When rest is all blanks the search finds nothing and the erase clears the whole string.
        c.rest.erase(0, c.rest.find_first_not_of(' '));
        if (c.verb.empty() || c.verb[0] == '#') continue;
        if (c.verb == "quit") return false;
        // The frame about to run hasn't been drawn yet, so answers name the one before it.
        answer(c, frame - 1);
        // stdout into a pipe is buffered in blocks; without the flush a script waiting for "ok"
        // before it sends the next line would wait for good.
        std::fflush(stdout);
    }
    return true;
}

// One command, `shown` being the last frame drawn.
void TesterDriver::answer(const Command& c, long shown) {
    // run prints nothing yet when its count is good: count_frame answers once the frames have
    // passed. The same goes for a wait whose button can't be pressed yet.
    if (c.verb == "run") return run(c.arg);
    if (c.verb == "wait") return wait(c.arg, c.rest, shown);
    if (c.verb == "click") return click(c.arg);
    if (c.verb == "key") return key(c.arg);
    if (c.verb == "shot") return shot(c.arg);
    if (c.verb == "buttons") {
        print_buttons(shown);
        std::printf("ok\n");
        return;
    }
    if (c.verb == "print") {
        std::printf("%s: %s\nok\n", c.arg.c_str(), text_of(game_.rt.scene(), c.arg).c_str());
        return;
    }
    std::printf("error: unknown command %s\n", c.verb.c_str());
}

void TesterDriver::run(const std::string& count) {
    std::optional<long> n = count.empty() ? 1 : positive(count);
    if (!n) {
        std::printf("error: run [N]\n");
        return;
    }
    due_ = *n;
    // Clearing the method is what makes count_frame treat these frames as a plain run and not as a
    // wait left from before.
    waiting_for_.clear();
    waited_ = 0;
}

void TesterDriver::wait(const std::string& method, const std::string& count, long shown) {
    std::optional<long> n = count.empty() ? 600 : positive(count);
    if (!n || method.empty()) {
        std::printf("error: wait METHOD [N]\n");
        return;
    }
    due_ = *n;
    waiting_for_ = method;
    waited_ = 0;
    // A button that can be pressed already is answered at once with no frame run; due_ back at 0
    // lets take_commands read the next line.
    if (can_press(method)) {
        due_ = 0;
        std::printf("ok %s can be pressed at frame %ld\n", method.c_str(), shown);
    }
}

void TesterDriver::click(const std::string& point) {
    glm::vec2 at;
    if (!parse_point(point, at))
        std::printf("error: click X,Y\n");
    else
        std::printf("ok click %s reached %s\n", point.c_str(), game_.click(at).c_str());
}

void TesterDriver::key(const std::string& name) {
    if (!known_key(name))
        std::printf("error: key Space|Enter|Escape|B|1|2|3|Tab|Left|Right|Up|Down\n");
    else
        std::printf("ok key %s pressed %s\n", name.c_str(), game_.press_key(name).c_str());
}

void TesterDriver::shot(const std::string& file) {
    if (file.empty())
        std::printf("error: shot FILE\n");
    else if (write_shot(file, last_shown_))
        std::printf("ok shot %s\n", file.c_str());
    else
        std::printf("error: cannot write %s\n", file.c_str());
}

// Called by main after the frame is drawn and before the swap. With "run 3", due_ goes 3, 2, 1, 0
// and the third call answers. The first frame is counted the same way, so "ok frame 1" appears
// before any command has been read.
void TesterDriver::count_frame(long frame) {
    if (due_ == 0) return;
    --due_;
    ++waited_;
    // Tested before the count runs out, so a button that becomes pressable on the very last
    // allowed frame is still a success.
    if (!waiting_for_.empty() && can_press(waiting_for_)) {
        std::printf("ok %s can be pressed at frame %ld, after %ld frames\n", waiting_for_.c_str(),
                    frame, waited_);
        // Drops the frames left over: "wait Roll 600" met after 12 frames stops there and the next
        // command is read.
        due_ = 0;
    } else if (due_ == 0 && !waiting_for_.empty()) {
        std::printf("error: %s still cannot be pressed at frame %ld\n", waiting_for_.c_str(),
                    frame);
    } else if (due_ == 0) {
        std::printf("ok frame %ld\n", frame);
    }
    if (due_ == 0) {
        std::fflush(stdout);
        // Copied while the frame is still in the buffer being drawn to; after the swap its
        // contents can't be relied on.
        read_pixels(game_.fb.x, game_.fb.y, last_shown_);
    }
}

// While the advert's card is up it takes every press: its button is the only one.
void TesterDriver::print_buttons(long frame) {
    if (std::optional<ModalCard> card = game_.card()) {
        const glm::vec2 centre = (card->button.min + card->button.max) * 0.5f;
        std::printf("buttons at frame %ld: the advert's card covers the screen\n", frame);
        std::printf("  %-24s %4.0f,%-4.0f \"%s\"%s\n", "(advert card)", centre.x, centre.y,
                    card->button_text.c_str(), card->button_enabled ? "" : ", not yet");
        std::fflush(stdout);
        return;
    }
    std::vector<ButtonSpot> list = pressable_buttons(game_.rt);
    std::printf("buttons at frame %ld: %zu\n", frame, list.size());
    for (const ButtonSpot& b : list) {
        std::string method = b.method;
        // The argument is shown in brackets after the method, but can_press compares the bare
        // method, so wait takes the name without it.
        if (b.argument) method += "(" + std::to_string(*b.argument) + ")";
        std::printf("  %-24s %4.0f,%-4.0f %s \"%s\"\n", method.c_str(), b.centre.x, b.centre.y,
                    b.object.c_str(), b.label.c_str());
    }
    std::fflush(stdout);
}

bool TesterDriver::can_press(const std::string& method) {
    // Buttons under the advert's card may look free in the scene's layout, but the card takes the
    // press, so a wait goes on until it is gone.
    if (game_.card()) return false;
    std::vector<ButtonSpot> list = pressable_buttons(game_.rt);
    return std::any_of(list.begin(), list.end(),
                       [&](const ButtonSpot& b) { return b.method == method; });
}

ScheduledInput TesterDriver::scheduled(long frame) const {
    ScheduledInput in;
    for (const Click& c : options_.clicks)
        if (c.frame == frame) in.clicks.push_back(c.at);
    for (const Key& k : options_.keys)
        if (k.frame == frame) in.keys.push_back(k.name);
    return in;
}

bool TesterDriver::take_shots(long frame, bool last) {
    // Reset each frame, since last_frame reads it later in the same turn to tell whether the list
    // was already printed.
    listed_ = false;
    for (const Shot& s : options_.shots)
        if (s.frame == frame || (s.frame == 0 && last)) {
            // A failed write ends the run: main returns 1, so a test can't pass with a picture
            // missing.
            if (!write_shot(s.file, read_pixels(game_.fb.x, game_.fb.y))) return false;
            if (options_.list_buttons && !listed_) print_buttons(frame);
            // Several shots on one frame share one list.
            listed_ = true;
        }
    return true;
}

// main takes `started` after the commands are read, so time spent waiting for a line isn't
// counted. The first frame is measured from the process's start and kept out of the percentiles,
// which its loading would distort.
void TesterDriver::frame_shown(long frame, steady::time_point started) {
    const auto shown = steady::now();
    if (frame == 1)
        first_frame_ms_ = process_age_ms();
    else
        frame_ms_.push_back(std::chrono::duration<double, std::milli>(shown - started).count());
}

void TesterDriver::last_frame(long frame) {
    if (options_.list_buttons && !listed_) print_buttons(frame);
}

void TesterDriver::report() const {
    if (!options_.print.empty())
        std::printf("%s: %s\n", options_.print.c_str(),
                    text_of(game_.rt.scene(), options_.print).c_str());
    if (options_.stats) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives the peak memory in kilobytes, hence the division by 1024.
        std::printf(
            "first frame: %.0f ms; frames: %zu, p50 %.2f ms, p95 %.2f ms; peak RSS: %ld MB\n",
            first_frame_ms_, frame_ms_.size(), percentile(frame_ms_, 0.5),
            percentile(frame_ms_, 0.95), usage.ru_maxrss / 1024);
    }
}

}  // namespace sky
