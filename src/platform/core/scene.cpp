// The scene: building, spawning and destroying objects, and the passes of the frame.
#include "platform/core/scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>

#include "platform/core/collider.h"
#include "platform/core/runtime.h"

// g++ builds this file without guessing the passes' call targets: see CMakeLists.txt.

namespace sky {

const std::string& RaycastHit::tag() const {
    static const std::string none;
    return object ? object->tag : none;
}

Scene::Scene(Runtime& runtime, std::string name, int build_index)
    : runtime_(&runtime),
      services_(&runtime.services()),
      time_(&runtime.time()),
      random_(&runtime.random()),
      name_(std::move(name)),
      build_index_(build_index) {
    templates_ = std::make_unique<Object>(*this, "(templates)");
    templates_->active_ = false;
    services_->prefs->add_watcher(*this);
}

Scene::~Scene() { unload(); }

void Scene::unload() {
    if (!runtime_) return;
    LifeWalk walk(*this);
    services_->prefs->remove_watcher(*this);
    // As when each object is destroyed: disabled first, then destroyed.
    for (Component* c : components_)
        if (c->live_) {
            c->live_ = false;
            c->on_disable();
        }
    for (Component* c : components_)
        if (c->awoken_) c->on_destroy();
    components_.clear();
    of_class_.clear();
    updaters_.clear();
    fixed_updaters_.clear();
    ++runner_changes_;
    referrers_.clear();
    text_sleepers_.clear();
    unstarted_.clear();
    pending_destroy_.clear();
    roots_.clear();
    templates_.reset();
    runtime_ = nullptr;
}

Input& Scene::input() const { return runtime_->input(); }
void Scene::load_scene(int build_index) { runtime_->request_load(build_index); }
void Scene::load_scene(std::string_view name) { runtime_->request_load(std::string(name)); }

Object& Scene::create(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(*this, std::move(name));
    Object& ref = *o;
    ref.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    return ref;
}

Object& Scene::create_template(std::string name) {
    return create(std::move(name), templates_.get());
}

static bool in_templates(const Object& o, const Object* holder) {
    return holder && o.is_descendant_of(*holder);
}

const std::vector<Component*>& Scene::components_of(const void* type) const {
    for (const OfClass& l : of_class_)
        if (l.type == type) return l.components;
    OfClass& l = of_class_.emplace_back(OfClass{type, {}});
    for (Component* c : components_)
        if (c->type_id() == type) l.components.push_back(c);
    return l.components;
}

void Scene::register_components(Object& o) {
    if (in_templates(o, templates_.get())) return;
    LifeWalk walk(*this);
    for (auto& c : o.components_)
        if (!c->tracked_) {
            track(c.get());
            if (!loading_ && !c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
        }
    if (!loading_) o.refresh_live();
}

void Scene::collect_unawoken(const Object& o, std::vector<Component*>& out) {
    for (auto& c : o.components_)
        if (!c->awoken_) out.push_back(c.get());
    for (auto& ch : o.children_) collect_unawoken(*ch, out);
}

void Scene::bring_to_life(std::span<Object* const> tops) {
    // Awake everything first, then enable, as a freshly loaded hierarchy does.
    LifeWalk walk(*this);
    // The scene's list, kept with what it has grown to: every spawn comes here. An awake that
    // spawns finds it taken and makes one of its own.
    std::vector<Component*> fresh = std::move(fresh_);
    fresh.clear();
    for (Object* top : tops) collect_unawoken(*top, fresh);
    for (Component* c : fresh) {
        c->awoken_ = true;
        c->awake();
    }
    for (Object* top : tops) top->refresh_live();
    fresh_ = std::move(fresh);
}

void Scene::finish_loading() {
    loading_ = false;
    std::vector<Object*> tops;
    for (auto& r : roots_) tops.push_back(r.get());
    bring_to_life(tops);
}

static Object* first_with_tag(Object& o, std::string_view tag) {
    if (!o.active_self()) return nullptr;
    if (o.tag == tag) return &o;
    for (int i = 0; i < o.child_count(); ++i)
        if (Object* found = first_with_tag(*o.child(i), tag)) return found;
    return nullptr;
}

Object* Scene::find_with_tag(std::string_view tag) const {
    for (auto& r : roots_)
        if (Object* found = first_with_tag(*r, tag)) return found;
    return nullptr;
}

Object* Scene::find_path(std::string_view path) const {
    const std::vector<std::unique_ptr<Object>>* level = &roots_;
    Object* at = nullptr;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') pos = 1;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string_view::npos) next = path.size();
        std::string_view part = path.substr(pos, next - pos);
        auto it =
            std::find_if(level->begin(), level->end(), [&](auto& o) { return o->name == part; });
        if (it == level->end()) return nullptr;
        at = it->get();
        level = &at->children_;
        pos = next + 1;
    }
    return at;
}

static void walk(Object& o, const std::function<void(Object&)>& fn) {
    fn(o);
    // By index: `fn` may add children.
    for (int i = 0; i < o.child_count(); ++i) walk(*o.child(i), fn);
}

void Scene::for_each_object(const std::function<void(Object&)>& fn) const {
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i], fn);
}

