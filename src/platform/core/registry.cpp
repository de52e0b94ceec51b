/*
 * A linear list of scenes in which the first match wins; a later add() may move the entries and
 * leave found pointers dangling.
 */
#include "platform/core/registry.h"

namespace sky {

void SceneRegistry::add(int build_index, std::string name, SceneBuilder build) {
    entries_.push_back({build_index, std::move(name), std::move(build)});
}

const SceneRegistry::Entry* SceneRegistry::find(int build_index) const {
    // Without this, no_index would match the first scene registered by name only.
    if (build_index == no_index) return nullptr;
    for (auto& e : entries_)
        if (e.build_index == build_index) return &e;
    return nullptr;
}

const SceneRegistry::Entry* SceneRegistry::find(std::string_view name) const {
    for (auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace sky
