#pragma once
// The runtime: owns the loop's time, input and random generator, the current scene and the
// stand-ins for services it was not given, and steps frames. The same runtime serves the
// window, the web page and the headless tools.
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/headless/doubles.h"
#include "platform/services/services.h"

namespace sky {

class Runtime {
public:
    // A service left null in `services` is filled from a headless double the runtime owns.
    Runtime(Services services, const SceneRegistry& registry);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Every service present, the same ones for the runtime's whole life.
    const Services& services() const { return services_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    const SceneRegistry& registry() const { return *registry_; }
    Scene* scene() { return scene_.get(); }
    // Counts the scenes built so far: backends that keep state per component (sound voices)
    // start afresh when it changes, since a new scene may reuse the old one's addresses.
    int64_t scene_loads() const { return scene_loads_; }

    glm::vec2 screen_size{1280.0f, 720.0f};

    // Builds a scene now (tools and tests). A missing scene is logged and changes nothing; a
    // scene whose data is refused is logged and the menu is loaded in its place.
    bool load(int build_index);
    bool load(std::string_view name);
    // What components ask for: the load happens at the end of the frame.
    void request_load(int build_index) { pending_load_ = build_index; }
    void request_load(std::string name) { pending_load_ = std::move(name); }

    // One frame of `dt` seconds of unscaled time (at most 1/3 s counts).
    void frame(double dt);
    void frame_us(int64_t dt_us);

    // A pointer press at a screen point, seen by the next fixed step.
    void pointer_press(glm::vec2 point) { input_.press(point); }

    // The match save (services().save): a scene that keeps a save of itself (Scene::keeps_save)
    // asks for one at the end of the frame; the window and the page save at once when they lose
    // the player. save_match writes nothing and returns false when there is nothing to keep.
    void request_save() { save_requested_ = true; }
    bool save_match();
    // Restores a saved match at the end of this frame (or now): on a refused save one line is
    // logged and the current scene plays on.
    void request_resume(std::string bytes) { pending_resume_ = std::move(bytes); }
    bool resume(std::string_view bytes);

private:
    friend class SnapshotAccess;
    void adopt(std::unique_ptr<Scene> next);
    bool build(const SceneRegistry::Entry& entry);
    void poll_services();

    FallbackServices fallbacks_;  // before services_, which may point into it
    Services services_;
    const SceneRegistry* registry_;
    Time time_;
    Input input_;
    Random random_;
    std::unique_ptr<Scene> scene_;
    int64_t scene_loads_ = 0;
    std::variant<std::monostate, int, std::string> pending_load_;
    std::optional<std::string> pending_resume_;
    bool save_requested_ = false;
};

}  // namespace sky
