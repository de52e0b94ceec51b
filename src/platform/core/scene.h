#pragma once
// A scene: its objects, the templates it copies from, and the frame's deferred work.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/services/services.h"

namespace sky {

class Runtime;
class Time;
class Input;
class Random;
struct Services;
namespace detail {
struct CopyMapper;
}

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

struct RaycastHit {
    Object* object = nullptr;
    float distance = 0;
    const std::string& tag() const;
    explicit operator bool() const { return object != nullptr; }
};

class Scene final : ProfileWatcher {
public:
    Scene(Runtime& runtime, std::string name, int build_index);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }  // -1 for scenes loaded by name only

    // Building.
    Object& create(std::string name, Object* parent = nullptr);
    // A template lives outside the scene's hierarchy: never active, never found, only copied.
    Object& create_template(std::string name);

    // Queries.
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    Object* find_with_tag(std::string_view tag) const;  // first active object, depth-first
    Object* find_path(std::string_view path) const;     // "/Root/Child name/..."
    void for_each_object(const std::function<void(Object&)>& fn) const;  // depth-first
    // Every component of the hierarchy that is a T (a final Behaviour), in running order.
    template <class T, class Fn>
    void each_component(Fn fn) const {
        for (Component* c : components_of(&detail::type_tag<T>)) fn(static_cast<T&>(*c));
    }

    // Spawning. Copies keep the template's activation flag; references inside the copied
    // subtree are redirected into the copy.
    Object& instantiate(const Object& original);
    Object& instantiate(const Object& original, Object& parent);
    Object& instantiate(const Object& original, glm::vec3 position, glm::quat rotation);
    void destroy(Object& o);  // at the end of the frame

    // Counts the times an object was destroyed or moved to another parent: what was found down
    // the hierarchy since the count last changed is still where it was found.
    uint64_t hierarchy_changes() const { return hierarchy_changes_; }
    // Counts the objects made and the times one was switched on: an object seen switched off
    // stays off while the count and hierarchy_changes() stand.
    uint64_t switches_on() const { return switches_on_; }
    // Counts the objects switched on or off and the moves to another parent: an object seen
    // active or not in the hierarchy is so still while the count stands and nothing was made.
    uint64_t activity_changes() const { return activity_changes_; }
    // Counts the changes of an Animator's flags (Animator::set_bool): a flag seen holds its
    // value while the count and text_changes() (which counts the reflected writes) stand.
    uint64_t animator_changes() const { return animator_changes_; }
    void note_animator_change() { ++animator_changes_; }
    // Counts the changes to the texts of its watched Text components (Text::watch), the Texts
    // come to life and every write through reflection (which may be one): a watched Text seen
    // holding a text holds it still while the count stands, and a Text seen at an address is
    // the same one.
    uint64_t text_changes() const { return text_changes_; }
    // A change counted above, on `where`'s components: it wakes the sleepers there alone.
    void note_text_change(const Object& where) {
        ++text_changes_;
        if (!text_sleepers_.empty()) wake_text_sleepers(&where);
    }
    // Sleeps c (Component::sleep) until a change counted above is noted on its own object, or
    // the profile changes.
    void sleep_until_text_changes(Component& c);

    // Physics: the nearest box collider on an active object hit within max_distance.
    RaycastHit raycast(const Ray& ray, float max_distance) const;

    // What the components reach through their scene.
    Runtime& runtime() const { return *runtime_; }
    const Services& services() const { return *services_; }  // every one present
    Time& time() const { return *time_; }
    Input& input() const;
    Random& random() const { return *random_; }
    void load_scene(int build_index);
    void load_scene(std::string_view name);

    // The loop's side.
    void finish_loading();  // brings every object built so far to life
    void run_starts();
    void run_fixed_step();
    void run_updates();
    // In line: most frames destroy nothing, and the empty check then is the whole pass.
    void flush_destroys() {
        if (!pending_destroy_.empty()) flush_pending_destroys();
    }
    void unload();

