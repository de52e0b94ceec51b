#pragma once
#include <algorithm>
#include <string>

#include "menu/open_case.h"
#include "platform/ui/widgets.h"
#include "scene_utils/language.h"
#include "scene_utils/lung.h"

namespace sky {

// Tells the player opening a case how many cards are left, names the skin and the weapon shown
// beside the card, and makes the last press read "Close". "Open all" deals the remaining cards
// through the card button's own operation, one a frame, so each is saved as it is dealt.
class card_counter final : public Behaviour<card_counter> {
public:
    open_case* dealer = nullptr;
    Text* text = nullptr;               // cards left
    lung* button_label = nullptr;       // the card button's label
    Text* skin_label = nullptr;         // under the skin model
    Text* weapon_label = nullptr;       // under the weapon model
    Object* open_all_button = nullptr;  // shown while a card is left
    bool dealing_all = false;           // "Open all" is dealing

    void update() override {
        if (!dealer) return;
        deal_one_of_all();
        const bool rus = language_(*services().prefs) == language::russian;
        const int left = dealer->kolvo_cards - dealer->give_cards;
        if (text) text->set_text(dealer->kolvo_cards > 0 ? cards_left(rus, left) : "");
        if (button_label) {
            const bool closes = dealer->kolvo_cards > 0 && left <= 0;
            button_label->set_texts(closes ? "CLOSE" : "TAP FOR A CARD",
                                    closes ? "ЗАКРЫТЬ" : "НАЖМИ ЗА КАРТОЙ");
            if (auto* t = button_label->object().get<Text>())
                t->set_text(rus ? button_label->rus : button_label->eng);
        }
        if (open_all_button) open_all_button->set_active(left > 0 && !dealing_all);
        if (skin_label)
            skin_label->set_text(model_name(dealer->skins, dealer->skins_now, rus, true));
        if (weapon_label)
            weapon_label->set_text(model_name(dealer->weapons, dealer->weapons_now, rus, false));
    }

    void open_all() { dealing_all = dealer && dealer->give_cards < dealer->kolvo_cards; }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(card_counter, dealer),
        SKY_FIELD(card_counter, text),
        SKY_FIELD(card_counter, button_label),
        SKY_FIELD(card_counter, skin_label),
        SKY_FIELD(card_counter, weapon_label),
        SKY_FIELD(card_counter, open_all_button),
        SKY_FIELD(card_counter, dealing_all));
    static constexpr auto methods = reflect(
        SKY_METHOD(card_counter, open_all));
    // clang-format on

private:
    // One card a frame while "Open all" deals; it stops short of the press that closes.
    void deal_one_of_all() {
        if (!dealing_all) return;
        if (dealer->give_cards >= dealer->kolvo_cards) {
            dealing_all = false;
            return;
        }
        dealer->button_cards();
    }
    static std::string cards_left(bool rus, int left) {
        if (left > 0) return (rus ? "Осталось карт: " : "Cards left: ") + std::to_string(left);
        return rus ? "Все карты получены" : "All cards taken";
    }
    static std::string model_name(const std::vector<Object*>& list, const Object* now, bool rus,
                                  bool skin) {
        auto it = std::find(list.begin(), list.end(), now);
        if (!now || it == list.end()) return "";
        const std::string number = std::to_string(it - list.begin() + 1);
        if (skin) return (rus ? "СКИН " : "SKIN ") + number;
        return (rus ? "ОРУЖИЕ " : "WEAPON ") + number;
    }
    language_reader language_;
};

}  // namespace sky
