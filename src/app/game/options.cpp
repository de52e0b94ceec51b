// The window's command line read into Options, one fault named at a time.
#include "app/game/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/gl/shortcuts.h"

namespace sky {

namespace {

// Stores the reason and returns false in one expression, so a check can end with `return
// fail(...)`. The false passes from set_value through parse_options to main, and parsing stops at
// that first fault.
bool fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// "WHAT@FRAME" split at its last '@'.
bool split_at_frame(const std::string& value, std::string& what, long& frame) {
    size_t at = value.rfind('@');
    if (at == std::string::npos || at == 0) return false;
    std::optional<long> n = positive(value.substr(at + 1));
    if (!n) return false;
    // The outputs are written only once both halves are good; on false they keep what the caller
    // put there.
    what = value.substr(0, at);
    frame = *n;
    return true;
}

bool is_flag(const std::string& a) {
    return a == "--stats" || a == "--list-buttons" || a == "--local-time" ||
           a == "--show-due-reminders";
}

// An option missing from both this list and is_flag is reported as unknown, so a new option needs
// an entry here as well as its branch in set_value.
bool takes_value(const std::string& a) {
    static const char* const with_value[] = {
        "--scene", "--size",  "--frames", "--screenshot", "--data-dir", "--click",
        "--keys",  "--print", "--seed",   "--step",       "--commands", "--advert-seconds"};
    return std::any_of(std::begin(with_value), std::end(with_value),
                       [&](const char* w) { return a == w; });
}

// Any name not matched falls through to local_time, so the caller must have checked is_flag first.
void set_flag(Options& o, const std::string& a) {
    (a == "--stats"                ? o.stats
     : a == "--list-buttons"       ? o.list_buttons
     : a == "--show-due-reminders" ? o.show_due_reminders
                                   : o.local_time) = true;
}

// The option `a` with its value; false with why when the value is wrong. --data-dir is
// resolve_data_dir's to read.
bool set_value(Options& o, const std::string& a, const std::string& value, std::string& why) {
    // Texts are taken as they come, and a repeated option overwrites the earlier value, while
    // shots, clicks and keys add up.
    if (a == "--scene") o.scene = value;
    if (a == "--print") o.print = value;
    if (a == "--commands") o.commands = value;
    if (a == "--frames") {
        o.frames = positive(value);
        if (!o.frames) return fail(why, "--frames wants a positive whole number");
    }
    if (a == "--seed") {
        char* end = nullptr;
        // strtoull reports overflow only through errno and never clears it, so it is zeroed first.
        // It also accepts "-1" and wraps it round to a huge number, hence the separate test for
        // '-'.
        errno = 0;
        unsigned long long n = std::strtoull(value.c_str(), &end, 10);
        if (value.empty() || value[0] == '-' || *end || errno)
            return fail(why, "--seed wants a whole number");
        o.seed = n;
    }
    if (a == "--advert-seconds") {
        char* end = nullptr;
        long seconds = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || seconds < 1 || seconds > 3600)
            return fail(why, "--advert-seconds wants whole seconds from 1 to 3600");
        o.advert_seconds = int(seconds);
    }
    if (a == "--step") {
        char* end = nullptr;
        double ms = std::strtod(value.c_str(), &end);
        // Written as a negated range so that "nan", which strtod accepts, fails too: every
        // comparison with it is false.
        if (value.empty() || *end || !(ms > 0 && ms <= 1000))
            return fail(why, "--step wants milliseconds above 0, at most 1000");
        o.step_ms = ms;
    }
    if (a == "--size") {
        char end = 0;
        // The trailing %c catches leftovers: "540x960" converts 2 items, "540x960p" converts 3 and
        // is refused.
        if (std::sscanf(value.c_str(), "%dx%d%c", &o.width, &o.height, &end) != 2 || o.width <= 0 ||
            o.height <= 0)
            return fail(why, "--size wants WIDTHxHEIGHT");
    }
    if (a == "--screenshot") {
        // Without a valid @FRAME the whole value is the file name and frame 0 stands for the last
        // frame; positive() refuses 0, so no typed frame can collide with that mark.
        Shot shot{value, 0};
        std::string file;
        long frame = 0;
        if (split_at_frame(value, file, frame)) shot = {file, frame};
        if (shot.file.empty()) return fail(why, "--screenshot wants FILE or FILE@FRAME");
        o.shots.push_back(shot);
    }
    if (a == "--click") {
        Click c{};
        std::string point;
        if (!split_at_frame(value, point, c.frame) || !parse_point(point, c.at))
            return fail(why, "--click wants X,Y@FRAME");
        o.clicks.push_back(c);
    }
    if (a == "--keys") {
        Key k{};
        if (!split_at_frame(value, k.name, k.frame)) return fail(why, "--keys wants KEY@FRAME");
        if (!known_key(k.name))
            return fail(why,
                        "--keys knows Space, Enter, Escape, B, 1, 2, 3, Tab, Left, Right, Up and "
                        "Down, not " +
                            k.name);
        o.keys.push_back(k);
    }
    return true;
}

}  // namespace

std::optional<double> Options::frame_seconds() const {
    // --step wins over the 1/60 s of --commands: --step 20 gives 0.02 s in either case.
    if (step_ms) return *step_ms / 1000.0;
    if (!commands.empty()) return 1.0 / 60.0;
    return std::nullopt;
}

bool parse_options(int argc, char** argv, Options& out, std::string& why) {
    // Parsed into a local copy, so `out` stays untouched when an argument is wrong, even after
    // set_value has filled some fields.
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (is_flag(a)) {
            set_flag(o, a);
            continue;
        }
        if (!takes_value(a)) return fail(why, "unknown option " + a);
        if (i + 1 >= argc) return fail(why, a + " needs a value");
        // The next argument is the value whatever it looks like: in "--print --stats" the name to
        // print is "--stats".
        if (!set_value(o, a, argv[++i], why)) return false;
    }
    out = std::move(o);
    return true;
}

std::optional<long> positive(const std::string& text) {
    // Digits only, which also keeps out the signs and leading blanks strtol would accept: "+5", "
    // 5" and "5x" all fail. Zero and numbers too big for a long are caught below.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    errno = 0;
    long n = std::strtol(text.c_str(), nullptr, 10);
    if (errno || n <= 0) return std::nullopt;
    return n;
}

bool parse_point(const std::string& text, glm::vec2& at) {
    char end = 0;
    // As with --size, a third converted item means trailing text. `at` may be partly written when
    // this returns false.
    return std::sscanf(text.c_str(), "%f,%f%c", &at.x, &at.y, &end) == 2;
}

bool known_key(const std::string& key) {
    for (const Shortcut& s : desktop_shortcuts())
        if (s.key == key) return true;
    return false;
}

}  // namespace sky
