/*
 * Builds the advert's card from its current state and tests presses against that same layout; the
 * button becomes enabled when the seconds left reach 0.
 */
#include "platform/gl/advert_layer.h"

namespace sky {

std::optional<ModalCard> advert_layer(const HouseAdverts& adverts, bool russian, glm::vec2 screen) {
    const HouseCard* card = adverts.card();
    if (!card) return std::nullopt;
    auto pick = [&](const HouseText& t) { return russian ? t.rus : t.eng; };
    const int left = adverts.seconds_left();
    return lay_out_card(
        screen, pick(card->title), pick(card->body),
        pick(left > 0 ? HouseAdverts::countdown_label(left) : HouseAdverts::close_label()),
        left == 0);
}

bool press_advert_layer(HouseAdverts& adverts, glm::vec2 screen, glm::vec2 point) {
    std::optional<ModalCard> card = advert_layer(adverts, false, screen);
    if (!card) return false;
    // During the countdown a press on the button closes nothing, yet is still reported as taken.
    if (card->button_enabled && card->button.contains(point)) adverts.close();
    return true;
}

}  // namespace sky
