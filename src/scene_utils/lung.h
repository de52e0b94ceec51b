#pragma once
#include <string>

#include "platform/ui/widgets.h"
#include "scene_utils/language.h"

namespace sky {

// A label that follows the chosen language, applied every frame.
class lung final : public Behaviour<lung> {
public:
    std::string rus;  // the Russian text
    std::string eng;  // the English text

    void update() override {
        const language chosen_language = language_(*services().prefs);
        const std::string* chosen = chosen_language == language::russian   ? &rus
                                    : chosen_language == language::english ? &eng
                                                                           : nullptr;
        if (!chosen) return;  // unknown or no language: the scene's own text stays
        // Written only where it differs: comparing costs less than copying.
        if (auto* t = object().get<Text>())
            t->set_text(*chosen);
        else if (auto* t3 = object().get<Text3D>(); t3 && t3->text != *chosen)
            t3->text = *chosen;
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(lung, rus),
        SKY_FIELD(lung, eng));
    // clang-format on

private:
    language_reader language_;
};

// A UI text that follows the chosen language; English until the language is known.
inline Text& add_label(Object& o, std::string eng, std::string rus, float font_size) {
    auto& t = o.add<Text>();
    t.set_text(eng);
    t.font_size = font_size;
    auto& l = o.add<lung>();
    l.eng = std::move(eng);
    l.rus = std::move(rus);
    return t;
}

}  // namespace sky
