#pragma once
// Game speed, a setting of our own: while an opponent holds the turn, each frame the player sees
// runs one or two more frames of the same length before it is drawn. The rules, game time and
// the match clock see only frames of that length, so the same seed plays the same match at
// every speed; the player merely sees fewer of its frames.
#include "platform/core/runtime.h"
#include "platform/services/services.h"

namespace sky {

inline constexpr int slowest_speed = 1, fastest_speed = 3;

// The stored speed, 1 when missing or out of range.
int game_speed(const ProfileStore& prefs);
// Whether the scene is a match in which an opponent holds the turn.
bool opponent_holds_turn(const Scene* scene);
// One shown frame of `dt` seconds: the frame, then the extra ones the speed asks for.
void run_shown_frame(Runtime& rt, double dt);

}  // namespace sky
