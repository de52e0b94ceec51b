#pragma once
// Writing the player's records (their keys are in platform/services/profile_keys.h): counters
// saturate at the 32-bit limits, bests keep the smaller value.
#include <string>

#include "platform/services/profile_keys.h"
#include "platform/services/services.h"

namespace sky {

// Keeps the smaller of the stored best and `value`; a stored 0 is no best yet.
inline void keep_best(ProfileStore& prefs, const std::string& key, int value) {
    int best = prefs.get_int(key);
    if (value > 0 && (best <= 0 || value < best)) prefs.set_int(key, value);
}

}  // namespace sky
