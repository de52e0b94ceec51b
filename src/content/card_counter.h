#pragma once
#include <string>

#include "menu/open_case.h"
#include "platform/ui/widgets.h"
#include "scene_utils/language.h"

namespace sky {

// Tells the player opening a case how many cards are left, and that the next press closes it:
// the button reads the same for every card.
class card_counter final : public Behaviour<card_counter> {
public:
    open_case* dealer = nullptr;
    Text* text = nullptr;

    void update() override {
        if (!dealer || !text) return;
        const bool rus = language_(*services().prefs) == language::russian;
        const int left = dealer->kolvo_cards - dealer->give_cards;
        if (dealer->kolvo_cards <= 0)
            text->text.clear();
        else if (left > 0)
            text->text = (rus ? "Осталось карт: " : "Cards left: ") + std::to_string(left);
        else
            text->text =
                rus ? "Все карты получены: нажми, чтобы закрыть" : "All cards taken: tap to close";
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(card_counter, dealer),
        SKY_FIELD(card_counter, text));
    // clang-format on

private:
    language_reader language_;
};

}  // namespace sky
