#pragma once
// Reflection: each component class lists its fields and button methods in one short table, one
// entry per line in declaration order (the order the component is documented in), each name
// written once. clang-format would pack the entries, so the tables are kept out of it:
//
//   // clang-format off
//   static constexpr auto fields = reflect(
//       SKY_FIELD(remove_time, time),
//       SKY_FIELD(remove_time, remove_t));
//   static constexpr auto methods = reflect(
//       SKY_METHOD(main, button_start));
//   // clang-format on
//
// Supported field types: bool, int, float, double, std::string, glm::vec3, Texture, Object*,
// pointers to component classes, and std::vector of any of these.
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace sky {

class Object;
class Component;

// A named texture asset; the renderer resolves the name.
struct Texture {
    std::string name;
    bool operator==(const Texture&) const = default;
};

namespace detail {
template <class F>
constexpr void each_pair(F&) {}
template <class F, class C, class M, class... Rest>
constexpr void each_pair(F& f, M C::*ptr, const char* name, Rest... rest) {
    f(ptr, name);
    each_pair(f, rest...);
}
}  // namespace detail

// One entry of a table: the member and its name, as `&type::member, "member"`.
#define SKY_FIELD(type, member) &type::member, #member
#define SKY_METHOD(type, member) SKY_FIELD(type, member)

// The table as written: member pointers and names, alternating. It is kept as a function that
// hands each pair on in order, with no tuple of its members: tuples of 150 elements cost GCC
// seconds of instantiation per file that includes the class.
template <class... Args>
constexpr auto reflect(Args... args) {
    static_assert(sizeof...(Args) % 2 == 0, "reflect takes pairs of a member and its name");
    return [=](auto&& f) { detail::each_pair(f, args...); };
}

// Maps object and component references, for copying templates (into the copy) and for
// destroying objects (to null).
struct RefMapper {
    virtual ~RefMapper() = default;
    virtual Object* map(Object* o) const = 0;
    virtual Component* map(Component* c) const = 0;
    // Every address the mapper changes lies in [low, high], has its bit of `bits` set (see
    // bit_of), and none stays none: a reference that misses is left as it is unasked, as most
    // of those a copy or a destroy passes over are.
    std::uintptr_t low = 1, high = UINTPTR_MAX;
    std::uint64_t bits[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    static std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
    bool may_change(const void* p) const {
        const std::uintptr_t a = address(p);
        if (a < low || a > high) return false;
        const unsigned b = bit_of(p);
        return (bits[b >> 6] >> (b & 63)) & 1;
    }
    // One of 256 bits for an address, from a multiplicative hash: what a destroy maps is a few
    // objects among hundreds whose addresses lie within its range.
    static unsigned bit_of(const void* p) {
        return unsigned((std::uint64_t(address(p)) >> 4) * 0x9E3779B97F4A7C15ull >> 56);
    }
    // Narrows `bits` to the addresses the mapper changes: none, then each added.
    void clear_bits() {
        for (auto& w : bits) w = 0;
    }
    void add_bit(const void* p) {
        const unsigned b = bit_of(p);
        bits[b >> 6] |= 1ull << (b & 63);
    }
};

class Field {
public:
    explicit Field(std::string_view name) : name(name) {}
    virtual ~Field() = default;
    std::string_view name;

    virtual Value get(const Component& c) const = 0;
    // Writes the value, or leaves the field as it was and says why the value does not fit.
    [[nodiscard]] virtual bool set(Component& c, const Value& v, std::string& why) const = 0;
    virtual bool is_array() const { return false; }
    virtual int size(const Component&) const { return 0; }
    // Elements of an array field; `i` must be in 0..size()-1.
    virtual Value get_at(const Component& c, int i) const;
    [[nodiscard]] virtual bool set_at(Component& c, int i, const Value& v, std::string& why) const;
};

struct Method {
    std::string_view name;
    bool takes_int = false;
    std::function<void(Component&, int)> call;
};

struct ClassInfo {
    std::string name;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<Method> methods;
    std::vector<const Field*> reference_fields;  // those of `fields` that hold references
    // Maps every reference a component of the class holds, in one call that reads its members
    // directly; null when it holds none.
    void (*remap)(Component&, const RefMapper&) = nullptr;

    const Field* field(std::string_view n) const;
    const Method* method(std::string_view n) const;
};

namespace detail {

template <class T>
constexpr std::string_view type_name() {
    std::string_view s = __PRETTY_FUNCTION__;
    auto b = s.find("T = ") + 4;
    auto e = s.find_first_of(";]", b);
    s = s.substr(b, e - b);
    auto colon = s.rfind("::");
    return colon == std::string_view::npos ? s : s.substr(colon + 2);
}

// Conversion of one scalar field type to and from Value. set() writes `m` only when the value
// fits, else says why.
template <class M>
struct scalar;

inline bool refuse(std::string& why, std::string reason) {
    why = std::move(reason);
    return false;
}

template <>
struct scalar<bool> {
    static Value get(bool b) { return b; }
    static bool set(bool& m, const Value& v, std::string& why) {
        auto b = v.as<bool>();
        if (!b) return refuse(why, "expects true or false");
        m = *b;
        return true;
    }
};
template <>
struct scalar<int> {
    static Value get(int i) { return i; }
    static bool set(int& m, const Value& v, std::string& why) {
        auto i = v.as<int64_t>();
        if (!i) return refuse(why, "expects an integer");
        if (*i < INT32_MIN || *i > INT32_MAX) return refuse(why, "integer out of 32-bit range");
        m = static_cast<int>(*i);
        return true;
    }
};
template <class F>
requires std::is_floating_point_v<F>
struct scalar<F> {
    static Value get(F f) { return static_cast<double>(f); }
    static bool set(F& m, const Value& v, std::string& why) {
        if (!v.is_number()) return refuse(why, "expects a number");
        m = static_cast<F>(v.number());
        return true;
    }
};
template <>
struct scalar<std::string> {
    static Value get(const std::string& s) { return s; }
    static bool set(std::string& m, const Value& v, std::string& why) {
        auto s = v.as<std::string>();
        if (!s) return refuse(why, "expects a string");
        m = *s;
        return true;
    }
};
template <>
struct scalar<Texture> {
    static Value get(const Texture& t) { return t.name; }
    static bool set(Texture& m, const Value& v, std::string& why) {
        auto s = v.as<std::string>();
        if (!s) return refuse(why, "expects a texture name");
        m.name = *s;
        return true;
    }
};
template <>
struct scalar<glm::vec3> {
    static Value get(const glm::vec3& p) {
        return Value::List{double{p.x}, double{p.y}, double{p.z}};
    }
    static bool set(glm::vec3& m, const Value& v, std::string& why) {
        auto l = v.as<Value::List>();
        if (!l || l->size() != 3 || !(*l)[0].is_number() || !(*l)[1].is_number() ||
            !(*l)[2].is_number())
            return refuse(why, "expects [x, y, z]");
        m = {(*l)[0].number(), (*l)[1].number(), (*l)[2].number()};
        return true;
    }
};
template <>
struct scalar<Object*> {
    static Value get(Object* o) { return o ? Value(o) : Value(); }
    static bool set(Object*& m, const Value& v, std::string& why) {
        auto o = v.as<Object*>();
        if (!o && !v.is_null()) return refuse(why, "expects an object");
        m = o ? *o : nullptr;
        return true;
    }
    // In line in the generated remaps' loops, where most references miss.
    [[gnu::always_inline]] static void remap(Object*& m, const RefMapper& r) {
        if (r.may_change(m)) m = r.map(m);
    }
};
template <class T>
requires std::is_base_of_v<Component, T>
struct scalar<T*> {
    static Value get(T* c) { return c ? Value(static_cast<Component*>(c)) : Value(); }
    static bool set(T*& m, const Value& v, std::string& why) {
        if (v.is_null()) {
            m = nullptr;
            return true;
        }
        auto c = v.as<Component*>();
        if (!c) return refuse(why, "expects a component");
        auto t = dynamic_cast<T*>(*c);
        if (!t) return refuse(why, "expects a component of class " + std::string(type_name<T>()));
        m = t;
        return true;
    }
    // A reference mapped to itself or to none needs no cast: destroys map every one so.
    [[gnu::always_inline]] static void remap(T*& m, const RefMapper& r) {
        if (!r.may_change(static_cast<Component*>(m))) return;
        Component* to = r.map(static_cast<Component*>(m));
        if (to != static_cast<Component*>(m)) m = to ? dynamic_cast<T*>(to) : nullptr;
    }
};

// Every write through reflection is counted as a text change in the component's scene: it
// may write a Text's text, which is otherwise written only through Text::set_text.
void note_reflected_write(Component& c);

template <class M>
concept remappable = requires(M& m, const RefMapper& r) {
    scalar<M>::remap(m, r);
};

template <class C, class M>
class ScalarField final : public Field {
public:
    ScalarField(M C::*p, std::string_view n) : Field(n), ptr_(p) {}
    Value get(const Component& c) const override {
        return scalar<M>::get(static_cast<const C&>(c).*ptr_);
    }
    bool set(Component& c, const Value& v, std::string& why) const override {
        note_reflected_write(c);
        return scalar<M>::set(static_cast<C&>(c).*ptr_, v, why);
    }

private:
    M C::*ptr_;
};

template <class C, class E>
class ArrayField final : public Field {
public:
    ArrayField(std::vector<E> C::*p, std::string_view n) : Field(n), ptr_(p) {}
    bool is_array() const override { return true; }
    int size(const Component& c) const override { return int(vec(c).size()); }
    Value get(const Component& c) const override {
        Value::List out;
        for (const E& e : vec(c)) out.push_back(scalar<E>::get(e));
        return out;
    }
    bool set(Component& c, const Value& v, std::string& why) const override {
        note_reflected_write(c);
        auto l = v.as<Value::List>();
        if (!l) return refuse(why, "expects a list");
        std::vector<E> next(l->size());
        for (size_t i = 0; i < l->size(); ++i) {
            E e{};  // through a value: std::vector<bool> has no element references
            std::string fault;
            if (!scalar<E>::set(e, (*l)[i], fault))
                return refuse(why, "element " + std::to_string(i) + " " + fault);
            next[i] = std::move(e);
        }
        vec(c) = std::move(next);
        return true;
    }
    Value get_at(const Component& c, int i) const override {
        return scalar<E>::get(vec(c)[size_t(i)]);
    }
    bool set_at(Component& c, int i, const Value& v, std::string& why) const override {
        note_reflected_write(c);
        E e = vec(c)[size_t(i)];
        if (!scalar<E>::set(e, v, why)) return false;
        vec(c)[size_t(i)] = std::move(e);
        return true;
    }

private:
    std::vector<E>& vec(Component& c) const { return static_cast<C&>(c).*ptr_; }
    const std::vector<E>& vec(const Component& c) const { return static_cast<const C&>(c).*ptr_; }
    std::vector<E> C::*ptr_;
};

template <class M>
struct is_vector : std::false_type {};
template <class E>
struct is_vector<std::vector<E>> : std::true_type {};

template <class T, class C, class M>
void add_member(ClassInfo& info, M C::*ptr, const char* name) {
    if constexpr (std::is_member_function_pointer_v<M C::*>) {
        auto fn = ptr;
        if constexpr (std::is_invocable_v<decltype(fn), T&, int>)
            info.methods.push_back(
                {name, true, [fn](Component& c, int arg) { (static_cast<T&>(c).*fn)(arg); }});
        else
            info.methods.push_back(
                {name, false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    } else if constexpr (is_vector<M>::value) {
        info.fields.push_back(std::make_unique<ArrayField<C, typename M::value_type>>(ptr, name));
        if (remappable<typename M::value_type>)
            info.reference_fields.push_back(info.fields.back().get());
    } else {
        info.fields.push_back(std::make_unique<ScalarField<C, M>>(ptr, name));
        if (remappable<M>) info.reference_fields.push_back(info.fields.back().get());
    }
}

template <class T>
void remap_all(Component& c, const RefMapper& r) {
    T& t = static_cast<T&>(c);
    T::fields([&](auto ptr, const char*) {
        auto& m = t.*ptr;
        using M = std::remove_reference_t<decltype(m)>;
        if constexpr (is_vector<M>::value) {
            if constexpr (remappable<typename M::value_type>)
                for (auto& e : m) scalar<typename M::value_type>::remap(e, r);
        } else if constexpr (remappable<M>) {
            scalar<M>::remap(m, r);
        }
    });
}

template <class T>
ClassInfo build_class_info() {
    ClassInfo info;
    info.name = std::string(type_name<T>());
    auto add_all = [&](const auto& table) {
        table([&](auto ptr, const char* name) { add_member<T>(info, ptr, name); });
    };
    if constexpr (requires { T::fields; }) add_all(T::fields);
    if constexpr (requires { T::methods; }) add_all(T::methods);
    if constexpr (requires { T::fields; })
        if (!info.reference_fields.empty()) info.remap = &remap_all<T>;
    return info;
}

}  // namespace detail

template <class T>
const ClassInfo& class_info() {
    static const ClassInfo info = detail::build_class_info<T>();
    return info;
}

}  // namespace sky
