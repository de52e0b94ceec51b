#pragma once
#include "platform/core/scene.h"

namespace sky {

// Opens a panel that closes itself (the upgrade panel, whose own button hides it), with the
// button sound.
class open_panel final : public Behaviour<open_panel> {
public:
    Object* panel = nullptr;
    Object* button_audio = nullptr;  // template: a copy plays the button sound

    void button_open() {
        if (button_audio) scene().instantiate(*button_audio);
        if (panel) panel->set_active(true);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(open_panel, panel),
        SKY_FIELD(open_panel, button_audio));
    static constexpr auto methods = reflect(
        SKY_METHOD(open_panel, button_open));
    // clang-format on
};

}  // namespace sky