namespace {

// A map from pointers to pointers as a sorted list: copies and destroys touch few objects, and
// a search of a short list beats hashing.
template <class K, class V>
class PointerMap {
public:
    void clear() { pairs_.clear(); }
    void add(const K* from, V* to) { pairs_.emplace_back(from, to); }
    void seal() { std::sort(pairs_.begin(), pairs_.end()); }
    bool empty() const { return pairs_.empty(); }
    const K* least() const { return pairs_.front().first; }  // once sealed, when not empty
    const K* greatest() const { return pairs_.back().first; }
    V* find(const K* from, V* otherwise) const {
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), from,
                                   [](const auto& p, const K* k) { return p.first < k; });
        return it != pairs_.end() && it->first == from ? it->second : otherwise;
    }

private:
    std::vector<std::pair<const K*, V*>> pairs_;
};

}  // namespace

namespace detail {

struct CopyMapper final : RefMapper {
    PointerMap<Object, Object> objects;
    PointerMap<Component, Component> components;
    Object* map(Object* o) const override { return objects.find(o, o); }
    Component* map(Component* c) const override { return components.find(c, c); }
    void clear() {
        objects.clear();
        components.clear();
    }
    void seal() {
        objects.seal();
        components.seal();
        low = std::min(address(objects.least()),
                       components.empty() ? UINTPTR_MAX : address(components.least()));
        high = std::max(address(objects.greatest()),
                        components.empty() ? 0 : address(components.greatest()));
    }
};

}  // namespace detail

namespace {

// Nulls references to the objects being destroyed and to their components (sorted lists, the
// first not empty). A component is known by its address alone, so that a reference that misses
// reads nothing of what it points at.
struct NullMapper final : RefMapper {
    const std::vector<const Object*>& objects;
    const std::vector<const Component*>& components;
    NullMapper(const std::vector<const Object*>& o, const std::vector<const Component*>& c)
        : objects(o), components(c) {
        low = address(objects.front());
        high = address(objects.back());
        if (!components.empty()) {
            low = std::min(low, address(components.front()));
            high = std::max(high, address(components.back()));
        }
        clear_bits();
        for (const Object* o : objects) add_bit(o);
        for (const Component* c : components) add_bit(c);
    }
    template <class T>
    static bool among(const std::vector<const T*>& list, const T* p) {
        return std::binary_search(list.begin(), list.end(), p, std::less<const T*>());
    }
    Object* map(Object* o) const override { return among(objects, o) ? nullptr : o; }
    Component* map(Component* c) const override { return among(components, c) ? nullptr : c; }
};

void remap_references(Component& c, const RefMapper& map) {
    if (auto remap = c.info().remap) remap(c, map);
}

}  // namespace

// Builds the copy outside the hierarchy, so nothing in it comes to life before its references
// point into the copy.
std::unique_ptr<Object> Scene::copy_tree(const Object& src, detail::CopyMapper& map) {
    auto o = std::make_unique<Object>(*this, src.name);
    o->tag = src.tag;
    o->origin_ = src.origin_ >= 0 ? src.origin_ : src.serial_;
    o->active_ = src.active_;
    o->local_position = src.local_position;
    o->local_rotation = src.local_rotation;
    o->local_scale = src.local_scale;
    map.objects.add(&src, o.get());
    // Each list made at its size at once: copies are made many times a match.
    o->components_.reserve(src.components_.size());
    o->types_.reserve(src.types_.size());
    o->children_.reserve(src.children_.size());
    for (auto& c : src.components_) {
        auto copy = c->clone();
        copy->attach_fresh(*o);
        map.components.add(c.get(), copy.get());
        o->keep(std::move(copy));
    }
    for (auto& child : src.children_) {
        auto c = copy_tree(*child, map);
        c->parent_ = o.get();
        o->children_.push_back(std::move(c));
    }
    return o;
}

