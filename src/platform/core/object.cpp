#include "platform/core/object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/scene.h"

namespace sky {

Object::Object(Scene& scene, std::string n)
    : name(std::move(n)), scene_(&scene), serial_(scene.next_serial_++) {
    ++scene.switches_on_;
}
Object::~Object() = default;

void Object::change_active(bool active) {
    active_ = active;
    if (active) ++scene_->switches_on_;
    ++scene_->activity_changes_;
    refresh_live();
}

void Object::refresh_live() {
    if (scene_->loading_) return;
    Scene::LifeWalk walk(*scene_);
    refresh_live_as(active_in_hierarchy());
}

// Each child's activity comes from its parent's, unless a component's call switched something
// or moved it meanwhile: then it is read up the hierarchy again.
void Object::refresh_live_as(bool live) {
    const uint64_t seen = scene_->activity_changes_;
    for (auto& c : components_) {
        if (!c->awoken_ || c->live_ == live) continue;
        scene_->set_live(*c, live);
        if (live && !c->started()) scene_->await_start(c.get());
        if (live)
            c->on_enable();
        else
            c->on_disable();
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        Object& child = *children_[i];
        child.refresh_live_as(scene_->activity_changes_ == seen ? live && child.active_
                                                                : child.active_in_hierarchy());
    }
}

int Object::sibling_index() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

bool Object::is_descendant_of(const Object& other) const {
    for (const Object* o = this; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

std::string Object::path() const {
    std::string p;
    for (const Object* o = this; o; o = o->parent_) p = "/" + o->name + p;
    return p;
}

void Object::set_parent(Object* parent, bool keep_world) {
    if (parent == parent_ || (parent && parent->is_descendant_of(*this))) return;
    ++scene_->hierarchy_changes_;
    ++scene_->activity_changes_;
    const bool was_active = active_in_hierarchy();
    glm::vec3 world_pos = position();
    glm::quat world_rot = rotation();
    glm::vec3 lossy = glm::vec3(glm::length(glm::vec3(world_matrix()[0])),
                                glm::length(glm::vec3(world_matrix()[1])),
                                glm::length(glm::vec3(world_matrix()[2])));

    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    std::unique_ptr<Object> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    (parent ? parent->children_ : scene_->roots_).push_back(std::move(self));

    if (keep_world) {
        set_position(world_pos);
        set_rotation(world_rot);
        glm::vec3 ps = parent ? glm::vec3(glm::length(glm::vec3(parent->world_matrix()[0])),
                                          glm::length(glm::vec3(parent->world_matrix()[1])),
                                          glm::length(glm::vec3(parent->world_matrix()[2])))
                              : glm::vec3(1.0f);
        local_scale = lossy / ps;
    }
    // A move that keeps the subtree as active as it was changes no component's life, unless
    // it comes in the middle of a walk that has not reached every component yet.
    if (was_active != active_in_hierarchy() || scene_->life_walks_ != 0) refresh_live();
}

// Translation times rotation times scale, built directly: the same numbers as multiplying the
// three matrices out, since every product there with a 0 or a 1 is exact, at a fraction of the
// work (transforms are read many times a frame).
glm::mat4 Object::local_matrix() const {
    const glm::mat3 r = glm::mat3_cast(local_rotation);
    return {glm::vec4(r[0] * local_scale.x, 0.0f), glm::vec4(r[1] * local_scale.y, 0.0f),
            glm::vec4(r[2] * local_scale.z, 0.0f), glm::vec4(local_position, 1.0f)};
}

// The numbers are those of working the chain out afresh: each is the same product of the
// same inputs, only not made again while the inputs compare equal bit for bit. Most asks find
// them standing, so that check is all this does before the work is handed on.
Object::World& Object::world() const {
    const World* up = parent_ ? &parent_->world() : nullptr;
    World* w = world_.get();
    if (w && w->parent_stamp == (up ? up->stamp : 0) &&
        std::memcmp(&w->position, &local_position, sizeof local_position) == 0 &&
        std::memcmp(&w->rotation, &local_rotation, sizeof local_rotation) == 0 &&
        std::memcmp(&w->scale, &local_scale, sizeof local_scale) == 0)
        return *w;
    return work_out_world(up);
}

Object::World& Object::work_out_world(const World* up) const {
    if (!world_) world_ = std::make_unique<World>();
    World& w = *world_;
    w.position = local_position;
    w.rotation = local_rotation;
    w.scale = local_scale;
    w.parent_stamp = up ? up->stamp : 0;
    w.stamp = ++scene_->world_stamps_;
    w.matrix = up ? up->matrix * local_matrix() : local_matrix();
    w.has_rotation = w.has_inverse = false;
    return w;
}

glm::mat4 Object::world_matrix() const { return world().matrix; }

glm::vec3 Object::position() const {
    return parent_ ? glm::vec3(parent_->world().matrix * glm::vec4(local_position, 1.0f))
                   : local_position;
}

void Object::set_position(glm::vec3 p) {
    if (!parent_) {
        local_position = p;
        return;
    }
    World& up = parent_->world();
    if (!up.has_inverse) {
        up.inverse = glm::inverse(up.matrix);
        up.has_inverse = true;
    }
    local_position = glm::vec3(up.inverse * glm::vec4(p, 1.0f));
}

glm::quat Object::rotation() const {
    if (!parent_) return local_rotation;
    world();
    return checked_rotation();
}

// Up a chain that world() has just brought up to date, so that no level is checked twice.
glm::quat Object::checked_rotation() const {
    if (!parent_) return local_rotation;
    World& w = *world_;
    if (!w.has_rotation) {
        w.world_rotation = parent_->checked_rotation() * local_rotation;
        w.has_rotation = true;
    }
    return w.world_rotation;
}

void Object::set_rotation(glm::quat r) {
    local_rotation = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
}

glm::vec3 Object::forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }

// As position() then set_rotation(), with the parent's chain checked once for both.
void Object::look_at(glm::vec3 point) {
    const World* above = parent_ ? &parent_->world() : nullptr;
    const glm::vec3 from =
        above ? glm::vec3(above->matrix * glm::vec4(local_position, 1.0f)) : local_position;
    glm::vec3 dir = point - from;
    // glm's length and normalize, with the square root they share taken once.
    const float length = std::sqrt(glm::dot(dir, dir));
    if (length < 1e-6f) return;
    dir = dir * (1.0f / length);
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::quat r = glm::quatLookAtLH(dir, up);
    local_rotation = glm::normalize(parent_ ? inverse_of_parent_rotation() * r : r);
}

// A body turned towards where it walks asks this every step while its parent turns not at all.
glm::quat Object::inverse_of_parent_rotation() {
    const glm::quat p = parent_->checked_rotation();
    if (!world_) world_ = std::make_unique<World>();
    World& w = *world_;
    if (!w.has_parent_inverse || std::memcmp(&w.parent_rotation, &p, sizeof p) != 0) {
        w.parent_rotation = p;
        w.parent_inverse = glm::inverse(p);
        w.has_parent_inverse = true;
    }
    return w.parent_inverse;
}

void Object::rotate(glm::vec3 euler_deg) {
    local_rotation = glm::normalize(local_rotation * euler(euler_deg));
}

Component& Object::attach(std::unique_ptr<Component> c) {
    c->attach_fresh(*this);
    c->hold(Component::held_leaving, destroy_pending_);
    Component& ref = *c;
    keep(std::move(c));
    scene_->register_components(*this);
    return ref;
}

void Object::keep(std::unique_ptr<Component> c) {
    types_.push_back(c->type_id());
    components_.push_back(std::move(c));
}

Component* Object::component_named(std::string_view class_name) const {
    for (auto& c : components_)
        if (c->info().name == class_name) return c.get();
    return nullptr;
}

glm::vec3 move_towards(glm::vec3 from, glm::vec3 to, float max_distance) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    if (len <= max_distance || len == 0.0f) return to;
    return from + d / len * max_distance;
}

float distance(glm::vec3 a, glm::vec3 b) { return glm::length(b - a); }

float angle_between(glm::quat a, glm::quat b) {
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

glm::quat rotate_towards(glm::quat from, glm::quat to, float max_degrees) {
    float angle = angle_between(from, to);
    if (angle <= max_degrees || angle == 0.0f) return glm::normalize(to);
    return glm::normalize(glm::slerp(from, to, max_degrees / angle));
}

glm::quat euler(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 euler_angles(glm::quat q) {
    // Inverse of euler(): q = qy * qx * qz.
    glm::mat3 m = glm::toMat3(glm::normalize(q));
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        return deg < 0 ? deg + 360.0f : deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

}  // namespace sky
