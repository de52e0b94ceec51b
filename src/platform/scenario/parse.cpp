/*
 * Turns the text of scenario lines into values, operands and conditions, and judges conditions
 * against a session. Parsing needs no session: a path is only taken apart there, and is looked up
 * when evaluate() or test() runs, so the same condition can be tested repeatedly and sees the
 * current state. Bad text, and comparisons that make no sense, end in a ScriptError.
 */
#include "platform/scenario/parse.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sky::scenario {

namespace {

// The false marks an error that is not about something absent; test() never turns such an error
// into "missing".
[[noreturn]] void invalid(std::string why) { throw ScriptError{std::move(why), false}; }

// isspace is undefined for negative values, which a plain char can have for bytes above 127.
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads one value by recursive descent. Each reader leaves pos_ just past what it took, and
// whole() refuses anything but blanks after the value. It only views the text, which must outlive
// it.
class ValueReader {
public:
    explicit ValueReader(std::string_view s) : s_(s) {}

    Value whole() {
        Value v = value();
        skip();
        if (pos_ != s_.size()) invalid("unexpected \"" + std::string(s_.substr(pos_)) + "\"");
        return v;
    }

private:
    void skip() {
        while (pos_ < s_.size() && space(s_[pos_])) ++pos_;
    }

    Value value() {
        skip();
        if (pos_ >= s_.size()) invalid("expected a value");
        if (s_[pos_] == '"') return string();
        if (s_[pos_] == '[') return list();
        // A bare word ends at a blank, ',' or ']', so "[1,true]" needs no blanks.
        size_t b = pos_;
        while (pos_ < s_.size() && !space(s_[pos_]) && s_[pos_] != ',' && s_[pos_] != ']') ++pos_;
        std::string_view word = s_.substr(b, pos_ - b);
        if (word == "true") return true;
        if (word == "false") return false;
        if (word == "null") return {};
        // Integers are tried first: "5" stays an integer, while "5.0" and integers too large for
        // int64_t become floating point.
        if (auto i = parse_int(word)) return *i;
        if (auto d = parse_number(word)) return *d;
        invalid("not a value: \"" + std::string(word) + "\"");
    }

    Value string() {
        std::string out;
        // Starts on the opening quote, so the first step goes past it; the closing quote is
        // consumed before returning.
        for (++pos_; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c == '\\') {
                if (pos_ + 1 >= s_.size() || (s_[pos_ + 1] != '"' && s_[pos_ + 1] != '\\'))
                    invalid("a string knows only the escapes \\\" and \\\\");
                c = s_[++pos_];
            }
            out += c;
        }
        invalid("unterminated string");
    }

    Value list() {
        Value::List out;
        ++pos_;
        skip();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return out;
        }
        // A comma must be followed by another value, so "[1,]" is refused; the empty list was
        // handled above.
        for (;;) {
            out.push_back(value());
            skip();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return out;
            }
            invalid("expected ',' or ']' in a list");
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
};

struct Side {
    Value value;
    bool pref = false;  // a profile key, which reads like the game reads it when missing
};

// Remembers that the value came from a profile key, because the null of a missing key cannot be
// told from another null afterwards.
Side side(const Path& p, Session& s) {
    Ref r = resolve(p, s);
    return {read(r, s), r.kind == Ref::Kind::pref};
}

// A missing key reads 0 against a number and "" against a string, as the game reads it.
void as_the_game_reads(Side& key, const Value& other) {
    if (!key.pref || !key.value.is_null()) return;
    if (other.is_number()) key.value = 0;
    if (other.as<std::string>()) key.value = std::string();
}

}  // namespace

