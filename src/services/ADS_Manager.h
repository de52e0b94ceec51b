#pragma once
#include "platform/core/object.h"
#include "platform/services/services.h"
#include "services/subscriptions.h"

namespace sky {

// Rewarded adverts: the button shows while an advert is ready, each advert watched to its end
// pays 10 diamonds into the profile.
class ADS_Manager final : public Behaviour<ADS_Manager> {
public:
    Object* but = nullptr;  // the rewarded advert button

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void update() override;

    void button_play_ads();
    void RewardedAdCompletedHandler();

    static constexpr int reward = 10;

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(ADS_Manager, but));
    static constexpr auto methods = reflect(
        SKY_METHOD(ADS_Manager, button_play_ads));
    // clang-format on

private:
    void unsubscribe();

    SubscriptionHandles completed_;  // held exactly while the behaviour is active
};

}  // namespace sky
