#pragma once
// The base of every game and engine component.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/reflect.h"

namespace sky {

class Object;
class Scene;
struct Services;
class Random;

namespace detail {
// One address per component class: what `Object::get` compares instead of casting. Not const,
// so that no linker or optimiser folds two of them into one.
template <class T>
inline char type_tag = 0;
}  // namespace detail

class Component {
public:
    Component(const Component&) = default;  // copies the fields; the owner is set by the engine
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Engine calls, in the order of a component's life.
    virtual void awake() {}         // once, when the component first comes to life
    virtual void on_enable() {}     // each time it becomes active in hierarchy
    virtual void start() {}         // once, before its first fixed step or frame step
    virtual void fixed_update() {}  // every fixed step while active
    virtual void update() {}        // every frame while active
    virtual void on_disable() {}    // each time it stops being active in hierarchy
    virtual void on_destroy() {}    // when its object is destroyed or its scene unloaded

    virtual const ClassInfo& info() const = 0;
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual bool has_update() const { return true; }
    virtual bool has_fixed_update() const { return true; }

    // The tag (detail::type_tag) of the class T of the component's Behaviour<T>.
    const void* type_id() const { return type_id_; }
    Object& object() const { return *object_; }
    bool attached() const { return object_ != nullptr; }  // to an object; a new one is not
    inline Scene& scene() const;                          // in line in scene.h
    bool started() const { return !(held_ & held_unstarted); }

protected:
    explicit Component(const void* type_id) : type_id_(type_id) {}

    // Engine services for the component's own use.
    // In line in scene.h, which a component that calls them includes.
    inline float frame_time() const;  // scaled seconds of this frame (the fixed step inside one)
    float fixed_step() const;         // seconds of one fixed step
    float time_scale() const;
    void set_time_scale(float s) const;
    inline Random& random() const;
    inline const Services& services() const;  // every one present
    void destroy(Object& o) const;
    // A component with nothing to do leaves its frame steps out until it wakes: an idle one
    // costs no call a frame. Its fixed steps and engine calls stay as they were; whoever gives
    // it work again wakes it, and a copy of it starts awake.
    void sleep();
    void wake();

private:
    friend class Object;
    friend class Scene;
    friend class SnapshotAccess;
    // Placed on `o` as new: a copy or a restored component starts from none of the engine's
    // state of the one it came from.
    void attach_fresh(Object& o) {
        object_ = &o;
        awoken_ = live_ = tracked_ = awaits_text_ = false;
        held_ = held_unstarted;
    }
    // What keeps a pass from simply calling a step, a bit each, so that a pass reads one byte
    // for all: not started yet, asleep (its frame steps left out until it wakes), and leaving
    // (its own object waits to be destroyed at the end of the frame: its steps are left out).
    enum : uint8_t { held_unstarted = 1, held_asleep = 2, held_leaving = 4 };
    bool held(uint8_t bit) const { return (held_ & bit) != 0; }
    void hold(uint8_t bit, bool on) { held_ = uint8_t(on ? held_ | bit : held_ & ~bit); }
    const void* type_id_ = nullptr;
    Object* object_ = nullptr;
    bool awoken_ = false;
    bool live_ = false;  // on_enable called and not yet followed by on_disable
    bool tracked_ = false;
    bool awaits_text_ = false;  // in its scene's list of those asleep until a text changes
    uint8_t held_ = held_unstarted;
    uint64_t order_ = 0;  // its place in its scene's running order (Scene::components_)
};

// Base for concrete components: copying and reflection from the class's own tables.
template <class T>
class Behaviour : public Component {
public:
    Behaviour() : Component(&detail::type_tag<T>) {}
    const ClassInfo& info() const override { return class_info<T>(); }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    bool has_update() const override {
        return !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    }
    bool has_fixed_update() const override {
        return !std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>;
    }
};

}  // namespace sky
