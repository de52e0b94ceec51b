/*
 * Offers a rewarded advert through a button and credits the reward when the adverts service
 * reports completion, not when the advert is shown. The subscription taken on enabling is released
 * on disabling or destruction, whichever comes first; a second release finds no handles left.
 */
#include "services/ADS_Manager.h"

#include "platform/core/scene.h"
#include "platform/services/profile_keys.h"

namespace sky {

void ADS_Manager::awake() {
    Adverts* adverts = services().adverts;
    if (!adverts->is_initialized()) adverts->initialize();
}

void ADS_Manager::on_enable() {
    completed_.add(
        services().adverts->subscribe_completed([this] { RewardedAdCompletedHandler(); }));
}

void ADS_Manager::on_disable() { unsubscribe(); }

// An unloading scene ends its components without disabling them first.
void ADS_Manager::on_destroy() { unsubscribe(); }

void ADS_Manager::unsubscribe() {
    Adverts* adverts = services().adverts;
    completed_.release([adverts](int h) { adverts->unsubscribe_completed(h); });
}

void ADS_Manager::update() {
    if (but) but->set_active(services().adverts->rewarded_ready());
}

void ADS_Manager::button_play_ads() {
    Adverts* adverts = services().adverts;
    // The button's visibility is refreshed once per update, so readiness is asked again at the
    // press.
    if (!adverts->rewarded_ready()) return;
    services().analytics->log_event("ADS_rewarded");
    adverts->show_rewarded();
}

void ADS_Manager::RewardedAdCompletedHandler() {
    add_saturated(*services().prefs, profile_key::almaz, reward);
    services().log->debug("Rewarded ad has completed. The user should be rewarded now.");
}

}  // namespace sky
