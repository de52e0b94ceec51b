#include "menu/upgrade_pers.h"

#include "platform/core/assert.h"
#include "platform/services/profile_keys.h"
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
    int s = p.get_int(profile_key::skin_lvl(skin_id));
    int w = p.get_int(profile_key::weapon_lvl(weapon_id));
    // What closing the panel gives: five levels more of each.
    s = add_saturated(s, 5);
    w = add_saturated(w, 5);
    set_text(lvl_skin, std::to_string(s));
    set_text(lvl_weapon, std::to_string(w));
    set_text(stats[0], stat_text(damage_prefix, damage_of(s, w)));
    set_text(stats[1], stat_text(health_prefix, health_of(s)));
    set_text(stats[2], stat_text(defense_prefix, defense_of(s)));
}

void upgrade_pers::button_close_() {
    if (jj) {
        jj->skins_lvl[skin_id] = add_saturated(jj->skins_lvl[skin_id], 5);
        jj->weapon_lvl[weapon_id] = add_saturated(jj->weapon_lvl[weapon_id], 5);
        jj->save_system();
    }
    object().set_active(false);
}

}  // namespace sky
