#pragma once
#include "menu/menu.h"

namespace sky {

// The upgrade panel: five more levels for one chosen skin and one chosen weapon.
class upgrade_pers final : public Behaviour<upgrade_pers> {
public:
    std::vector<Object*> skins = std::vector<Object*>(menu::skin_count);
    std::vector<Object*> weapons = std::vector<Object*>(menu::stored_weapons);
    Text* lvl_skin = nullptr;
    Text* lvl_weapon = nullptr;
    std::vector<Text*> stats = std::vector<Text*>(3);  // damage, health, defense after the upgrade
    int skin_id = 0;
    int weapon_id = 0;
    Object* main_cam = nullptr;  // the object that carries the menu
    menu* jj = nullptr;          // found at start

    void start() override;
    void update() override;

    // Left steps up, right steps down.
    void button_skin_left() { skin_id = step_up(skin_id, menu::skin_count - 1); }
    void button_skin_right() { skin_id = step_down(skin_id, menu::skin_count - 1); }
    void button_weapon_left() { weapon_id = step_up(weapon_id, menu::weapon_count - 1); }
    void button_weapon_right() { weapon_id = step_down(weapon_id, menu::weapon_count - 1); }
    void button_close_();

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(upgrade_pers, skins),
        SKY_FIELD(upgrade_pers, weapons),
        SKY_FIELD(upgrade_pers, lvl_skin),
        SKY_FIELD(upgrade_pers, lvl_weapon),
        SKY_FIELD(upgrade_pers, stats),
        SKY_FIELD(upgrade_pers, skin_id),
        SKY_FIELD(upgrade_pers, weapon_id),
        SKY_FIELD(upgrade_pers, main_cam),
        SKY_FIELD(upgrade_pers, jj));
    static constexpr auto methods = reflect(
        SKY_METHOD(upgrade_pers, button_skin_left),
        SKY_METHOD(upgrade_pers, button_skin_right),
        SKY_METHOD(upgrade_pers, button_weapon_left),
        SKY_METHOD(upgrade_pers, button_weapon_right),
        SKY_METHOD(upgrade_pers, button_close_));
    // clang-format on
};

}  // namespace sky
