#pragma once
// The services the window's game runs on, and the one place their backends are made: the
// desktop's own where they exist (the profile file, the event log and the reminders' queue in
// the data folder, SNTP or the local clock, the house adverts, libnotify, the systemd timer
// that wakes the game for a reminder, the system browser, the system clock and the console
// log), the headless doubles where a run keeps nothing.
//
// Make it before the Runtime and let it outlive it: the Runtime flushes the profile at the end
// of every frame and once more when it goes, so a window that loses focus or closes has
// nothing left unsaved.
#include <memory>
#include <string>

#include "app/game/network_time.h"
#include "platform/desktop/browser.h"
#include "platform/desktop/reminder_scheduler.h"
#include "platform/desktop/sntp.h"
#include "platform/headless/doubles.h"
#include "platform/posix/analytics_log.h"
#include "platform/posix/console_log.h"
#include "platform/posix/house_adverts.h"
#include "platform/posix/profile_file.h"
#include "platform/posix/reminder_queue.h"
#include "platform/posix/save_file.h"
#include "platform/posix/system_clock.h"

namespace sky {

struct DesktopServices {
    // `data_dir` as resolve_data_dir gave it; "" or a folder that cannot be made keeps
    // nothing. `local_time` trusts this computer's clock instead of the time servers.
    DesktopServices(const std::string& data_dir, bool local_time,
                    HouseAdvertSettings advert_settings = {});
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    ConsoleLog log;
    SystemClock clock;
    HeadlessServices doubles;  // stand in for the four below when there is no data folder
    std::string data;          // the data folder; "" when this run keeps nothing
    std::unique_ptr<FileProfileStore> prefs;
    std::unique_ptr<FileSaveSlot> match_save;
    std::unique_ptr<EventLogAnalytics> analytics;
    std::unique_ptr<ReminderHold> reminders_held;  // this window shows the folder's reminders
    std::unique_ptr<ReminderQueue> notifications;
    std::unique_ptr<ReminderScheduler> wake;  // re-armed whenever the queue changes
    SntpTime sntp;
    LocalTime local_time;
    StartAfterFirstFrame network_time;  // sntp or local_time
    HouseAdverts adverts;
    SystemBrowser browser;

    // What the Runtime is made with: every service set.
    Services view();
    ProfileStore& profile();
    // The advert's card and the menu speak the profile's language.
    bool russian();
    // What may wait for the picture: the network, and the timer for the reminders queued
    // before this run.
    void first_frame_shown();
};

// `skyloop --show-due-reminders`, as the timer starts it: shows the reminders of `data_dir`
// whose time has come, re-arms the timer for the next, and exits without a window. 0 when
// nothing due is left unshown (or the game's window is open and shows them itself), 1 when some
// could not be shown and wait for the game's next start.
int show_due_reminders(const std::string& data_dir);

}  // namespace sky
