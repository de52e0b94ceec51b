// The daily reward: one free case per period, its countdown and the reminder.
#include "daily/NotManager.h"

#include <cmath>

#include "daily/date_time.h"
#include "platform/core/random.h"
#include "platform/core/value.h"
#include "platform/services/profile_keys.h"

namespace sky {

namespace {
constexpr double ms_per_hour = 3600.0 * 1000.0;
}

// 1. Start sequence.
void NotManager::start() {
    services().network_time->start();
    subscribe_to_time();
    create_first_offer();
    show_first_offer();
    check_period_with_device_clock();
    InitializeNotifications();
}

void NotManager::subscribe_to_time() {
    time_received_.add(services().network_time->subscribe(
        [this](bool ok, uint64_t ms) { OnTimeReceive(ok, ms); }));
}

void NotManager::create_first_offer() {
    ProfileStore& prefs = *services().prefs;
    if (prefs.has(profile_key::daily_claimed)) return;
    prefs.set_int(profile_key::daily_kind, 3);
    prefs.set_int(profile_key::daily_claimed, 0);
    prefs.set_int(profile_key::daily_drawn, 1);
}

void NotManager::show_first_offer() {
    if (services().prefs->get_int(profile_key::daily_claimed) == 0) show_offered_icon();
}

void NotManager::check_period_with_device_clock() {
    if (services().prefs->get_int(profile_key::daily_claimed) != 1) return;
    check_period(services().clock->utc_ms(), TimeSource::device);
    show_offered_icon();
}

void NotManager::on_destroy() {
    NetworkTime* source = services().network_time;
    time_received_.release([source](int h) { source->unsubscribe(h); });
}

// 2. The time source finished a request.
void NotManager::OnTimeReceive(bool isSucceed, uint64_t time) {
    if (!isSucceed) {
        time_norm = false;
        return;
    }
    services().log->debug(std::to_string(time));
    services().log->debug(utc_text(int64_t(time)));
    time_norm = true;
}

// 3. Frame step.
void NotManager::update() {
    show_daily_panel();
    check_period_with_trusted_time();
    write_label();
}

void NotManager::show_daily_panel() {
    if (deily_UI) deily_UI->set_active(time_norm);
}

void NotManager::check_period_with_trusted_time() {
    if (services().prefs->get_int(profile_key::daily_claimed) != 1 || !time_norm) return;
    check_period(services().network_time->now_utc_ms(), TimeSource::trusted);
    show_offered_icon();
}

void NotManager::write_label() {
    if (hour >= _hour_time) {
        if (hours_text) hours_text->set_text("FREE");
        return;
    }
    if (hours_text) hours_text->set_text(format_number(std::ceil(_hour_time - hour)) + " hours");
    for (Object* icon : icon_deily)
        if (icon) icon->set_active(false);
}

// 4. The claim.
void NotManager::button_daily_rew() {
    subscribe_to_time();
    if (hour < _hour_time || !time_norm) return;
    ProfileStore& prefs = *services().prefs;
    int64_t now = services().network_time->now_utc_ms();
    prefs.set_string(profile_key::last_time, utc_text(now));
    prefs.set_int(profile_key::daily_claimed, 1);
    prefs.set_int(profile_key::daily_drawn, 0);
    // The drawn kind's case; a damaged profile may hold any kind, so the sum is taken in 64 bits.
    const int64_t kind = int64_t(prefs.get_int(profile_key::daily_kind)) + 1;
    add_saturated(prefs, profile_key::box_lvl(kind), 1);
    if (audio_claim) scene().instantiate(*audio_claim);
    // The window delivers every press of a frame, and the next frame step is still to come: the
    // claim measures the new period at once, so a second press in this frame finds it running.
    check_period(now, TimeSource::trusted);
    if (!prefs.has(profile_key::notification)) {
        if (panel_notif) panel_notif->set_active(true);
    } else if (prefs.get_int(profile_key::notification) == 1) {
        schedule_reminder();
    }
}

// 5. and 6. The permission panel.
void NotManager::button_cancel() {
    services().prefs->set_int(profile_key::notification, 0);
    if (panel_notif) panel_notif->set_active(false);
}

void NotManager::button_confirm() {
    services().prefs->set_int(profile_key::notification, 1);
    if (panel_notif) panel_notif->set_active(false);
    schedule_reminder();
}

// 7. One reminder; a device without notifications gets none.
void NotManager::CreateNotification(const std::string& title, const std::string& body,
                                    int64_t time) {
    Notifications& scheduler = *services().notifications;
    if (!scheduler.available()) return;
    scheduler.schedule({title, body, "icon_0", channel_id, time});
}

// 8.
void NotManager::InitializeNotifications() {
    services().notifications->initialize(
        {{channel_id, "Deily Notifications", "You can give your deily bonius!"}});
}

// 9. Period check. A "last_time" that cannot be used counts as a period that has passed: a
// damaged profile or a bad time once received must never lock the player out of the reward.
void NotManager::check_period(int64_t now_utc_ms, TimeSource source) {
    ProfileStore& prefs = *services().prefs;
    std::string why;
    if (!hours_since_claim(now_utc_ms, source, hour, why)) {
        if (!warned_unusable_)
            services().log->warning("daily reward: " + why + "; the offer counts as due");
        warned_unusable_ = true;
        hour = _hour_time;
    }
    if (hour >= _hour_time && prefs.get_int(profile_key::daily_drawn) == 0) {
        prefs.set_int(profile_key::daily_kind, random().range(0, 3));
        prefs.set_int(profile_key::daily_drawn, 1);
    }
}

// Up to a period ahead of the trusted time a claim stands, and the label counts the extra hours;
// further ahead only a bad time once received can have written it. The device clock may be set
// anywhere, so only the trusted time judges.
bool NotManager::hours_since_claim(int64_t now_utc_ms, TimeSource source, double& hours,
                                   std::string& why) const {
    auto last = parse_utc_text(services().prefs->get_string(profile_key::last_time));
    if (!last) {
        why = "the stored last_time cannot be read";
        return false;
    }
    hours = double(now_utc_ms - *last) / ms_per_hour;
    if (source == TimeSource::trusted && hours < -_hour_time) {
        why = "the stored last_time lies " + format_number(std::floor(-hours)) +
              " hours ahead of the trusted time";
        return false;
    }
    return true;
}

void NotManager::show_offered_icon() {
    int kind = services().prefs->get_int(profile_key::daily_kind);
    if (kind < 0 || kind >= int(icon_deily.size())) return;  // a damaged profile shows none
    if (Object* icon = icon_deily[size_t(kind)]) icon->set_active(true);
}

// 10. The reminder: 24 hours after the device's local time now.
void NotManager::schedule_reminder() {
    bool english = services().prefs->get_string(profile_key::language) == language_code::english;
    const Clock& clock = *services().clock;
    int64_t local_now = clock.utc_ms() + int64_t(clock.local_offset_minutes()) * 60 * 1000;
    CreateNotification(english ? "Daily Reward" : "Ежедневная Награда",
                       english ? "The daily reward is now available to you again!"
                               : "Вам снова стал доступен ежедневный бонус!",
                       local_now + reminder_delay_ms);
}

}  // namespace sky
