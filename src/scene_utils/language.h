#pragma once
// The language the player chose, as the labels read it every frame: the store is asked again,
// and its code looked up, only after it changed (its revision moved).
#include <cstdint>
#include <string>

#include "platform/services/profile_keys.h"
#include "platform/services/services.h"

namespace sky {

enum class language { unknown, english, russian };  // unknown: absent, or no code we know

class language_reader {
public:
    language operator()(const ProfileStore& prefs) {
        if (!read_ || prefs.revision() != revision_) {
            const std::string code = prefs.get_string(profile_key::language);
            chosen_ = code == language_code::russian   ? language::russian
                      : code == language_code::english ? language::english
                                                       : language::unknown;
            revision_ = prefs.revision();
            read_ = true;
        }
        return chosen_;
    }

private:
    bool read_ = false;
    uint64_t revision_ = 0;
    language chosen_ = language::unknown;
};

}  // namespace sky
