#pragma once
// The scenes the command-line tool, the tests and the benchmarks reach: every scene of the game
// plus the engine's own test scene ("engine_test"), which the game does not ship.
#include "platform/core/registry.h"

namespace sky {

const SceneRegistry& tool_scenes();

}  // namespace sky
