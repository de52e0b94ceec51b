#pragma once
// Builds a match scene from a board description and the templates every match shares.
#include <string>

#include "content/level_file.h"
#include "platform/core/scene.h"

namespace sky {

// Fills `s` with the board of `level`. When the board breaks the scene contract, builds nothing
// and returns false with one message in `why` naming the file, the field and the fault.
[[nodiscard]] bool build_match_scene(Scene& s, const LevelData& level, std::string& why);

// The board of the "qa" scene: 20 tiles 1 unit apart, four pawns on tile 0, even players.
LevelData qa_level();

}  // namespace sky
