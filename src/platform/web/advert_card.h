#pragma once
// The house advert's card as a layer of the page over the canvas: its title, its text and one
// button that shows the countdown, then "Close". The layer covers the canvas, so the game gets
// no presses while it is up.
#include <string>

#include "platform/posix/house_adverts.h"

namespace sky {

class AdvertCard {
public:
    // Brings the layer in line with the card shown, in Russian or English, and closes the card
    // when the player pressed the layer's button since the last call.
    void sync(HouseAdverts& adverts, bool russian);

private:
    std::string shown_;  // what the layer holds now, "" while hidden
};

}  // namespace sky
