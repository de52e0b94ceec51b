#pragma once
#include <string>

#include "platform/core/value.h"
#include "platform/services/profile_keys.h"
#include "platform/services/services.h"
#include "platform/ui/widgets.h"

namespace sky {

// A count of the unopened cases on the menu's store button, so a player who has just won one
// sees where it went. Reads the stored counts, as the store does, every frame.
class case_badge final : public Behaviour<case_badge> {
public:
    Object* badge = nullptr;  // shown while any case waits
    Text* count = nullptr;    // how many

    void update() override {
        int total = 0;
        for (int kind = 1; kind <= 4; ++kind)
            total = add_saturated(total, services().prefs->get_int(profile_key::box_lvl(kind)));
        if (badge) badge->set_active(total > 0);
        if (count) count->set_text(format_number(total));
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(case_badge, badge),
        SKY_FIELD(case_badge, count));
    // clang-format on
};

}  // namespace sky