Object& Scene::spawn(const Object& original, Object* parent, const glm::vec3* position,
                     const glm::quat* rotation) {
    // The scene's own map, its lists grown once: a copy's components may make copies when
    // they come to life, by which time this one is done with it.
    if (!copy_map_) copy_map_ = std::make_unique<detail::CopyMapper>();
    detail::CopyMapper& map = *copy_map_;
    map.clear();
    std::unique_ptr<Object> copy = copy_tree(original, map);
    Object& o = *copy;
    o.parent_ = parent;
    if (position) o.local_position = *position;
    if (rotation) o.local_rotation = *rotation;
    (parent ? parent->children_ : roots_).push_back(std::move(copy));
    map.seal();
    fix_copy(o, map);
    if (!loading_) {
        Object* top = &o;
        bring_to_life({&top, 1});
    }
    return o;
}

// Points the copy's references into the copy and tracks its components, parents first.
void Scene::fix_copy(Object& o, const detail::CopyMapper& map) {
    for (auto& c : o.components_) {
        remap_references(*c, map);
        track(c.get());
    }
    for (auto& ch : o.children_) fix_copy(*ch, map);
}

Object& Scene::instantiate(const Object& original) {
    glm::vec3 p = original.position();
    glm::quat r = original.rotation();
    return spawn(original, nullptr, &p, &r);
}

Object& Scene::instantiate(const Object& original, glm::vec3 position, glm::quat rotation) {
    return spawn(original, nullptr, &position, &rotation);
}

Object& Scene::instantiate(const Object& original, Object& parent) {
    return spawn(original, &parent, nullptr, nullptr);
}

void Scene::destroy(Object& o) {
    if (o.destroy_pending_) return;
    o.destroy_pending_ = true;
    for (auto& c : o.components_) c->hold(Component::held_leaving, true);
    pending_destroy_.push_back(&o);
}

void Scene::flush_pending_destroys() {
    // The lists are the scene's, kept with what they have grown to: a match destroys a few
    // objects most frames.
    std::vector<Object*>& batch = destroy_batch_;
    std::vector<Object*>& tops = destroy_tops_;
    while (!pending_destroy_.empty()) {
        batch.swap(pending_destroy_);
        pending_destroy_.clear();
        // A destroyed object takes its subtree with it; skip objects inside another doomed one.
        tops.clear();
        for (Object* o : batch) {
            bool inside = false;
            for (Object* p = o->parent_; p; p = p->parent_)
                if (p->destroy_pending_) inside = true;
            if (!inside) tops.push_back(o);
        }
        dying_.clear();
        dying_components_.clear();
        ++hierarchy_changes_;
        for (Object* top : tops) mark_dying(*top);
        std::sort(dying_.begin(), dying_.end());
        for (const Object* o : dying_)
            for (auto& c : o->components_) dying_components_.push_back(c.get());
        std::sort(dying_components_.begin(), dying_components_.end());
        {
            LifeWalk walk(*this);
            for (Object* top : tops) end_life(*top);
        }
        auto doomed = [](Component* c) { return c->object_->dying_; };
        // The lists keep the running order: what dies is cut from where the oldest of it
        // stands, which for the spawned copies that come and go is near the end.
        uint64_t oldest = next_order_;
        for (const Object* o : dying_)
            for (auto& c : o->components_)
                if (c->tracked_) oldest = std::min(oldest, c->order_);
        {
            auto from = std::lower_bound(components_.begin(), components_.end(), oldest,
                                         [](Component* c, uint64_t k) { return c->order_ < k; });
            components_.erase(std::remove_if(from, components_.end(), doomed), components_.end());
        }
        for (OfClass& l : of_class_) {
            auto from = std::lower_bound(l.components.begin(), l.components.end(), oldest,
                                         [](Component* c, uint64_t k) { return c->order_ < k; });
            l.components.erase(std::remove_if(from, l.components.end(), doomed),
                               l.components.end());
        }
        {
            auto from = std::lower_bound(
                referrers_.begin(), referrers_.end(), oldest,
                [](const Referrer& r, uint64_t k) { return r.component->order_ < k; });
            referrers_.erase(std::remove_if(from, referrers_.end(),
                                            [&](const Referrer& r) { return doomed(r.component); }),
                             referrers_.end());
        }
        for (auto* list : {&updaters_, &fixed_updaters_}) {
            auto from = std::lower_bound(list->begin(), list->end(), oldest,
                                         [](const Runner& r, uint64_t k) { return r.order < k; });
            list->erase(std::remove_if(from, list->end(),
                                       [&](const Runner& r) { return doomed(r.component); }),
                        list->end());
        }
        ++runner_changes_;
        std::erase_if(text_sleepers_, doomed);
        if (std::erase_if(unstarted_, doomed))
            std::make_heap(unstarted_.begin(), unstarted_.end(), later);
        // Nobody keeps a reference to a destroyed object: such references read as none.
        NullMapper none(dying_, dying_components_);
        for (const Referrer& r : referrers_) r.remap(*r.component, none);
        for (Object* top : tops) {
            auto& list = top->parent_ ? top->parent_->children_ : roots_;
            std::erase_if(list, [&](auto& p) { return p.get() == top; });
        }
        dying_.clear();
        dying_components_.clear();
    }
}

