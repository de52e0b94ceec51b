#include "platform/core/registry.h"

namespace sky {

void register_match_scenes(SceneRegistry&) {}

}  // namespace sky
