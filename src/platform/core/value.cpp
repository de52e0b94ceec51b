/*
 * Renders values as text and compares them. Both to_text and equal recurse through lists, so
 * nested elements follow the same rules as top-level ones. Integers and doubles count as one
 * numeric family when compared, while other values must hold the same kind.
 */
#include "platform/core/value.h"

#include <cmath>
#include <cstdio>

#include "platform/core/object.h"

namespace sky {

double Value::number() const {
    // An integer beyond 2^53 may be rounded here; a value that is not a number yields 0.
    if (auto i = as<int64_t>()) return double(*i);
    if (auto d = as<double>()) return *d;
    return 0;
}

static std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string format_number(double d) {
    // Whole doubles print like integers, so 3.0 gives "3"; the finite and 1e15 tests keep the cast
    // within int64_t's range.
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
        return std::to_string(int64_t(d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", d);
    return buf;
}

std::string to_text(const Value& value) {
    struct V {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return format_number(d); }
        std::string operator()(const std::string& s) const { return quote(s); }
        std::string operator()(Object* o) const { return quote(o->path()); }
        std::string operator()(Component* c) const {
            return quote(c->object().path() + ":" + c->info().name);
        }
        std::string operator()(const Value::List& l) const {
            std::string out = "[";
            for (size_t i = 0; i < l.size(); ++i) out += (i ? ", " : "") + to_text(l[i]);
            return out + "]";
        }
    };
    return std::visit(V{}, value.v);
}

bool equal(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) {
        // Two integers compare exactly, because the tolerance below works on doubles, which would
        // merge large neighbours.
        if (a.as<int64_t>() && b.as<int64_t>()) return *a.as<int64_t>() == *b.as<int64_t>();
        // With a double involved, 2 equals 2.00005 but not 2.001, and NaN equals nothing.
        return std::abs(a.number() - b.number()) <= 1e-4;
    }
    // From here both sides hold the same kind, which the unchecked dereferences of b rely on.
    if (a.v.index() != b.v.index()) return false;
    if (auto la = a.as<Value::List>()) {
        auto lb = b.as<Value::List>();
        if (la->size() != lb->size()) return false;
        for (size_t i = 0; i < la->size(); ++i)
            if (!equal((*la)[i], (*lb)[i])) return false;
        return true;
    }
    if (auto x = a.as<bool>()) return *x == *b.as<bool>();
    if (auto x = a.as<std::string>()) return *x == *b.as<std::string>();
    // Objects and components match by pointer identity, not by path.
    if (auto x = a.as<Object*>()) return *x == *b.as<Object*>();
    if (auto x = a.as<Component*>()) return *x == *b.as<Component*>();
    return true;  // both null
}

}  // namespace sky
