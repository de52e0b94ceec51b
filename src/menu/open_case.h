#pragma once
#include "menu/menu.h"
#include "platform/core/assert.h"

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

    void start() override {
        SKY_ASSERT(cam && cam->get<menu>(), "open_case: cam has no menu");
        jj = cam->get<menu>();
    }
    void update() override;
    void button_cards();

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(open_case, cam),
        SKY_FIELD(open_case, jj),
        SKY_FIELD(open_case, cases_UI),
        SKY_FIELD(open_case, cards),
        SKY_FIELD(open_case, kolvo_cards),
        SKY_FIELD(open_case, give_cards),
        SKY_FIELD(open_case, card_now),
        SKY_FIELD(open_case, skins),
        SKY_FIELD(open_case, weapons),
        SKY_FIELD(open_case, skins_now),
        SKY_FIELD(open_case, weapons_now),
        SKY_FIELD(open_case, button_audio));
    static constexpr auto methods = reflect(
        SKY_METHOD(open_case, button_cards));
    // clang-format on

private:
    void deal();
    void close();
    int reward(int kind, int skin, int weapon);  // applies it; returns the amount shown
};

}  // namespace sky
