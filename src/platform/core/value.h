#pragma once
// A dynamically typed value: what reflection reads and writes, and what scenario files spell.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sky {

class Object;
class Component;

struct Value {
    using List = std::vector<Value>;
    std::variant<std::monostate, bool, int64_t, double, std::string, Object*, Component*, List> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int i) : v(int64_t{i}) {}
    Value(int64_t i) : v(i) {}
    Value(float f) : v(double{f}) {}
    Value(double d) : v(d) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(Object* o) : v(o) {}
    Value(Component* c) : v(c) {}
    Value(List l) : v(std::move(l)) {}

    bool is_null() const { return std::holds_alternative<std::monostate>(v); }
    bool is_number() const {
        return std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v);
    }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&v);
    }
    double number() const;  // ints and floats; 0 for anything else
};

// Numbers in the general format: 12 for a whole value, 7.5 otherwise.
std::string format_number(double d);
// Compact, JSON-like text of a value: objects print as their path, components as path:Class.
std::string to_text(const Value& value);
// Equality with floats compared within 1e-4 and ints equal to floats of the same value.
bool equal(const Value& a, const Value& b);

}  // namespace sky
