/*
 * Records a confirmed star choice and hides the panel; zero stars does nothing, and only four or
 * five also open the store page.
 */
#include "menu/rating_panel.h"

#include "menu/menu_settings.h"
#include "platform/services/profile_keys.h"
#include "platform/services/services.h"

namespace sky {

void rating_panel::but_confirm() {
    if (kolvo == 0) return;
    services().prefs->set_int(profile_key::rating, 1);
    services().analytics->log_event("rating_" + std::to_string(kolvo));
    if (kolvo > 3) services().browser->open(menu_links::store_page);
    object().set_active(false);
}

}  // namespace sky