void Scene::mark_dying(Object& o) {
    o.dying_ = true;
    dying_.push_back(&o);
    for (auto& ch : o.children_) mark_dying(*ch);
}

// As an object's components end: disabled, then destroyed, parents first.
void Scene::end_life(Object& o) {
    for (auto& c : o.components_) {
        if (c->live_) {
            c->live_ = false;
            c->on_disable();
        }
        if (c->awoken_) c->on_destroy();
    }
    for (auto& ch : o.children_) end_life(*ch);
}

void Scene::track(Component* c) {
    c->tracked_ = true;
    c->order_ = next_order_++;
    components_.push_back(c);
    for (OfClass& l : of_class_)
        if (l.type == c->type_id_) l.components.push_back(c);
    if (auto remap = c->info().remap) referrers_.push_back({c, remap});
}

bool Scene::later(const Component* a, const Component* b) { return a->order_ > b->order_; }

void Scene::await_start(Component* c) {
    starts_pending_ = true;
    unstarted_.push_back(c);
    std::push_heap(unstarted_.begin(), unstarted_.end(), later);
}

void Scene::sleep_until_text_changes(Component& c) {
    if (!c.awaits_text_) text_sleepers_.push_back(&c);
    c.awaits_text_ = true;
    set_asleep(c, true);
}

void Scene::wake_text_sleepers(const Object* on) {
    // Through a second list, so that both keep what they have grown to. The sleepers are few
    // (a label or two on a screen's texts): the list is read whole.
    waking_.swap(text_sleepers_);
    for (Component* c : waking_) {
        if (on && &c->object() != on) {
            text_sleepers_.push_back(c);
            continue;
        }
        c->awaits_text_ = false;
        set_asleep(*c, false);
    }
    waking_.clear();
}

// Puts c in a running list or takes it out, where its order places it.
void Scene::place_runner(std::vector<Runner>& list, Component& c, bool there) {
    // A copy comes to life after all that runs already: its place is most often the end.
    auto at = list.empty() || list.back().order < c.order_
                  ? list.end()
                  : std::lower_bound(list.begin(), list.end(), c.order_,
                                     [](const Runner& r, uint64_t k) { return r.order < k; });
    if (there == (at != list.end() && at->component == &c)) return;
    if (there)
        list.insert(at, {c.order_, &c});
    else
        list.erase(at);
    ++runner_changes_;
}

void Scene::set_live(Component& c, bool live) {
    c.live_ = live;
    if (c.has_update()) place_runner(updaters_, c, live && !c.held(Component::held_asleep));
    if (c.has_fixed_update()) place_runner(fixed_updaters_, c, live);
}

void Scene::set_asleep(Component& c, bool asleep) {
    if (c.held(Component::held_asleep) == asleep) return;
    c.hold(Component::held_asleep, asleep);
    // A sleeper leaves the frame list, which the frame pass then need not step over: most sleep
    // long, and the list keeps its order for when they wake.
    if (c.live_ && c.has_update()) place_runner(updaters_, c, !asleep);
}

