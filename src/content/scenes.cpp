// The game's scenes: the menu, the levels, the tutorial and the QA board.
#include "content/scenes.h"

namespace sky {

// Each group of scenes registers itself; see the files named after them.
void register_menu_scene(SceneRegistry& r);
void register_match_scenes(SceneRegistry& r);

const SceneRegistry& game_scenes() {
    static const SceneRegistry registry = [] {
        SceneRegistry r;
        register_menu_scene(r);
        register_match_scenes(r);
        return r;
    }();
    return registry;
}

}  // namespace sky
