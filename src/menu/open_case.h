#pragma once
#include "menu/menu.h"

namespace sky {

// Children of a card (an element of `cards`) and of its face.
namespace card_part {
constexpr int face = 0;
}  // namespace card_part
namespace face_part {
constexpr int picture = 0;
constexpr int title = 1;
constexpr int amount = 2;  // the reward's amount, written when the card is dealt
}  // namespace face_part

// The case panel: deals the opened case's cards one per press, each with a random reward.
class open_case final : public Behaviour<open_case> {
public:
    Object* cam = nullptr;                                    // the object that carries the menu
    menu* jj = nullptr;                                       // found at start
    std::vector<Object*> cases_UI = std::vector<Object*>(4);  // element k: a case of kind k + 1
    std::vector<Object*> cards = std::vector<Object*>(6);     // by card kind; the scene gives ten
    int kolvo_cards = 0;                                      // cards this case deals
    int give_cards = 0;                                       // cards dealt so far
    Object* card_now = nullptr;
    std::vector<Object*> skins = std::vector<Object*>(menu::skin_count);
    std::vector<Object*> weapons = std::vector<Object*>(menu::weapon_count);
    Object* skins_now = nullptr;
    Object* weapons_now = nullptr;
    Object* button_audio = nullptr;  // template: a copy plays the button sound

    void start() override { jj = cam ? cam->get<menu>() : nullptr; }
    void update() override;
    void button_cards();

    static constexpr auto fields = reflect(
        &open_case::cam, "cam", &open_case::jj, "jj", &open_case::cases_UI, "cases_UI",
        &open_case::cards, "cards", &open_case::kolvo_cards, "kolvo_cards", &open_case::give_cards,
        "give_cards", &open_case::card_now, "card_now", &open_case::skins, "skins",
        &open_case::weapons, "weapons", &open_case::skins_now, "skins_now", &open_case::weapons_now,
        "weapons_now", &open_case::button_audio, "button_audio");
    static constexpr auto methods = reflect(&open_case::button_cards, "button_cards");

private:
    void deal();
    void close();
    int reward(int kind, int skin, int weapon);  // applies it; returns the amount shown
};

}  // namespace sky
