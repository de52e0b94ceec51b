#pragma once
// The records panel: matches played, won and lost, the win rate, damage done, tiles captured and
// each won level's best steps and time, read from the record keys
// (platform/services/profile_keys.h) every frame while it shows, in the profile's language.
#include <vector>

#include "platform/ui/widgets.h"

namespace sky {

class records_panel final : public Behaviour<records_panel> {
public:
    static constexpr int level_count = 30;

    std::vector<Text*> totals = std::vector<Text*>(6);  // played, won, lost, rate, damage, tiles
    std::vector<Text*> levels = std::vector<Text*>(level_count);  // rows, won levels in order
    Text* no_levels = nullptr;  // shown while no level has been won

    void update() override { refresh(); }
    void close_open_records();

    void refresh();

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(records_panel, totals),
        SKY_FIELD(records_panel, levels),
        SKY_FIELD(records_panel, no_levels));
    static constexpr auto methods = reflect(
        SKY_METHOD(records_panel, close_open_records));
    // clang-format on
};

}  // namespace sky
