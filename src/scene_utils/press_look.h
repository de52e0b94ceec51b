#pragma once
#include <functional>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace sky {

// Shows on a button, before it is pressed, whether a press could act now: the face fades while
// it could not. The look never refuses a press itself, so every press still reaches its handler
// and the handler's own conditions decide, as they always did. A press that arrives while the
// button looks spent can show a short note ("Not enough diamonds"), and a price text on the
// button turns red meanwhile.
class press_look final : public Behaviour<press_look> {
    int seen_presses = 0;   // the button's presses already answered
    bool could_act = true;  // what the button showed when the player pressed it

public:
    std::function<bool()> can_act;   // the press's conditions, read every frame
    Object* refused_note = nullptr;  // shown on a press while the button looks spent
    Text* price = nullptr;           // red while the button looks spent
    glm::vec4 price_color{1.0f};     // the price's colour otherwise

    static constexpr glm::vec4 too_dear{1.0f, 0.35f, 0.3f, 1.0f};

    void update() override {
        Button* b = object().get<Button>();
        if (!b || !can_act) return;
        if (b->presses != seen_presses) {
            seen_presses = b->presses;
            if (!could_act && refused_note) refused_note->set_active(true);
        }
        could_act = can_act();
        b->dimmed = !could_act;
        if (price) price->color = could_act ? price_color : too_dear;
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(press_look, seen_presses),
        SKY_FIELD(press_look, could_act),
        SKY_FIELD(press_look, refused_note),
        SKY_FIELD(press_look, price));
    // clang-format on
};

// Gives `button` the look of whether a press could act now.
inline press_look& look_of_press(Object& button, std::function<bool()> can_act) {
    auto& l = button.add<press_look>();
    l.can_act = std::move(can_act);
    return l;
}

}  // namespace sky
