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

    static constexpr auto fields = reflect(&weapon_skin::cam, "cam", &weapon_skin::jj, "jj");

private:
    static void level_up(std::vector<int>& score, std::vector<int>& level) {
        for (size_t i = 0; i < score.size() && i < level.size(); ++i) {
            int threshold = level[i] * 10 + 10;
            if (score[i] < threshold) continue;
            score[i] -= threshold;
            level[i] += 1;
        }
    }
};

}  // namespace sky
