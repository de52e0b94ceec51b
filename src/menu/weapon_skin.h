#pragma once
#include "menu/menu.h"
#include "platform/core/assert.h"

namespace sky {

// Turns collected score into levels: at most one level per item per frame, the rest carried over.
class weapon_skin final : public Behaviour<weapon_skin> {
public:
    Object* cam = nullptr;  // the object that carries the menu
    menu* jj = nullptr;     // found at start

    void start() override {
        SKY_ASSERT(cam && cam->get<menu>(), "weapon_skin: cam has no menu");
        jj = cam->get<menu>();
    }
    void update() override {
        if (!jj) return;
        level_up(jj->skins_score, jj->skins_lvl);
        level_up(jj->weapon_score, jj->weapon_lvl);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(weapon_skin, cam),
        SKY_FIELD(weapon_skin, jj));
    // clang-format on

private:
    static void level_up(std::vector<int>& score, std::vector<int>& level) {
        for (size_t i = 0; i < score.size() && i < level.size(); ++i) {
            int64_t threshold = score_to_next(level[i]);
            if (score[i] < threshold) continue;
            score[i] = saturate_int32(score[i] - threshold);
            level[i] = add_saturated(level[i], 1);
        }
    }
};

}  // namespace sky
