#pragma once
// A scene object: name, tag, activation, a place in the hierarchy, a transform and components.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"

namespace sky {

class Scene;

class Object {
public:
    Object(Scene& scene, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    std::string tag;

    Scene& scene() const { return *scene_; }

    // Activation.
    bool active_self() const { return active_; }
    bool active_in_hierarchy() const {
        for (const Object* o = this; o; o = o->parent_)
            if (!o->active_) return false;
        return true;
    }
    void set_active(bool active) {  // called every frame by many with the flag it has
        if (active != active_) change_active(active);
    }

    // Hierarchy.
    Object* parent() const { return parent_; }
    int child_count() const { return int(children_.size()); }
    Object* child(int i) const {  // nullptr outside 0..child_count()-1
        return i >= 0 && i < int(children_.size()) ? children_[size_t(i)].get() : nullptr;
    }
    int sibling_index() const;
    // Moves under `parent` (nullptr: the top level) as its last child. With keep_world the world
    // position and rotation stay as they were.
    void set_parent(Object* parent, bool keep_world = true);
    bool is_descendant_of(const Object& other) const;
    std::string path() const;  // "/Root/Child/..."

    // Transform. Y is up; an object's forward axis is its local +Z.
    glm::vec3 local_position{0.0f};
    glm::quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale{1.0f};

    glm::mat4 local_matrix() const;
    glm::mat4 world_matrix() const;
    glm::vec3 position() const;
    void set_position(glm::vec3 p);
    glm::quat rotation() const;
    void set_rotation(glm::quat r);
    glm::vec3 forward() const;
    void look_at(glm::vec3 point);     // forward towards the point, up as near world up as can be
    void rotate(glm::vec3 euler_deg);  // about the object's own axes

    // Components. The first one that is a T; a final Behaviour is known by its tag alone, any
    // other class (a base looked up for its derived ones) by a cast.
    template <class T>
    T* get() const {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Behaviour<T>, T>) {
            for (size_t i = 0; i < types_.size(); ++i)
                if (types_[i] == &detail::type_tag<T>) return static_cast<T*>(components_[i].get());
        } else {
            for (auto& c : components_)
                if (auto t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* component_named(std::string_view class_name) const;

    bool destroy_pending() const { return destroy_pending_; }

    // Its number among the objects its scene ever made, in order of making: a scene built twice
    // numbers its objects alike, so a saved match can name them. A spawned copy also keeps the
    // number of the built object it was copied from (-1 for a built object).
    int64_t serial() const { return serial_; }
    int64_t origin() const { return origin_; }

private:
    friend class Scene;
    friend class SnapshotAccess;
    void change_active(bool active);
    void refresh_live();  // runs on_enable / on_disable where the hierarchy's activity changed
    void refresh_live_as(bool live);  // the same, knowing whether this object is active

    Scene* scene_;
    Object* parent_ = nullptr;
    bool active_ = true;
    bool destroy_pending_ = false;
    bool dying_ = false;  // inside a subtree the scene is destroying now
    int64_t serial_;
    int64_t origin_ = -1;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // The world transform as last worked out, with what it was worked out from: it stands while
    // the local transform and the parent's working-out stand as they were. Made on the first
    // world query; objects never placed in the world carry none.
    struct World {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
        // The parent's working-out this one came from (0: no parent). A working-out's number is
        // its scene's alone, so the same number is the same parent too; none yet matches nothing.
        uint64_t parent_stamp = UINT64_MAX;
        uint64_t stamp = 0;  // this working-out's number in its scene, from 1
        glm::mat4 matrix;
        glm::quat world_rotation;
        glm::mat4 inverse;
        bool has_rotation = false, has_inverse = false;
        // look_at's: the parent's world rotation last seen and its inverse.
        bool has_parent_inverse = false;
        glm::quat parent_rotation, parent_inverse;
    };
    mutable std::unique_ptr<World> world_;
    World& world() const;  // worked out again where anything it came from changed
    [[gnu::noinline]] World& work_out_world(const World* up) const;  // world()'s work
    glm::quat checked_rotation() const;      // rotation() just after world()
    glm::quat inverse_of_parent_rotation();  // look_at's, just after the parent's world()
    std::vector<const void*> types_;  // each component's type_id(), side by side: what get scans
    void keep(std::unique_ptr<Component> c);  // appends to both
};

// Vector helpers with the usual engine semantics.
glm::vec3 move_towards(glm::vec3 from, glm::vec3 to, float max_distance);  // never past `to`
float distance(glm::vec3 a, glm::vec3 b);
glm::quat rotate_towards(glm::quat from, glm::quat to, float max_degrees);
glm::quat euler(glm::vec3 degrees);             // about Z, then X, then Y
glm::vec3 euler_angles(glm::quat q);            // degrees, each in [0, 360)
float angle_between(glm::quat a, glm::quat b);  // degrees

}  // namespace sky
