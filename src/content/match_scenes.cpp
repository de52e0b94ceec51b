// The match scenes: levels 1-30 from their files, read when the level loads, and the QA board,
// built in code.
#include "content/match_scene.h"
#include "platform/core/registry.h"

namespace sky {

void register_match_scenes(SceneRegistry& r) {
    for (int n = 1; n <= 30; ++n) {
        std::string name = std::string("level_") + (n < 10 ? "0" : "") + std::to_string(n);
        r.add(n, name, [name](Scene& s) {
            LevelData level;
            std::string error;
            if (!read_level(std::string(SKYLOOP_ASSETS) + "/levels/" + name + ".json", level,
                            error))
                return error;
            return build_match_scene(s, level);
        });
    }
    r.add(SceneRegistry::no_index, "qa", [](Scene& s) { return build_match_scene(s, qa_level()); });
}

}  // namespace sky
