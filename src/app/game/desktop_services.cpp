// The window's services: each backend made once, in the order its neighbours need it.
#include "app/game/desktop_services.h"

#include <filesystem>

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

// The timer outlives this run and starts in another folder: it wants the folder's full path.
std::string full_path(const std::string& folder) {
    // A path that cannot be resolved goes on as given.
    std::error_code error;
    auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
    return error ? folder : path.string();
}

}  // namespace

// Members are built in the order the header declares them, not as listed here: log before data,
// data before the backends that test it, sntp and local_time before network_time, which is handed
// one of them. The tests read data, not data_dir, so a folder that could not be made counts as
// none.
DesktopServices::DesktopServices(const std::string& data_dir, bool trust_local_clock,
                                 HouseAdvertSettings advert_settings)
    : data(usable_folder(data_dir, log)),
      prefs(data.empty() ? nullptr : std::make_unique<FileProfileStore>(data, log)),
      match_save(data.empty() ? nullptr : std::make_unique<FileSaveSlot>(data, log)),
      analytics(data.empty() ? nullptr : std::make_unique<EventLogAnalytics>(data, &clock, log)),
      reminders_held(data.empty() ? nullptr : std::make_unique<ReminderHold>(data)),
      notifications(data.empty() ? nullptr
                                 : std::make_unique<ReminderQueue>(data, &clock, log,
                                                                   make_libnotify_service())),
      wake(data.empty()
               ? nullptr
               : std::make_unique<SystemdReminderTimer>(own_program(), full_path(data), log)),
      sntp(SntpSettings{}, &clock, log),
      local_time(clock),
      network_time(trust_local_clock ? static_cast<NetworkTime&>(local_time)
                                     : static_cast<NetworkTime&>(sntp)),
      adverts(clock, advert_settings),
      browser(log) {
    adverts.keep_count_in(profile());
    // wake hangs on the same test of data as notifications, so it is set whenever this callback
    // can run. The callback holds this object's address, which copying would not carry over.
    if (notifications)
        notifications->on_change([this] { wake->arrange(notifications->next_due_utc_ms()); });
}

void DesktopServices::first_frame_shown() {
    network_time.first_frame_shown();
    if (notifications) wake->arrange(notifications->next_due_utc_ms());
}

// The pointers are borrowed from this object, from its own backends or from doubles, so the result
// must not outlive it.
Services DesktopServices::view() {
    Services s;
    s.prefs = &profile();
    s.analytics = analytics ? static_cast<Analytics*>(analytics.get()) : &doubles.analytics;
    s.save = match_save ? static_cast<SaveSlot*>(match_save.get()) : &doubles.save;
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

int show_due_reminders(const std::string& data_dir) {
    ConsoleLog log;
    SystemClock clock;
    std::error_code error;
    // Unlike the window, this run does not create a missing folder. With the error_code form, a
    // path that cannot be examined counts as no folder instead of throwing.
    if (data_dir.empty() || !std::filesystem::is_directory(data_dir, error)) {
        log.warning("reminders: no data folder \"" + data_dir + "\" to show them from");
        return 1;
    }
    // Checked before the queue is opened, so this run leaves the reminders to a window that is
    // already showing them.
    ReminderHold hold(data_dir);
    if (hold.busy()) {
        log.debug("reminders: the game is open and shows them itself");
        return 0;
    }
    ReminderQueue queue(data_dir, &clock, log, make_libnotify_service());
    // A poll shows a few; a run shows all that are due.
    for (size_t before = 0; queue.available() && queue.due_now() > 0 && queue.queued() != before;) {
        // The loop goes on only while polls shorten the queue. With 5 due and 2 shown a poll it
        // goes 5, 3, 1, 0; if a poll shows none, queued() still equals before and the loop ends
        // instead of spinning.
        before = queue.queued();
        queue.poll();
    }
    // Comes after the loop, so the next due time is that of what is still queued, and is done even
    // when some reminders could not be shown.
    SystemdReminderTimer(own_program(), full_path(data_dir), log).arrange(queue.next_due_utc_ms());
    return queue.due_now() == 0 ? 0 : 1;
}

}  // namespace sky
