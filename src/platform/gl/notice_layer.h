#pragma once
// A short notice along the bottom of the screen, over the game and the advert's card, that
// takes no presses: today, that the profile is not being saved (a save failed and is retried,
// or saving is off because the saves could not be read). No GL here.
#include <optional>
#include <string>
#include <string_view>

#include "platform/gl/ui_layout.h"
#include "platform/services/services.h"

namespace sky {

struct Notice {
    ScreenRect panel, text;
    std::string message;
    float text_px = 0;  // text height in pixels
};

// What the player is told for a saving state, in Russian or English; "" while saving works.
std::string_view saving_notice(ProfileSaving saving, bool russian);

// The notice for the profile's saving state, laid out on the screen in the profile's language
// (Russian when the menu stored Russian); none while saving works.
std::optional<Notice> notice_layer(const ProfileStore& prefs, glm::vec2 screen);

}  // namespace sky
