/*
 * Defines a scene registration step that leaves the given registry unchanged.
 */
#include "platform/core/registry.h"

namespace sky {

void register_test_scenes(SceneRegistry&) {}

}  // namespace sky
