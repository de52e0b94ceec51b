#pragma once
// The game's sounds, made by code: short effects and two music loops, mono 16-bit.
#include <cstdint>
#include <string_view>
#include <vector>

namespace sky {

// "dice", "step", "hit", "heal", "coins", "ice", "buy", "button", "music_menu", "music_level".
const std::vector<std::string_view>& clip_names();

// The samples of a clip at `rate` Hz; empty for a name clip_names() lacks. Music loops end
// where they began, so they loop without a click.
std::vector<int16_t> synth_clip(std::string_view name, int rate);

// The clip a scene's clip name means: the name itself, else the first known name it contains
// (so "sound_dice" plays "dice"); music names play "music_menu" when they mention the menu and
// "music_level" otherwise. Empty when nothing fits.
std::string_view resolve_clip(std::string_view name);

}  // namespace sky
