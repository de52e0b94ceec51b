// The menu's Continue button for a saved match.
#include "menu/continue_match.h"

#include "platform/core/runtime.h"
#include "platform/core/snapshot.h"

namespace sky {

void continue_match::offer() {
    level = -1;
    std::string bytes;
    SaveSlot* slot = services().save;
    if (slot && slot->read(bytes)) {
        snapshot_format::Header h;
        if (std::string why; !snapshot_format::read_header(bytes, h, why))
            services().log->warning("match save refused: " + why);
        else
            level = h.scene == "lessons" ? 0 : h.build_index;
    }
    for (lung* caption : captions) {
        if (!caption) continue;
        caption->set_texts(
            level > 0 ? "Continue level " + std::to_string(level) : "Continue the tutorial",
            level > 0 ? "Продолжить уровень " + std::to_string(level) : "Продолжить обучение");
    }
    for (Object* b : buttons)
        if (b) b->set_active(level >= 0);
}

void continue_match::update() {
    if (asked) {
        // Still here: the runtime refused the save (and said why). It can never be restored
        // by this build, so it goes, and a fresh menu opens the clouds again.
        asked = false;
        if (SaveSlot* slot = services().save) slot->remove();
        scene().load_scene(0);
        return;
    }
    if (!time_exit) return;
    sec += frame_time();
    if (sec < 1) return;
    time_exit = false;
    std::string bytes;
    if (SaveSlot* slot = services().save; slot && slot->read(bytes)) {
        scene().runtime().request_resume(std::move(bytes));
        asked = true;
    } else {
        scene().load_scene(0);
    }
}

void continue_match::button_continue_match() {
    if (level < 0 || time_exit) return;
    time_exit = true;
    sec = 0;
    if (clouds) clouds->set_bool("close", true);
}

}  // namespace sky