// Returns a view into the same text, valid only as long as that text is.
std::string_view trim(std::string_view s) {
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<int64_t> parse_int(std::string_view s) {
    std::string t(s);
    if (t.empty()) return std::nullopt;
    size_t digits_from = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (digits_from == t.size()) return std::nullopt;
    for (size_t i = digits_from; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    // strtoll reports overflow only through errno and a clamped result, so errno is cleared first
    // to keep an older error from counting.
    errno = 0;
    long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return int64_t(v);
}

std::optional<double> parse_number(std::string_view s) {
    std::string t(s);
    // Allowing only these characters keeps out the other spellings strtod knows, such as "inf",
    // "nan" and hexadecimal; at least one must be a digit.
    if (t.empty() || t.find_first_not_of("0123456789+-.eE") != std::string::npos ||
        t.find_first_of("0123456789") == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1-2" is refused here, and so is
    // "1e999", which becomes infinity.
    if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

Value parse_value(std::string_view s) { return ValueReader(trim(s)).whole(); }

Operand parse_operand(std::string_view s) {
    s = trim(s);
    // The first character decides: "@Player" is a path, but in quotes it is a string.
    if (starts_path(s)) return {parse_path(s), {}};
    return {std::nullopt, parse_value(s)};
}

Value evaluate(const Operand& o, Session& s) { return o.path ? side(*o.path, s).value : o.value; }

Condition parse_condition(std::string_view s) {
    s = trim(s);
    Condition c;
    for (auto [word, op] : {std::pair{"present", Condition::Op::present},
                            std::pair{"missing", Condition::Op::missing}}) {
        // The word must be the last one with a blank before it, and something must be left in
        // front to be the path.
        std::string_view w = word;
        if (s.size() > w.size() && s.substr(s.size() - w.size()) == w &&
            space(s[s.size() - w.size() - 1])) {
            c.lhs = parse_path(trim(s.substr(0, s.size() - w.size())));
            c.op = op;
            return c;
        }
    }
    // The first operator with spaces on both sides; object names may hold spaces but no
    // operators.
    static const std::pair<const char*, Condition::Op> ops[] = {
        {"==", Condition::Op::eq}, {"!=", Condition::Op::ne}, {"<=", Condition::Op::le},
        {">=", Condition::Op::ge}, {"<", Condition::Op::lt},  {">", Condition::Op::gt}};
    bool quoted = false;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '"' && s[i - 1] != '\\') quoted = !quoted;
        if (quoted || !space(s[i - 1])) continue;
        for (auto [text, op] : ops) {
            std::string_view t = text;
            // The blank required after the operator also keeps "<" from matching the start of
            // "<=".
            size_t after = i + t.size();
            if (s.substr(i, t.size()) != t || after >= s.size() || !space(s[after])) continue;
            c.lhs = parse_path(trim(s.substr(0, i)));
            c.op = op;
            c.rhs = parse_operand(s.substr(after));
            return c;
        }
    }
    invalid(
        "expected PATH OP VALUE, PATH OP PATH, PATH present or PATH missing (OP is one of "
        "== != < <= > >=, with spaces around it)");
}

Verdict test(const Condition& c, Session& s) {
    using Op = Condition::Op;
    if (c.op == Op::present || c.op == Op::missing) {
        Value v;
        try {
            Ref r = resolve(c.lhs, s);
            v = read(r, s);
        } catch (const ScriptError& e) {
            // When asking for presence, a step that leads nowhere counts as null; a wrongly
            // written path still ends the line.
            if (!e.absent) throw;
        }
        // A null value gives true for "missing" and false for "present"; any other value gives the
        // reverse.
        return {v.is_null() == (c.op == Op::missing), v};
    }
    Side l = side(c.lhs, s);
    Side r = c.rhs.path ? side(*c.rhs.path, s) : Side{c.rhs.value};
    // Each side is filled in from the other's type, so two missing keys both stay null.
    as_the_game_reads(l, r.value);
    as_the_game_reads(r, l.value);
    if (c.op == Op::eq || c.op == Op::ne)
        return {equal(l.value, r.value) == (c.op == Op::eq), l.value};
    if (!l.value.is_number() || !r.value.is_number())
        invalid("only numbers are ordered; got " + to_text(l.value) + " and " + to_text(r.value));
    bool same = equal(l.value, r.value);
    bool less = !same && l.value.number() < r.value.number();
    // Two integers are compared again as integers: a double cannot tell 9007199254740992 from
    // 9007199254740993.
    if (auto a = l.value.as<int64_t>(), b = r.value.as<int64_t>(); a && b) less = *a < *b;
    bool holds = c.op == Op::lt   ? less
                 : c.op == Op::le ? less || same
                 : c.op == Op::gt ? !less && !same
                                  : !less;
    return {holds, l.value};
}

}  // namespace sky::scenario
