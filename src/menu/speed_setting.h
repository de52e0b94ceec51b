#pragma once
#include <string>

#include "platform/core/scene.h"
#include "platform/services/profile_keys.h"
#include "platform/services/services.h"
#include "platform/ui/widgets.h"

namespace sky {

// The settings' game speed switch: x1, x2, x3 in turn, kept in the profile under a key of our
// own that the menu's save routine never writes.
class speed_setting final : public Behaviour<speed_setting> {
public:
    Text* label = nullptr;           // "OPPONENTS: x2"
    Object* button_audio = nullptr;  // template: a copy plays the button sound

    void update() override {
        if (!label) return;
        const bool rus =
            services().prefs->get_string(profile_key::language) == language_code::russian;
        label->text =
            std::string(rus ? "ХОД СОПЕРНИКОВ: ×" : "RIVALS' TURNS: ×") + std::to_string(speed());
    }
    void next_speed() {
        if (button_audio) scene().instantiate(*button_audio);
        services().prefs->set_int(profile_key::game_speed, speed() % 3 + 1);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(speed_setting, label),
        SKY_FIELD(speed_setting, button_audio));
    static constexpr auto methods = reflect(
        SKY_METHOD(speed_setting, next_speed));
    // clang-format on

private:
    int speed() const {
        const int32_t v = services().prefs->get_int(profile_key::game_speed);
        return v >= 1 && v <= 3 ? int(v) : 1;
    }
};

}  // namespace sky
