// The window's services: each backend made once, in the order its neighbours need it.
#include "app/game/desktop_services.h"

#include "platform/desktop/notifier.h"
#include "platform/posix/data_dir.h"
#include "platform/services/profile_keys.h"

namespace sky {

namespace {

// `wanted` when it is a folder or can be made one; else "", said once.
std::string usable_folder(const std::string& wanted, Log& log) {
    if (!wanted.empty() && ensure_dir(wanted)) return wanted;
    log.warning("no data folder; this run keeps nothing");
    return "";
}

}  // namespace

DesktopServices::DesktopServices(const std::string& data_dir, bool trust_local_clock,
                                 HouseAdvertSettings advert_settings)
    : data(usable_folder(data_dir, log)),
      prefs(data.empty() ? nullptr : std::make_unique<FileProfileStore>(data, log)),
      analytics(data.empty() ? nullptr : std::make_unique<EventLogAnalytics>(data, &clock, log)),
      notifications(data.empty() ? nullptr
                                 : std::make_unique<ReminderQueue>(data, &clock, log,
                                                                   make_libnotify_service())),
      sntp(SntpSettings{}, &clock, log),
      local_time(clock),
      network_time(trust_local_clock ? static_cast<NetworkTime&>(local_time)
                                     : static_cast<NetworkTime&>(sntp)),
      adverts(clock, advert_settings),
      browser(log) {}

Services DesktopServices::view() {
    Services s;
    s.prefs = &profile();
    s.analytics = analytics ? static_cast<Analytics*>(analytics.get()) : &doubles.analytics;
    s.adverts = &adverts;
    s.notifications =
        notifications ? static_cast<Notifications*>(notifications.get()) : &doubles.notifications;
    s.network_time = &network_time;
    s.browser = &browser;
    s.clock = &clock;
    s.log = &log;
    return s;
}

ProfileStore& DesktopServices::profile() {
    return prefs ? static_cast<ProfileStore&>(*prefs) : doubles.prefs;
}

bool DesktopServices::russian() {
    return profile().get_string(profile_key::language) == language_code::russian;
}

}  // namespace sky
