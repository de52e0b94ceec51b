#include "platform/core/registry.h"

namespace sky {

void register_menu_scene(SceneRegistry&) {}

}  // namespace sky
