#include "menu/upgrade_pers.h"

#include "platform/core/assert.h"
#include "platform/services/services.h"

namespace sky {

void upgrade_pers::start() {
    SKY_ASSERT(main_cam && main_cam->get<menu>(), "upgrade_pers: main_cam has no menu");
    jj = main_cam->get<menu>();
}

void upgrade_pers::update() {
    show_only(skins, skin_id);
    show_only(weapons, weapon_id);
    // The preview starts from the stored levels, not from the menu's working copy.
    const ProfileStore& p = *services().prefs;
    int s = p.get_int("skin_lvl_" + std::to_string(skin_id));
    int w = p.get_int("weapon_lvl_" + std::to_string(weapon_id));
    set_text(lvl_skin, std::to_string(s + 5));
    set_text(lvl_weapon, std::to_string(w + 5));
    set_text(stats[0], stat_text(damage_prefix, s * 7 + w * 10 + 85));
    set_text(stats[1], stat_text(health_prefix, s * 15 + 125));
    set_text(stats[2], stat_text(defense_prefix, s * 5 + 25));
}

void upgrade_pers::button_close_() {
    if (jj) {
        jj->skins_lvl[skin_id] += 5;
        jj->weapon_lvl[weapon_id] += 5;
        jj->save_system();
    }
    object().set_active(false);
}

}  // namespace sky
