// The notice shown while the profile is not being saved, and where it sits on the screen.
#include "platform/gl/notice_layer.h"

#include <algorithm>

#include "platform/services/profile_keys.h"

namespace sky {

std::string_view saving_notice(ProfileSaving saving, bool russian) {
    switch (saving) {
        case ProfileSaving::working:
            return "";
        case ProfileSaving::failing:
            return russian ? "Не удалось сохранить прогресс. Пробуем ещё раз…"
                           : "Your progress could not be saved. Trying again…";
        case ProfileSaving::off:
            return russian ? "Не удалось прочитать сохранение. Эта игра не сохранится."
                           : "Your saved progress could not be read. This game will not be saved.";
    }
    return "";
}

std::optional<Notice> notice_layer(const ProfileStore& prefs, glm::vec2 screen) {
    const bool russian = prefs.get_string(profile_key::language) == language_code::russian;
    std::string_view message = saving_notice(prefs.saving(), russian);
    if (message.empty()) return std::nullopt;
    // As wide as the portrait reference, and low enough to leave the menu's last row of
    // buttons clear.
    const float s = ui_scale(screen), half = std::min(screen.x * 0.5f, 540 * s);
    Notice n;
    n.panel = {{screen.x * 0.5f - half, screen.y - 100 * s}, {screen.x * 0.5f + half, screen.y}};
    n.text = {n.panel.min + glm::vec2(40, 6) * s, n.panel.max - glm::vec2(40, 6) * s};
    n.message = std::string(message);
    n.text_px = 36 * s;
    return n;
}

}  // namespace sky
