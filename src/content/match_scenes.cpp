// The match scenes: the QA board, built in code, and the levels from their files.
#include "content/match_scene.h"
#include "platform/core/registry.h"

namespace sky {

void register_match_scenes(SceneRegistry& r) {
    r.add(SceneRegistry::no_index, "qa", [](Scene& s) { return build_match_scene(s, qa_level()); });
}

}  // namespace sky
