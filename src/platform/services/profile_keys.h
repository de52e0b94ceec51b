#pragma once
// Every key of the player's profile, spelt once. The stored strings are the file format: saved
// profiles hold them as they are, misspellings included ("lunguage", "deily_"), so a name here
// may be corrected but the string never. Families end in a decimal number without sign or
// leading zeros ("skin_score_7").
#include <cstdint>
#include <string>
#include <string_view>

namespace sky::profile_key {

inline constexpr std::string_view language = "lunguage";  // a string: language_code below
inline constexpr std::string_view music = "music";        // 1: muted
inline constexpr std::string_view lessons = "lessons";    // 1: the tutorial is won
inline constexpr std::string_view tornado = "tornado";    // boosts owned, by kind
inline constexpr std::string_view ice = "ice";
inline constexpr std::string_view coins = "coins";
inline constexpr std::string_view damage = "damage";  // the character statistics
inline constexpr std::string_view health = "health";
inline constexpr std::string_view defense = "defense";
inline constexpr std::string_view skin = "skin";  // the selection
inline constexpr std::string_view weapon = "weapon";
inline constexpr std::string_view stars = "stars";  // always 0
inline constexpr std::string_view almaz = "almaz";  // diamonds
inline constexpr std::string_view rating = "rating";
inline constexpr std::string_view daily_claimed = "deily_second";  // 1: a daily case was claimed
inline constexpr std::string_view daily_kind = "id_deily";         // the next daily case, 0-3
inline constexpr std::string_view daily_drawn = "deily_dal";       // 1: daily_kind is drawn
inline constexpr std::string_view last_time = "last_time";         // a string: the last claim
inline constexpr std::string_view notification = "notification";   // 1: reminders accepted
// Our own settings, which the menu's save routine leaves alone.
inline constexpr std::string_view game_speed = "game_speed";  // opponents' turns x1, x2 or x3
// The effects' volume in percent (0, 25, 50, 75 or 100); absent means 100. Music has its switch.
inline constexpr std::string_view effects_volume = "effects_volume";
// 1: the match camera keeps to the whole board; absent or 0, it leans towards a walking pawn.
inline constexpr std::string_view camera_still = "camera_still";
// The house adverts' count of cards shown on one local day (days since 1970), so that a restart
// does not renew the daily cap.
inline constexpr std::string_view advert_day = "advert_day";
inline constexpr std::string_view adverts_shown = "adverts_shown";

// The families: the prefix, then the number.
inline std::string numbered(std::string_view family, int64_t n) {
    return std::string(family) + std::to_string(n);
}
inline std::string box_lvl(int64_t kind) { return numbered("box_lvl", kind); }  // cases, 1-4
inline std::string skin_score(int64_t n) { return numbered("skin_score_", n); }
inline std::string weapon_score(int64_t n) { return numbered("weapon_score_", n); }
inline std::string skin_lvl(int64_t n) { return numbered("skin_lvl_", n); }
inline std::string weapon_lvl(int64_t n) { return numbered("weapon_lvl_", n); }
inline std::string level_stars(int64_t level) { return numbered("level_stars_", level); }
inline std::string second_start(int64_t level) { return numbered("second_start_", level); }

}  // namespace sky::profile_key

// The values of profile_key::language.
namespace sky::language_code {
inline constexpr std::string_view english = "usa";
inline constexpr std::string_view russian = "rus";
}  // namespace sky::language_code

// The player's records: keys of our own, outside the menu's working copy, written where a match
// ends; a profile without them reads zeros.
namespace sky::record_key {
inline constexpr std::string_view played = "rec_played";
inline constexpr std::string_view won = "rec_won";
inline constexpr std::string_view lost = "rec_lost";
inline constexpr std::string_view damage = "rec_damage";  // hit points the human took off opponents
inline constexpr std::string_view tiles = "rec_tiles";    // tiles the human captured
// Per level n (1 to 30): the fewest steps and seconds of game time of a win; 0 = never won.
inline std::string best_steps(int level) { return profile_key::numbered("rec_best_steps_", level); }
inline std::string best_time(int level) { return profile_key::numbered("rec_best_time_", level); }
}  // namespace sky::record_key
