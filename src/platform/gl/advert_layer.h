#pragma once
// The house advert's card as a modal layer over the game: its title, its text and one button
// that counts down, then closes the card. While a card shows it takes every press. No GL here.
#include <optional>

#include "platform/gl/ui_layout.h"
#include "platform/posix/house_adverts.h"

namespace sky {

// The card shown, laid out on the screen, in Russian or English; none while no card shows.
std::optional<ModalCard> advert_layer(const HouseAdverts& adverts, bool russian, glm::vec2 screen);

// A press at a screen point: on the enabled button it closes the card. True when a card was up
// to take it, so the game must not see it.
bool press_advert_layer(HouseAdverts& adverts, glm::vec2 screen, glm::vec2 point);

}  // namespace sky
