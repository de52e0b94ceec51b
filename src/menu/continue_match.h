#pragma once
// The menu's offer to go on with a saved match: "Continue level N" (or the tutorial) while the
// save slot holds a match this build can restore. Pressing it closes the clouds, and a second
// later the runtime restores the match in place of the menu.
#include <string>
#include <vector>

#include "platform/ui/widgets.h"
#include "scene_utils/lung.h"

namespace sky {

class continue_match final : public Behaviour<continue_match> {
public:
    // The buttons, shown only while there is a match to continue: one on the main menu, one on
    // the first-run language window (a tutorial left half done brings that window back).
    std::vector<Object*> buttons;
    std::vector<lung*> captions;  // their labels in both languages
    Animator* clouds = nullptr;   // the menu's cloud transition
    int level = -1;               // the saved match's level, 0 the tutorial, -1 none
    float sec = 0;                // seconds since the press
    bool time_exit = false;       // pressed: the clouds are closing
    bool asked = false;           // the restore was asked for and the menu is still here

    void start() override { offer(); }
    void update() override;
    void button_continue_match();

    // Reads the slot's header and shows or hides the button.
    void offer();

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(continue_match, buttons),
        SKY_FIELD(continue_match, captions),
        SKY_FIELD(continue_match, clouds),
        SKY_FIELD(continue_match, level),
        SKY_FIELD(continue_match, sec),
        SKY_FIELD(continue_match, time_exit),
        SKY_FIELD(continue_match, asked));
    static constexpr auto methods = reflect(
        SKY_METHOD(continue_match, button_continue_match));
    // clang-format on
};

}  // namespace sky
