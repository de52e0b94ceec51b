#pragma once
// The game's sounds, made by code: short effects and two music loops, mono 16-bit.
#include <cstdint>
#include <string_view>
#include <vector>

namespace sky {

// How loud a clip is made: the root mean square of its active part (20 ms blocks within 20 dB
// of its loudest), in dB of full scale. Music sits 6 dB under the effects so they read over it.
// Every clip's peak stays under -1.5 dBFS.
namespace clip_level_db {
constexpr double effect = -18;
constexpr double music = -24;
}  // namespace clip_level_db

// The effects: "dice", "step", "hit", "hit_2", "heal", "coins" (income), "coin_bonus", "ice",
// "buy", "button", "tile_damage", "tornado" (a loop), "capture", "upgrade", "knockout",
// "victory", "defeat", "chest", "card", "daily_claim"; then the loops "music_menu" and
// "music_level".
const std::vector<std::string_view>& clip_names();

// The samples of a clip at `rate` Hz; empty for a name clip_names() lacks. Loops end where they
// began, so they repeat without a click. The music takes tens of milliseconds to make, so the mixer
// makes each clip when a source first asks for it, and keeps it.
std::vector<int16_t> synth_clip(std::string_view name, int rate);

// The rate to make a clip at for an output at `output_rate`: the music at half of it (OpenAL
// resamples it; made in half the time, it holds half the memory), effects at the full rate.
int clip_rate(std::string_view name, int output_rate);

// The clip a scene's clip name means: the name itself, else the first known name it contains
// (so "sound_dice" plays "dice"); music names play "music_menu" when they mention the menu and
// "music_level" otherwise. Empty when nothing fits.
std::string_view resolve_clip(std::string_view name);

}  // namespace sky
