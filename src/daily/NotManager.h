#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/services/services.h"
#include "platform/ui/widgets.h"
#include "services/subscriptions.h"

namespace sky {

// One free case per 24 hours, measured against trusted network time, and an optional reminder
// when the next one is due.
class NotManager final : public Behaviour<NotManager> {
public:
    // The scene's scheduler object. Reminders reach the scheduler through the notification
    // service, which every scene shares, so nothing reads this.
    Object* notificationsManager = nullptr;
    double hour = 26;  // hours since the last claim, as last computed; 26 reads as available

private:
    double _hour_time = 24;  // length of the reward period in hours

public:
    std::vector<Object*> icon_deily = std::vector<Object*>(4);  // entry k shows case kind k + 1
    Text* hours_text = nullptr;                                 // countdown label
    Object* panel_notif = nullptr;                              // reminder permission panel
    Object* audio_claim = nullptr;  // template: a copy plays the claim's sound (ours; may be null)
    bool time_norm = false;         // the last report of the trusted time source was a success
    Object* deily_UI = nullptr;     // the daily panel

    void start() override;
    void update() override;
    void on_destroy() override;

    void OnTimeReceive(bool isSucceed, uint64_t time);
    void InitializeNotifications();
    // `time`: delivery in the device's local time, milliseconds since 1970-01-01 00:00.
    void CreateNotification(const std::string& title, const std::string& body, int64_t time);

    void button_daily_rew();
    // Whether a claim pressed now would pay, as button_daily_rew tests it.
    bool claim_ready() const { return hour >= _hour_time && time_norm; }
    void button_cancel();
    void button_confirm();

    static constexpr const char* channel_id = "deily_not";
    static constexpr int64_t reminder_delay_ms = 24 * 3600 * 1000;  // fixed, not `_hour_time`

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(NotManager, notificationsManager),
        SKY_FIELD(NotManager, hour),
        SKY_FIELD(NotManager, _hour_time),
        SKY_FIELD(NotManager, icon_deily),
        SKY_FIELD(NotManager, hours_text),
        SKY_FIELD(NotManager, panel_notif),
        SKY_FIELD(NotManager, audio_claim),
        SKY_FIELD(NotManager, time_norm),
        SKY_FIELD(NotManager, deily_UI));
    static constexpr auto methods = reflect(
        SKY_METHOD(NotManager, button_daily_rew),
        SKY_METHOD(NotManager, button_cancel),
        SKY_METHOD(NotManager, button_confirm));
    // clang-format on

private:
    // Start sequence.
    void subscribe_to_time();
    void create_first_offer();
    void show_first_offer();
    void check_period_with_device_clock();
    // Frame step.
    void show_daily_panel();
    void check_period_with_trusted_time();
    void write_label();
    // Shared.
    enum class TimeSource { device, trusted };
    void check_period(int64_t now_utc_ms, TimeSource source);
    [[nodiscard]] bool hours_since_claim(int64_t now_utc_ms, TimeSource source, double& hours,
                                         std::string& why) const;
    void show_offered_icon();
    void schedule_reminder();

    SubscriptionHandles time_received_;  // one per subscription made; all dropped at the end
    bool warned_unusable_ = false;       // an unusable "last_time" is reported once
};

}  // namespace sky
