#pragma once
// Pictures for the UI's images, painted by code from their names: stars, diamonds, cases, the
// boosts, the card kinds, level tiles, the check mark, the pointer and the clouds. Shapes are
// distance fields drawn with a soft edge and a dark outline over a transparent ground, so they
// read at any size the layout gives them. A name is matched by the words it holds ("icon_star",
// "star_full" and "star" are one star); unknown names get no icon.
#include <optional>
#include <string_view>

#include "platform/gl/texture_gen.h"

namespace sky {

constexpr int icon_size = 128;

std::optional<Pixels> make_icon(std::string_view name);

}  // namespace sky
