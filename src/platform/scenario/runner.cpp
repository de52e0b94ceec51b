/*
 * Turns a scenario script into a list of closures, then runs them in order against one session.
 * Reading and running are separate passes: a parser chosen by a line's first word checks its
 * arguments and captures them in an Action. Paths are parsed while reading but resolved only when
 * their line runs, so they name whatever the scene holds by then. The closures share the Run,
 * whose session carries scene, random source and services from line to line. Bad input surfaces as
 * ScriptError and an unmet expectation as Failure; the first of either ends the run.
 */
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <iterator>
#include <map>
#include <ostream>

#include "platform/core/snapshot.h"
#include "platform/scenario/iso_time.h"
#include "platform/scenario/parse.h"
#include "platform/scenario/scenario.h"
#include "platform/ui/widgets.h"

namespace sky {

namespace scenario {

namespace {

// Used in both passes: thrown while parsing it stops the script before anything runs, thrown from
// an Action it stops at that line. Either way the result code is 2.
[[noreturn]] void invalid(std::string why) { throw ScriptError{std::move(why), false}; }

// The state every Action works on. The output stream is held by reference and must outlive the
// run.
struct Run {
    Run(const SceneRegistry& scenes, std::ostream& o) : session(scenes), out(o) {}
    Session session;
    std::ostream& out;
    // Counts only expect lines that held; an until that succeeds is not added.
    int expectations = 0;
};

using Action = std::function<void(Run&)>;

// The views point into the caller's text, so anything an Action keeps must be copied or converted
// first.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        // Trailing whitespace leaves i equal to b; without this test it would add an empty word.
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

// "rest of the line" and its last word.
std::pair<std::string_view, std::string_view> split_last(std::string_view s) {
    s = trim(s);
    size_t p = s.find_last_of(" \t");
    // A single word counts as the last word with nothing before it, which on_call relies on to
    // tell a lone path from a path with an argument.
    if (p == std::string_view::npos) return {"", s};
    return {trim(s.substr(0, p)), s.substr(p + 1)};
}

// Both parts come back trimmed, and spaces inside the second part survive, so names and values may
// contain them.
std::pair<std::string_view, std::string_view> split_first(std::string_view s) {
    s = trim(s);
    size_t p = s.find_first_of(" \t");
    if (p == std::string_view::npos) return {s, ""};
    return {s.substr(0, p), trim(s.substr(p + 1))};
}

int32_t int32_arg(std::string_view w, const char* what) {
    auto i = parse_int(w);
    // The range is checked before narrowing, so 2147483648 is refused instead of turning into a
    // negative number.
    if (!i || *i < INT32_MIN || *i > INT32_MAX)
        invalid(std::string(what) + " must be a 32-bit integer, not \"" + std::string(w) + "\"");
    return int32_t(*i);
}

// The minimum itself is accepted: with min 0, "0" passes and "-0.1" does not.
double number_arg(std::string_view w, const char* what, double min) {
    auto d = parse_number(w);
    if (!d || *d < min)
        invalid(std::string(what) + " must be a number of at least " + format_number(min) +
                ", not \"" + std::string(w) + "\"");
    return *d;
}

// Seconds of a frame to whole microseconds, as the loop counts them.
int64_t frame_us(std::string_view w) {
    int64_t us = std::llround(number_arg(w, "DT", 0) * 1e6);
    // Rounding can give zero, as 0.0000004 does, and a zero step would keep the loop in on_seconds
    // from ever advancing.
    if (us < 1) invalid("DT must be at least a microsecond");
    return us;
}

constexpr int64_t default_frame_us = 16667;  // 1/60 s

// Checks only for too many words; callers handle missing ones themselves.
void no_more(const std::vector<std::string_view>& ws, size_t allowed, const char* usage) {
    if (ws.size() > allowed) invalid(std::string("expected ") + usage);
}

// Turns a fault recorded by the random source into a Failure, so it is reported as FAIL with code
// 1 and not as a script error.
void check_random(Run& r) {
    const std::string& fault = r.session.runtime.random().fault();
    if (!fault.empty()) throw Failure{fault};
}

// Every simulated frame goes through here; checking after each one stops a long run at the frame
// where the fault arose.
void step(Run& r, int64_t dt_us) {
    r.session.runtime.frame_us(dt_us);
    check_random(r);
}

int64_t iso_arg(std::string_view w) {
    auto ms = parse_iso_utc(w);
    if (!ms) invalid("expected a time like 2026-12-22T10:00:00Z, not \"" + std::string(w) + "\"");
    return *ms;
}

// Lists the fields in the order of the component's info, one per line. The separator starts as a
// bare newline and becomes comma plus newline after the first field; with no fields the result is
// "{}".
std::string component_json(Component& c) {
    std::string out = "{";
    const char* sep = "\n";
    for (auto& f : c.info().fields) {
        out += sep + std::string("  \"") + std::string(f->name) + "\": " + to_text(f->get(c));
        sep = ",\n";
    }
    return out + (c.info().fields.empty() ? "}" : "\n}");
}

// One parser per command word; each returns what the line does when it runs.

Action on_load(std::string_view rest) {
    if (rest.empty()) invalid("expected load INDEX or load NAME");
    // An integer is taken as a build index, so a scene whose name is a number cannot be loaded by
    // that name.
    if (auto i = parse_int(rest)) {
        int index = int32_arg(rest, "a build index");
        return [index](Run& r) {
            // Whether the scene exists can only be checked here, since the registry is reached
            // through the Run.
            if (!r.session.runtime.registry().find(index))
                invalid("no scene with build index " + std::to_string(index));
            r.session.runtime.load(index);
        };
    }
    // Copied because the view points into the line buffer, which is overwritten by the next line
    // read.
    std::string name(rest);
    return [name](Run& r) {
        if (!r.session.runtime.registry().find(name)) invalid("no scene named \"" + name + "\"");
        r.session.runtime.load(name);
    };
}

// A saved match, as the game keeps it, so a fault report can start from one.
Action on_snapshot(std::string_view rest) {
    if (rest.empty()) invalid("expected snapshot FILE");
    // The whole rest of the line is the file name, so it may contain spaces.
    std::string file(rest);
    return [file](Run& r) {
        if (!r.session.runtime.scene()) invalid("snapshot: no scene is loaded");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << take_snapshot(r.session.runtime);
        // Flushing pushes buffered bytes out before the test, so a full disk is caught here. A
        // file that failed to open is caught too, since the stream is already in a failed state.
        if (!out.flush()) invalid("snapshot: cannot write " + file);
    };
}

Action on_restore(std::string_view rest) {
    if (rest.empty()) invalid("expected restore FILE");
    std::string file(rest);
    return [file](Run& r) {
        std::ifstream in(file, std::ios::binary);
        if (!in) invalid("restore: cannot read " + file);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        if (!restore_snapshot(r.session.runtime, bytes, why))
            invalid("restore: " + file + " refused: " + why);
    };
}

Action on_seed(std::string_view rest) {
    auto ws = words(rest);
    auto v = ws.size() == 1 ? parse_int(ws[0]) : std::nullopt;
    // Negative seeds are refused because the cast to unsigned would turn -1 into a huge value.
    if (!v || *v < 0) invalid("expected seed N with a non-negative integer N");
    auto s = uint64_t(*v);
    return [s](Run& r) { r.session.runtime.random().reseed(s); };
}

// Values are queued in the order written, and one bad word rejects the line before any is queued.
Action on_random(std::string_view rest) {
    std::vector<int> values;
    for (auto w : words(rest)) values.push_back(int32_arg(w, "a queued value"));
    if (values.empty()) invalid("expected random V...");
    return [values](Run& r) {
        for (int v : values) r.session.runtime.random().queue(v);
    };
}

Action on_frames(std::string_view rest) {
    auto ws = words(rest);
    no_more(ws, 2, "frames N [DT]");
    auto n = ws.empty() ? std::nullopt : parse_int(ws[0]);
    // Zero is allowed and runs no frames.
    if (!n || *n < 0) invalid("expected frames N [DT] with a non-negative integer N");
    int64_t dt = ws.size() == 2 ? frame_us(ws[1]) : default_frame_us;
    int64_t count = *n;
    return [count, dt](Run& r) {
        for (int64_t i = 0; i < count; ++i) step(r, dt);
    };
}

Action on_seconds(std::string_view rest) {
    auto ws = words(rest);
    no_more(ws, 2, "seconds S [DT]");
    if (ws.empty()) invalid("expected seconds S [DT]");
    int64_t total = std::llround(number_arg(ws[0], "S", 0) * 1e6);
    int64_t dt = ws.size() == 2 ? frame_us(ws[1]) : default_frame_us;
    return [total, dt](Run& r) {
        // Whole frames only, so the time is rounded up: "seconds 0.05 0.02" runs at t = 0, 20000
        // and 40000, three frames or 0.06 s. "seconds 1" at the default step runs 60 frames,
        // 1000020 microseconds.
        for (int64_t t = 0; t < total; t += dt) step(r, dt);
    };
}

// Options are peeled off the end, in either order and each at most once. For "COND within 5 dt
// 0.02" the first pass takes dt and the second takes within, leaving COND. The default limit is
// 600 simulated seconds.
Action on_until(std::string_view rest) {
    int64_t limit = 600'000'000, dt = default_frame_us;
    bool within_given = false, dt_given = false;
    for (int k = 0; k < 2; ++k) {
        auto [head, value] = split_last(rest);
        auto [cond, word] = split_last(head);
        if (word == "within" && !within_given) {
            limit = std::llround(number_arg(value, "within S", 0) * 1e6);
            within_given = true;
        } else if (word == "dt" && !dt_given) {
            dt = frame_us(value);
            dt_given = true;
        } else {
            // The last two words are not an option, so they stay part of the condition.
            break;
        }
        rest = cond;
    }
    Condition c = parse_condition(rest);
    return [c, limit, dt](Run& r) {
        for (int64_t t = 0;;) {
            // A frame runs before the first test, so even a condition that already holds costs one
            // frame.
            step(r, dt);
            t += dt;
            Verdict v = test(c, r.session);
            if (v.holds) return;
            // Checked after the test, so a condition that comes true on the last frame still
            // passes. "within 0.05 dt 0.02" gives up after the third frame, at 60000 microseconds.
            if (t >= limit) throw Failure{"got " + to_text(v.got)};
        }
    };
}

// "=" with spaces around it, so that names and values keep theirs.
Action on_set(std::string_view rest) {
    // The bounds keep both neighbours inside the text, and writing i + 1 < size avoids wrapping
    // below zero on empty input. The first "=" with whitespace on both sides splits the line; "=="
    // never matches, as each sign has the other as a neighbour.
    for (size_t i = 1; i + 1 < rest.size(); ++i)
        if (rest[i] == '=' && std::isspace(static_cast<unsigned char>(rest[i - 1])) &&
            std::isspace(static_cast<unsigned char>(rest[i + 1]))) {
            Path target = parse_path(trim(rest.substr(0, i)));
            Operand value = parse_operand(rest.substr(i + 1));
            return [target, value](Run& r) {
                // The target is resolved before the value is evaluated, so a missing target is
                // reported first.
                Ref ref = resolve(target, r.session);
                write(ref, evaluate(value, r.session), r.session);
            };
        }
    invalid("expected set PATH = VALUE");
}

Action on_call(std::string_view rest) {
    auto [head, last] = split_last(rest);
    std::optional<int> arg;
    // An integer last word is the argument only if something precedes it; otherwise the text is
    // left whole for the path parser.
    if (!head.empty() && parse_int(last)) {
        arg = int32_arg(last, "the argument");
        rest = head;
    }
    Path p = parse_path(trim(rest));
    // Two steps are required so that removing the method still leaves a path to the component.
    if (p.steps.size() < 2 || p.steps.back().kind != PathStep::Kind::member)
        invalid("expected call COMPONENT.METHOD [INT]");
    std::string method = p.steps.back().name;
    p.steps.pop_back();
    // The text is cut to match the remaining steps: "@Shop:Panel.buy" becomes "@Shop:Panel", whose
    // last step ends at 11.
    p.text = p.text.substr(0, p.steps.back().end);
    return [p, method, arg](Run& r) {
        Component& c = resolve_component(p, r.session);
        const Method* m = c.info().method(method);
        if (!m) invalid(c.info().name + " has no button method \"" + method + "\"");
        // A mismatch either way is an error, so the 0 passed below only reaches methods that take
        // no argument.
        if (m->takes_int != arg.has_value())
            invalid(method + (m->takes_int ? " takes an int argument" : " takes no argument"));
        m->call(c, arg.value_or(0));
    };
}

// Presses the object's button directly, with no camera or screen position, unlike on_tap.
Action on_press(std::string_view rest) {
    Path p = parse_path(rest);
    return [p](Run& r) {
        Object& o = resolve_object(p, r.session);
        if (!o.get<Button>()) invalid(o.path() + " has no Button");
        press(o);
    };
}

// The object only supplies a position: its centre is projected through the main camera and the
// pointer is pressed at that point.
Action on_tap(std::string_view rest) {
    Path p = parse_path(rest);
    return [p](Run& r) {
        Object& o = resolve_object(p, r.session);
        Object* eye = r.session.runtime.scene()->find_with_tag("MainCamera");
        Camera* cam = eye ? eye->get<Camera>() : nullptr;
        if (!cam) invalid("no active object tagged \"MainCamera\" with a Camera");
        glm::vec3 at = cam->world_to_screen(o.position());
        // A point behind the camera can still project to plausible x and y, so depth has to be
        // tested separately.
        if (at.z <= 0) invalid(o.path() + " is behind the camera");
        r.session.runtime.pointer_press({at.x, at.y});
    };
}

// Tests once, at the current moment, without running a frame.
Action on_expect(std::string_view rest) {
    Condition c = parse_condition(rest);
    return [c](Run& r) {
        Verdict v = test(c, r.session);
        if (!v.holds) throw Failure{"got " + to_text(v.got)};
        ++r.expectations;
    };
}

Action on_dump(std::string_view rest) {
    Path p = parse_path(rest);
    return [p](Run& r) {
        Value v = read(resolve(p, r.session), r.session);
        // A component is printed field by field, anything else as plain value text.
        auto c = v.as<Component*>();
        r.out << p.text << " = " << (c ? component_json(**c) : to_text(v)) << "\n";
    };
}

Action on_prefs(std::string_view rest) {
    auto [what, args] = split_first(rest);
    if (what == "clear" && args.empty()) return [](Run& r) { r.session.services.prefs.clear(); };
    if (what != "set") invalid("expected prefs set KEY VALUE or prefs clear");
    auto [key_view, text] = split_first(args);
    if (key_view.empty() || text.empty()) invalid("expected prefs set KEY VALUE");
    std::string key(key_view);
    Value v = parse_value(text);
    // The value's own type picks the store call: "5" in quotes is saved as a string, a bare 5 as
    // an integer.
    if (auto s = v.as<std::string>())
        return [key, s = *s](Run& r) { r.session.services.prefs.set_string(key, s); };
    int32_t i = int32_arg(text, "a profile value (or a \"string\")");
    return [key, i](Run& r) { r.session.services.prefs.set_int(key, i); };
}

Action on_clock(std::string_view rest) {
    auto ws = words(rest);
    if (ws.size() != 2) invalid("expected clock set ISO, clock advance SECONDS or clock tz +HH:MM");
    if (ws[0] == "set") {
        int64_t ms = iso_arg(ws[1]);
        return [ms](Run& r) {
            // A player setting the device clock moves trusted time only while it follows.
            auto& s = r.session.services;
            // Read before the device clock moves, because trusted time may follow that clock and
            // the old value would be lost.
            int64_t trusted = s.network_time.now_utc_ms();
            s.clock.set_utc_ms(ms);
            if (r.session.trusted_time_apart) s.network_time.set_trusted_utc_ms(trusted);
        };
    }
    if (ws[0] == "advance") {
        // Rounded to milliseconds, so 1.5 gives 1500. Negative amounts are refused; going back in
        // time takes clock set.
        int64_t ms = std::llround(number_arg(ws[1], "SECONDS", 0) * 1000);
        return [ms](Run& r) { r.session.services.clock.advance_ms(ms); };
    }
    if (ws[0] == "tz") {
        auto minutes = parse_utc_offset(ws[1]);
        if (!minutes) invalid("expected clock tz +HH:MM or -HH:MM");
        return [m = *minutes](Run& r) { r.session.services.clock.offset_minutes = m; };
    }
    invalid("expected clock set ISO, clock advance SECONDS or clock tz +HH:MM");
}

Action on_nettime(std::string_view rest) {
    auto ws = words(rest);
    if (ws.size() == 1 && (ws[0] == "ok" || ws[0] == "fail")) {
        bool ok = ws[0] == "ok";
        return [ok](Run& r) {
            // The outcome is stored as well as reported at once.
            r.session.services.network_time.succeed = ok;
            r.session.services.network_time.report_now(ok);
        };
    }
    if (ws.size() == 2 && ws[0] == "set") {
        int64_t ms = iso_arg(ws[1]);
        return [ms](Run& r) {
            r.session.services.network_time.set_trusted_utc_ms(ms);
            // From here on clock set preserves trusted time; no command in the table turns this
            // off again.
            r.session.trusted_time_apart = true;
        };
    }
    invalid("expected nettime ok, nettime fail or nettime set ISO");
}

// Arguments are matched literally, so "ads ready 1" is an error.
Action on_ads(std::string_view rest) {
    auto ws = words(rest);
    if (ws.size() == 2 && ws[0] == "ready" && (ws[1] == "true" || ws[1] == "false")) {
        bool ready = ws[1] == "true";
        return [ready](Run& r) { r.session.services.adverts.ready = ready; };
    }
    if (ws.size() == 1 && ws[0] == "complete")
        return [](Run& r) { r.session.services.adverts.complete(); };
    if (ws.size() == 1 && ws[0] == "close-early")
        return [](Run& r) { r.session.services.adverts.close_early(); };
    invalid("expected ads ready true|false, ads complete or ads close-early");
}

Action on_events(std::string_view rest) {
    if (rest != "clear") invalid("expected events clear");
    return [](Run& r) { r.session.services.analytics.events.clear(); };
}

// Expects trimmed, non-empty text and hands the parser the rest of the line, also trimmed. A new
// command needs a parser and an entry in this table.
Action parse_line(std::string_view line) {
    static const std::map<std::string_view, Action (*)(std::string_view)> commands = {
        {"load", on_load},      {"seed", on_seed},       {"random", on_random},
        {"frames", on_frames},  {"seconds", on_seconds}, {"until", on_until},
        {"set", on_set},        {"call", on_call},       {"press", on_press},
        {"tap", on_tap},        {"expect", on_expect},   {"dump", on_dump},
        {"prefs", on_prefs},    {"clock", on_clock},     {"nettime", on_nettime},
        {"ads", on_ads},        {"events", on_events},   {"snapshot", on_snapshot},
        {"restore", on_restore}};
    auto [word, rest] = split_first(line);
    auto it = commands.find(word);
    if (it == commands.end()) invalid("unknown command \"" + std::string(word) + "\"");
    return it->second(rest);
}

}  // namespace

}  // namespace scenario

// The result holds a code and the count of expectations met: 0 when every line ran, 1 for a
// Failure, 2 for a script error.
ScenarioResult run_scenario(std::istream& script, std::ostream& out, const SceneRegistry& scenes) {
    using namespace scenario;
    // Number and text are kept beside the action so a failure while running can quote its line.
    struct Line {
        int number;
        std::string text;
        Action action;
    };
    auto error = [&](int number, std::string_view text, const std::string& why) {
        out << "ERROR line " << number << ": " << text << ": " << why << "\n";
    };
    // The whole file is read first: a mistake anywhere in it stops the run before it starts.
    std::vector<Line> lines;
    std::string raw;
    // Blank and comment lines are counted too, so reported numbers match the script as an editor
    // shows it.
    for (int number = 1; std::getline(script, raw); ++number) {
        std::string_view text = trim(raw);
        if (text.empty() || text[0] == '#') continue;
        try {
            // The text is copied because the view refers to raw, which the next read replaces.
            lines.push_back({number, std::string(text), parse_line(text)});
        } catch (const ScriptError& e) {
            error(number, text, e.why);
            return {2, 0};
        }
    }
    Run run(scenes, out);
    for (const Line& line : lines) {
        try {
            line.action(run);
            // Catches random faults from lines that run no frame, such as call or press.
            check_random(run);
        } catch (const Failure& f) {
            out << "FAIL line " << line.number << ": " << line.text << ": " << f.what << "\n";
            return {1, run.expectations};
        } catch (const ScriptError& e) {
            error(line.number, line.text, e.why);
            return {2, run.expectations};
        }
    }
    out << "ok: " << run.expectations << " expectations\n";
    return {0, run.expectations};
}

ScenarioResult run_scenario_file(const std::string& path, std::ostream& out,
                                 const SceneRegistry& scenes) {
    std::ifstream in(path);
    // Reported without a line number and with code 2, like a script that cannot be parsed.
    if (!in) {
        out << "ERROR cannot open " << path << "\n";
        return {2, 0};
    }
    return run_scenario(in, out, scenes);
}

}  // namespace sky
