#pragma once
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/services/profile_keys.h"
#include "platform/services/services.h"
#include "platform/ui/widgets.h"
#include "scene_utils/language.h"

namespace sky {

// A settings switch of our own that steps through a few values in turn (the game speed, the
// effects' volume, the camera), kept in the profile under a key the menu's save routine never
// writes. An absent or unknown stored value reads as the first.
class cycle_setting final : public Behaviour<cycle_setting> {
public:
    Text* label = nullptr;           // e.g. "RIVALS' TURNS: ×2"
    Object* button_audio = nullptr;  // template: a copy plays the button sound
    std::string key;                 // the profile key
    std::vector<int> values;         // in the order a press steps through them
    std::string eng, rus;            // the label before the value
    std::string unit;                // after it
    // The values' names in their order, for a switch ("STILL"); none: the number and the unit.
    std::vector<std::string> names_eng, names_rus;

    void update() override {
        if (!label) return;
        const bool rus_now = language_(*services().prefs) == language::russian;
        const std::vector<std::string>& names = rus_now ? names_rus : names_eng;
        const size_t i = index();
        label->set_text((rus_now ? rus : eng) +
                        (i < names.size() ? names[i] : std::to_string(value()) + unit));
    }
    void next_value() {
        if (values.empty()) return;
        if (button_audio) scene().instantiate(*button_audio);
        services().prefs->set_int(key, values[(index() + 1) % values.size()]);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(cycle_setting, label),
        SKY_FIELD(cycle_setting, button_audio),
        SKY_FIELD(cycle_setting, key),
        SKY_FIELD(cycle_setting, values),
        SKY_FIELD(cycle_setting, eng),
        SKY_FIELD(cycle_setting, rus),
        SKY_FIELD(cycle_setting, unit),
        SKY_FIELD(cycle_setting, names_eng),
        SKY_FIELD(cycle_setting, names_rus));
    static constexpr auto methods = reflect(
        SKY_METHOD(cycle_setting, next_value));
    // clang-format on

private:
    language_reader language_;  // the labels' language, read again only after a profile write

    // The stored value's place in `values`; 0 when absent or unknown.
    size_t index() const {
        const ProfileStore& prefs = *services().prefs;
        if (!prefs.has(key)) return 0;
        const int32_t v = prefs.get_int(key);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] == v) return i;
        return 0;
    }
    int value() const { return values.empty() ? 0 : values[index()]; }
};

}  // namespace sky