// As one walk of every component with the step, in running order, that calls those live when
// it reaches them: the list of the live ones is read at the place the walk has got to, since a
// step may bring others to life or end them. Components added during the pass wait for the
// next one. While the list stands the walk reads it through a pointer; each change to it
// counts in runner_changes_, and after one the place and the end are found again.
template <class Fn>
void Scene::each_live(const std::vector<Runner>& list, Fn fn) {
    const uint64_t added = next_order_;  // every order on the list now is below it
    const Runner* at = list.data();
    const Runner* end = at + list.size();
    uint64_t seen = runner_changes_;
    while (at != end) {
        Component* c = (at++)->component;
        // Most are held by nothing: one test of the byte, and the call. One left out calls
        // nothing, so the list stands. A sleeper is on no frame list, and keeps its fixed steps.
        if (const uint8_t held = c->held_) {
            if (held & Component::held_leaving) continue;
            if (!(held & Component::held_unstarted) || start_in_pass(*c)) fn(*c);
        } else {
            fn(*c);
        }
        if (seen != runner_changes_) {
            // Found again past c, which keeps its order and is not destroyed within a pass.
            seen = runner_changes_;
            auto by_order = [](const Runner& r, uint64_t k) { return r.order < k; };
            at = std::lower_bound(list.data(), list.data() + list.size(), c->order_ + 1, by_order);
            end = std::lower_bound(at, list.data() + list.size(), added, by_order);
        }
    }
}

// Apart from the walk, which seldom needs it. Whether c is still live after its start.
bool Scene::start_in_pass(Component& c) {
    c.hold(Component::held_unstarted, false);
    c.start();
    return c.live_;
}

// Starts, in running order, what came to life unstarted. As one walk of the running order
// would: a component that comes to life during the pass starts in it only if it runs later
// than the one starting it; one that runs earlier waits for the next pass.
void Scene::run_starts() {
    if (!starts_pending_) return;
    starts_pending_ = false;
    std::vector<Component*> next_pass;
    uint64_t reached = 0;
    bool first = true;
    while (!unstarted_.empty()) {
        std::pop_heap(unstarted_.begin(), unstarted_.end(), later);
        Component* c = unstarted_.back();
        unstarted_.pop_back();
        if (!first && c->order_ < reached) {
            next_pass.push_back(c);
            continue;
        }
        first = false;
        reached = c->order_;
        if (c->live_ && !c->started()) {
            c->hold(Component::held_unstarted, false);
            c->start();
        }
    }
    for (Component* c : next_pass)
        if (c->live_ && !c->started()) await_start(c);
}

void Scene::run_fixed_step() {
    each_live(fixed_updaters_, [](Component& c) { c.fixed_update(); });
}

void Scene::run_updates() {
    each_live(updaters_, [](Component& c) { c.update(); });
}

RaycastHit Scene::raycast(const Ray& ray, float max_distance) const {
    RaycastHit best;
    float best_t = max_distance;
    for (Component* c : components_) {
        auto* box = dynamic_cast<BoxCollider*>(c);
        if (!box || !c->live_) continue;
        // Slab test in the collider's own space, which handles rotation and scale.
        glm::mat4 inv = glm::inverse(c->object().world_matrix());
        glm::vec3 o = glm::vec3(inv * glm::vec4(ray.origin, 1.0f)) - box->center;
        glm::vec3 d = glm::vec3(inv * glm::vec4(ray.direction, 0.0f));
        glm::vec3 half = box->size * 0.5f;
        float t0 = 0, t1 = 1e30f;
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            if (std::abs(d[k]) < 1e-12f) {
                if (o[k] < -half[k] || o[k] > half[k]) miss = true;
                continue;
            }
            float a = (-half[k] - o[k]) / d[k], b = (half[k] - o[k]) / d[k];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) miss = true;
        }
        if (miss) continue;
        // Distances are in world units: the local parameter maps back through the scale.
        glm::vec3 hit_local = o + d * t0 + box->center;
        float world_t = glm::length(
            glm::vec3(c->object().world_matrix() * glm::vec4(hit_local, 1.0f)) - ray.origin);
        if (world_t <= best_t) {
            best_t = world_t;
            best.object = &c->object();
            best.distance = world_t;
        }
    }
    return best;
}

}  // namespace sky
