#pragma once
// The player's records: profile keys of our own, outside the menu's working copy, written where a
// match ends. Counters saturate at the int range; a profile without them reads zeros.
#include <cstdint>
#include <string>

#include "platform/services/services.h"

namespace sky {

namespace record_key {
inline constexpr const char* played = "rec_played";
inline constexpr const char* won = "rec_won";
inline constexpr const char* lost = "rec_lost";
inline constexpr const char* damage = "rec_damage";  // hit points the human took off opponents
inline constexpr const char* tiles = "rec_tiles";    // tiles the human captured
// Per level n (1 to 30): the fewest steps and seconds of game time of a win; 0 = never won.
inline std::string best_steps(int level) { return "rec_best_steps_" + std::to_string(level); }
inline std::string best_time(int level) { return "rec_best_time_" + std::to_string(level); }
}  // namespace record_key

// Adds `amount` to the stored counter, stopping at the ends of the 32-bit range.
inline void add_saturating(ProfileStore& prefs, std::string_view key, int64_t amount) {
    int64_t sum = int64_t(prefs.get_int(key)) + amount;
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    prefs.set_int(key, int32_t(sum));
}

// Keeps the smaller of the stored best and `value`; a stored 0 is no best yet.
inline void keep_best(ProfileStore& prefs, const std::string& key, int value) {
    int best = prefs.get_int(key);
    if (value > 0 && (best <= 0 || value < best)) prefs.set_int(key, value);
}

}  // namespace sky
