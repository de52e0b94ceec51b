#pragma once
#include "menu/menu.h"

namespace sky {

// The rate-the-game panel: the player lights one to five stars and confirms.
class rating_panel final : public Behaviour<rating_panel> {
public:
    std::vector<Object*> stars = std::vector<Object*>(5);
    int kolvo = 0;  // stars chosen, 0 to 5

    void update() override {
        for (size_t i = 0; i < stars.size(); ++i) set_shown(stars[i], int(i) <= kolvo - 1);
    }
    void but_stars_1() { kolvo = 1; }
    void but_stars_2() { kolvo = 2; }
    void but_stars_3() { kolvo = 3; }
    void but_stars_4() { kolvo = 4; }
    void but_stars_5() { kolvo = 5; }
    void but_confirm();

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(rating_panel, stars),
        SKY_FIELD(rating_panel, kolvo));
    static constexpr auto methods = reflect(
        SKY_METHOD(rating_panel, but_stars_1),
        SKY_METHOD(rating_panel, but_stars_2),
        SKY_METHOD(rating_panel, but_stars_3),
        SKY_METHOD(rating_panel, but_stars_4),
        SKY_METHOD(rating_panel, but_stars_5),
        SKY_METHOD(rating_panel, but_confirm));
    // clang-format on
};

}  // namespace sky
