// The match scenes: levels 1-30 and the tutorial from their files, read when they load, and the
// QA board, built in code.
#include "content/match_scene.h"
#include "platform/core/registry.h"

namespace sky {

namespace {

SceneBuilder from_file(const std::string& name) {
    return [name](Scene& s, std::string& why) {
        LevelData level;
        return read_level(std::string(SKYLOOP_ASSETS) + "/levels/" + name + ".json", level, why) &&
               build_match_scene(s, level, why);
    };
}

}  // namespace

void register_match_scenes(SceneRegistry& r) {
    for (int n = 1; n <= level_count; ++n) {
        std::string name = std::string("level_") + (n < 10 ? "0" : "") + std::to_string(n);
        r.add(n, name, from_file(name));
    }
    // Reached by name from the menu; its build index is what its restart loads.
    r.add(lessons_build_index, "lessons", from_file("lessons"));
    r.add(SceneRegistry::no_index, "qa",
          [](Scene& s, std::string& why) { return build_match_scene(s, qa_level(), why); });
}

}  // namespace sky
