#pragma once
// The web addresses the menu opens, kept in one place.
#include <string_view>

namespace sky::menu_links {

inline constexpr std::string_view vk = "https://vk.com/skyloop_game";
inline constexpr std::string_view instagram = "https://www.instagram.com/skyloop_game/";
inline constexpr std::string_view store_page =
    "https://play.google.com/store/apps/details?id=games.skyloop";

}  // namespace sky::menu_links
