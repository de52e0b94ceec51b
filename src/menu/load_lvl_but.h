#pragma once
#include "menu/menu.h"
#include "platform/core/assert.h"

namespace sky {

// A level button: closes the clouds, then loads its level a second later.
class load_lvl_but final : public Behaviour<load_lvl_but> {
public:
    int id_lvl = 0;                // build index of the level
    Object* maincamera = nullptr;  // the object that carries the menu
    menu* jj = nullptr;            // found at start
    float sec = 0;
    bool time_exit = false;

    void start() override {
        SKY_ASSERT(maincamera && maincamera->get<menu>(), "load_lvl_but: maincamera has no menu");
        jj = maincamera->get<menu>();
    }
    void update() override {
        if (!time_exit) return;
        sec += frame_time();
        if (sec >= 1) scene().load_scene(id_lvl);
    }
    void button_load_lvl() {
        time_exit = true;
        if (jj && jj->clouds_animator) jj->clouds_animator->set_bool("close", true);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(load_lvl_but, id_lvl),
        SKY_FIELD(load_lvl_but, maincamera),
        SKY_FIELD(load_lvl_but, jj),
        SKY_FIELD(load_lvl_but, sec),
        SKY_FIELD(load_lvl_but, time_exit));
    static constexpr auto methods = reflect(
        SKY_METHOD(load_lvl_but, button_load_lvl));
    // clang-format on
};

}  // namespace sky
