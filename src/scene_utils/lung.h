#pragma once
#include <string>

#include "platform/services/profile_keys.h"
#include "platform/services/services.h"
#include "platform/ui/widgets.h"

namespace sky {

// A label that follows the chosen language, re-read every frame.
class lung final : public Behaviour<lung> {
public:
    std::string rus;  // the Russian text
    std::string eng;  // the English text

    void update() override {
        std::string language = services().prefs->get_string(profile_key::language);
        const std::string* chosen = language == language_code::russian   ? &rus
                                    : language == language_code::english ? &eng
                                                                         : nullptr;
        if (!chosen) return;  // unknown or no language: the scene's own text stays
        if (auto* t = object().get<Text>())
            t->text = *chosen;
        else if (auto* t3 = object().get<Text3D>())
            t3->text = *chosen;
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(lung, rus),
        SKY_FIELD(lung, eng));
    // clang-format on
};

// A UI text that follows the chosen language; English until the language is known.
inline Text& add_label(Object& o, std::string eng, std::string rus, float font_size) {
    auto& t = o.add<Text>();
    t.text = eng;
    t.font_size = font_size;
    auto& l = o.add<lung>();
    l.eng = std::move(eng);
    l.rus = std::move(rus);
    return t;
}

}  // namespace sky
