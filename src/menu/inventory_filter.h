#pragma once
#include "menu/menu.h"
#include "platform/core/assert.h"
#include "platform/ui/widgets.h"

namespace sky {

// The inventory's "owned only" switch and the arrows that honour it. Off, each arrow is the
// menu's own browse step. On, the arrow takes that step (with its sound) and then moves on, the
// same way round, to the next item owned, so a player need not page through 60 skins; with
// nothing else owned it comes back to where it started.
class inventory_filter final : public Behaviour<inventory_filter> {
public:
    Object* cam = nullptr;  // the object that carries the menu
    menu* jj = nullptr;     // found at start
    bool owned_only = false;
    Object* shows_on = nullptr;   // the switch's look while on
    Object* shows_off = nullptr;  // and while off

    void start() override {
        SKY_ASSERT(cam && cam->get<menu>(), "inventory_filter: cam has no menu");
        jj = cam->get<menu>();
    }
    void update() override {
        if (shows_on) shows_on->set_active(owned_only);
        if (shows_off) shows_off->set_active(!owned_only);
    }

    void toggle_owned() { owned_only = !owned_only; }
    void skin_next() { browse(&menu::skin_next, true, +1); }
    void skin_back() { browse(&menu::skin_back, true, -1); }
    void weapon_next() { browse(&menu::skin_next_weapon, false, +1); }
    void weapon_back() { browse(&menu::skin_back_weapon, false, -1); }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(inventory_filter, cam),
        SKY_FIELD(inventory_filter, jj),
        SKY_FIELD(inventory_filter, owned_only),
        SKY_FIELD(inventory_filter, shows_on),
        SKY_FIELD(inventory_filter, shows_off));
    static constexpr auto methods = reflect(
        SKY_METHOD(inventory_filter, toggle_owned),
        SKY_METHOD(inventory_filter, skin_next),
        SKY_METHOD(inventory_filter, skin_back),
        SKY_METHOD(inventory_filter, weapon_next),
        SKY_METHOD(inventory_filter, weapon_back));
    // clang-format on

private:
    void browse(void (menu::*step)(), bool skins, int way) {
        if (!jj && cam) jj = cam->get<menu>();  // a press may come before the panel first shows
        if (!jj) return;
        (jj->*step)();
        if (!owned_only) return;
        int& at = skins ? jj->skin_this_monet : jj->weapon_this_monet;
        const std::vector<int>& levels = skins ? jj->skins_lvl : jj->weapon_lvl;
        const int count = skins ? menu::skin_count : menu::weapon_count;
        for (int tries = 1; tries < count && levels[size_t(at)] == 0; ++tries)
            at = (at + way + count) % count;
    }
};

}  // namespace sky