    // Set by a match scene that keeps a save of itself (see Runtime::save_match).
    bool keeps_save = false;

private:
    friend class Object;
    friend class Component;
    friend class SnapshotAccess;
    struct Runner {
        uint64_t order;
        Component* component;
    };
    // Those of components_ of one class, kept from the first time a class is asked for.
    const std::vector<Component*>& components_of(const void* type) const;
    void register_components(Object& o);
    void bring_to_life(std::span<Object* const> tops);
    void track(Component* c);
    void await_start(Component* c);
    static bool later(const Component* a, const Component* b);
    static void collect_unawoken(const Object& o, std::vector<Component*>& out);
    void fix_copy(Object& o, const detail::CopyMapper& map);
    [[gnu::noinline]] void flush_pending_destroys();  // flush_destroys' work
    void mark_dying(Object& o);
    void end_life(Object& o);
    template <class Fn>
    void each_live(const std::vector<Runner>& list, Fn fn);
    [[gnu::noinline]] static bool start_in_pass(Component& c);
    void set_live(Component& c, bool live);
    void set_asleep(Component& c, bool asleep);
    void wake_text_sleepers(const Object* on);  // all of them with none
    void profile_changed() override { wake_text_sleepers(nullptr); }
    void place_runner(std::vector<Runner>& list, Component& c, bool there);
    std::unique_ptr<Object> copy_tree(const Object& src, detail::CopyMapper& map);
    Object& spawn(const Object& original, Object* parent, const glm::vec3* position,
                  const glm::quat* rotation);

    Runtime* runtime_;
    // The runtime's, which stay for its whole life: asked for many times a frame.
    const Services* services_;
    Time* time_;
    Random* random_;
    std::string name_;
    int build_index_;
    bool loading_ = true;
    bool starts_pending_ = false;  // a component came to life since the last start pass
    std::vector<std::unique_ptr<Object>> roots_;
    std::unique_ptr<Object> templates_;
    std::vector<Component*> components_;  // every component of the hierarchy, in creation order
    // The classes each_component was asked for, each with its own of components_, in order.
    struct OfClass {
        const void* type;
        std::vector<Component*> components;
    };
    mutable std::deque<OfClass> of_class_;  // a deque: asking for one keeps the others in place
    // Those with a frame step that are live and awake now, and those with a fixed step that are
    // live, in running order (each beside its order_, so that finding a place reads one list).
    std::vector<Runner> updaters_;
    std::vector<Runner> fixed_updaters_;
    uint64_t runner_changes_ = 0;  // counts changes to those two lists
    // Those whose fields hold references, in running order, each beside its class's remap.
    struct Referrer {
        Component* component;
        void (*remap)(Component&, const RefMapper&);
    };
    std::vector<Referrer> referrers_;
    std::vector<Component*> text_sleepers_;  // asleep until a text or the profile changes
    std::vector<Component*> waking_;
    std::vector<Component*> fresh_;  // bring_to_life's own
    // A heap (least order_ on top) of those that came to life unstarted since the start pass;
    // each may be there more than once, or have started since.
    std::vector<Component*> unstarted_;
    uint64_t next_order_ = 0;
    std::vector<const Object*> dying_;  // sorted: the objects of the destroys being flushed
    std::vector<const Component*> dying_components_;  // sorted: their components
    std::vector<Object*> pending_destroy_;
    std::vector<Object*> destroy_batch_, destroy_tops_;  // flush_destroys' own
    std::unique_ptr<detail::CopyMapper> copy_map_;  // what spawn maps from the original to its copy
    int64_t next_serial_ = 0;
    uint64_t hierarchy_changes_ = 0;
    uint64_t switches_on_ = 0;
    uint64_t text_changes_ = 0;
    uint64_t animator_changes_ = 0;
    // Walks under way that bring components to life or end them: outside them, every awoken
    // component is live exactly when its object is active in the hierarchy.
    int life_walks_ = 0;
    struct LifeWalk {
        Scene& scene;
        explicit LifeWalk(Scene& s) : scene(s) { ++scene.life_walks_; }
        ~LifeWalk() { --scene.life_walks_; }
        LifeWalk(const LifeWalk&) = delete;
        LifeWalk& operator=(const LifeWalk&) = delete;
    };
    uint64_t activity_changes_ = 0;  // objects switched on or off, or moved to another parent
    uint64_t world_stamps_ = 0;      // world transforms worked out so far (Object::World::stamp)
};

// A component's engine services, in line: components ask for them many times a frame.
inline Scene& Component::scene() const { return object_->scene(); }
inline float Component::frame_time() const { return object_->scene().time().frame_time(); }
inline Random& Component::random() const { return object_->scene().random(); }
inline const Services& Component::services() const { return object_->scene().services(); }

}  // namespace sky
