// The runtime: the frame loop, deferred scene loads, the match save and the services every
// scene reaches.
#include "platform/core/runtime.h"

#include <utility>

#include "platform/core/snapshot.h"

namespace sky {

Runtime::Runtime(Services services, const SceneRegistry& registry)
    : services_(fallbacks_.fill(services)), registry_(&registry) {}

Runtime::~Runtime() {
    // The scene goes first, while the services it uses still exist, and the flush then catches
    // what its components wrote to the profile as they ended.
    scene_.reset();
    services_.prefs->flush();
}

bool Runtime::build(const SceneRegistry::Entry& entry) {
    // The old scene ends before the new one is built, so a refused build cannot go back to it.
    if (scene_) scene_->unload();
    scene_.reset();
    auto next = std::make_unique<Scene>(*this, entry.name, entry.build_index);
    if (std::string why; !entry.build(*next, why)) {
        services_.log->error("scene \"" + entry.name + "\" refused: " + why);
        next.reset();
        // The menu is built in its place, yet the result stays false. If the menu itself is
        // refused, the comparison stops endless recursion and no scene is left.
        const SceneRegistry::Entry* menu = registry_->find(0);
        if (menu && menu != &entry) build(*menu);
        return false;
    }
    // The scene becomes current before finish_loading(), so components that awake in it already
    // find it through scene().
    scene_ = std::move(next);
    ++scene_loads_;
    scene_->finish_loading();
    return true;
}

bool Runtime::load(int build_index) {
    const SceneRegistry::Entry* e = registry_->find(build_index);
    if (!e) {
        services_.log->error("no scene with build index " + std::to_string(build_index));
        return false;
    }
    return build(*e);
}

bool Runtime::load(std::string_view name) {
    const SceneRegistry::Entry* e = registry_->find(name);
    if (!e) {
        services_.log->error("no scene named \"" + std::string(name) + "\"");
        return false;
    }
    return build(*e);
}

// Unlike build(), this does not call finish_loading(): no component is awoken here.
void Runtime::adopt(std::unique_ptr<Scene> next) {
    if (scene_) scene_->unload();
    scene_ = std::move(next);
    ++scene_loads_;
}

bool Runtime::save_match() {
    if (!scene_ || !scene_->keeps_save || !services_.save) return false;
    return services_.save->write(take_snapshot(*this));
}

bool Runtime::resume(std::string_view bytes) {
    std::string why;
    if (restore_snapshot(*this, bytes, why)) return true;
    services_.log->warning("match save refused: " + why);
    return false;
}

void Runtime::poll_services() {
    services_.network_time->poll();
    services_.analytics->poll();
    services_.adverts->poll();
    services_.notifications->poll();
}

// Rounds to the nearest microsecond, halves away from zero: 1/60 s gives 16667, where plain
// truncation would give 16666.
void Runtime::frame(double dt) { frame_us(int64_t(dt * 1e6 + (dt >= 0 ? 0.5 : -0.5))); }

void Runtime::frame_us(int64_t dt_us) {
    poll_services();
    int steps = time_.begin_frame(dt_us);
    if (scene_) {
        // 1. start() of components not yet started; 2. fixed steps; 3. frame steps.
        scene_->run_starts();
        for (int i = 0; i < steps; ++i) {
            time_.set_in_fixed_step(true);
            scene_->run_fixed_step();
            time_.set_in_fixed_step(false);
            input_.end_fixed_step();
        }
        scene_->run_updates();
        // 4. deferred destroys.
        scene_->flush_destroys();
    } else {
        for (int i = 0; i < steps; ++i) input_.end_fixed_step();
    }
    input_.end_frame();
    // 5. the match save asked for in this frame, unless the scene is leaving.
    if (std::exchange(save_requested_, false) && pending_load_.index() == 0 && !pending_resume_)
        save_match();
    // 6. a pending scene load or resume.
    if (pending_load_.index() != 0) {
        // Emptied before loading, so a load requested while the new scene comes to life is kept
        // for the end of the next frame.
        auto pending = std::move(pending_load_);
        pending_load_ = std::monostate{};
        if (auto i = std::get_if<int>(&pending)) load(*i);
        if (auto n = std::get_if<std::string>(&pending)) load(*n);
    }
    // Runs after any load, so a restored match replaces the scene just loaded.
    if (pending_resume_) resume(*std::exchange(pending_resume_, std::nullopt));
    // 7. durable save of whatever changed in the profile.
    services_.prefs->flush();
}

}  // namespace sky
