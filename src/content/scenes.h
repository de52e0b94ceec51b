#pragma once
// Every scene of the game, by build index and name.
#include "platform/core/registry.h"

namespace sky {

const SceneRegistry& game_scenes();

}  // namespace sky
