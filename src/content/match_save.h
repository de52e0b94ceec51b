#pragma once
// Keeps a match in progress in the save slot, and keeps the player's records.
//
// On the object that carries `stats`, after it, so each frame it sees what `stats` made of the
// frame. A fresh match removes any older save; every turn hand-over asks the runtime for a save
// at the end of the frame (the window and the page also save when they lose the player). When the
// match ends (a win, a loss, or an exit under way) the save is removed and the records written,
// once: `ended` is saved with the match, so a resumed match never counts twice.
#include <optional>
#include <vector>

#include "match/stats.h"

namespace sky {

class match_save final : public Behaviour<match_save> {
public:
    stats* st = nullptr;     // the match controller, on the same object
    int last_who_go = -1;    // the turn token as last seen
    bool ended = false;      // the match is over and its records written
    int damage_done = 0;     // hit points the human took off opponents in this match
    int tiles_captured = 0;  // tiles the human captured in this match
    std::vector<float> last_hp = std::vector<float>(4);  // hit points as last seen
    std::vector<int> last_owner;                         // owner codes as last seen

    void start() override;
    void update() override;

    void count_damage();
    void count_captures();
    void end_match(bool won, bool lost);

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(match_save, st),
        SKY_FIELD(match_save, last_who_go),
        SKY_FIELD(match_save, ended),
        SKY_FIELD(match_save, damage_done),
        SKY_FIELD(match_save, tiles_captured),
        SKY_FIELD(match_save, last_hp),
        SKY_FIELD(match_save, last_owner));
    // clang-format on

private:
    // The lists' key when the copies above were compared last; unset, they are compared.
    std::optional<lists_key> compared_at_;
};

}  // namespace sky
