#pragma once
// The language the player chose, as the labels read it every frame (profile_value: the store is
// asked again only after it changed).
#include <string>

#include "platform/services/profile_keys.h"
#include "platform/services/profile_value.h"

namespace sky {

enum class language { unknown, english, russian };  // unknown: absent, or no code we know

class language_reader {
public:
    language operator()(const ProfileStore& prefs) {
        const std::string& code = code_(prefs);
        return code == language_code::russian   ? language::russian
               : code == language_code::english ? language::english
                                                : language::unknown;
    }

private:
    profile_value<std::string> code_{profile_key::language};
};

}  // namespace sky
