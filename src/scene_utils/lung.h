#pragma once
#include <string>

#include "platform/ui/widgets.h"
#include "scene_utils/language.h"

namespace sky {

// A label that follows the chosen language. Applied every frame in effect: it sleeps while its
// Text holds the chosen text and nothing could have changed that.
class lung final : public Behaviour<lung> {
public:
    std::string rus;  // the Russian text
    std::string eng;  // the English text

    // New texts in both languages, shown from its next frame step on.
    void set_texts(std::string english, std::string russian) {
        eng = std::move(english);
        rus = std::move(russian);
        wake();
    }

    void update() override {
        const language chosen_language = language_(*services().prefs);
        const std::string* chosen = chosen_language == language::russian   ? &rus
                                    : chosen_language == language::english ? &eng
                                                                           : nullptr;
        // Unknown or no language: the scene's own text stays until the profile changes.
        if (!chosen) return scene().sleep_until_text_changes(*this);
        if (auto* t = object().get<Text>()) {
            // Watched, it holds the text until a text or the language changes.
            t->watch();
            t->set_text(*chosen);
            scene().sleep_until_text_changes(*this);
        } else if (auto* t3 = object().get<Text3D>(); t3 && t3->text != *chosen) {
            // Written only where it differs: comparing costs less than copying.
            t3->text = *chosen;
        }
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
