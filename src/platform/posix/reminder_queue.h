#pragma once
// Reminders kept until they are due. A page cannot show anything while the game is closed (a
// desktop can be woken for it: platform/desktop/reminder_scheduler.h), so scheduled reminders
// wait in a small queue file in the data folder
// (replaced whole: temp file, fsync, rename, fsync of the folder) and `poll()` shows each one
// through the notification service once its device-local time has come, the first poll after
// start-up included, so a reminder that fell due while the game was closed is shown when it
// opens.
//
// The service is asked for once, at construction. Without one `available()` is false, one line
// says so and the game goes on; the queue stays on disk for a run that has one. A reminder
// leaves the queue only once shown.
//
// The queue is bounded: at most `max_queued` reminders, none due more than `max_ahead_ms` ahead,
// and at most `max_shown_per_poll` shown in one poll, so a frame never waits on many showings.
// A file that cannot be read whole, or holds a reminder outside those bounds, is damaged: it is
// kept aside as `<file>.damaged`, and the reminders that could be read are written anew.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/net_settings.h"
#include "platform/services/services.h"

namespace sky {

enum class ShowResult {
    shown,
    failed,      // this reminder, this time; tried again later
    no_service,  // nobody shows notifications here any more
};

// What shows a reminder: the desktop's notification daemon, the browser, or a stand-in in tests.
class NotificationService {
public:
    virtual ~NotificationService() = default;
    // False when there is no notification service; `why` then says what is missing.
    virtual bool open(const std::string& app_name, std::string& why) = 0;
    // A reminder was just queued, which the game does only once the player agreed to them: the
    // moment a browser may ask for its own permission.
    virtual void queued() {}
    virtual ShowResult show(const Notification& n, std::string& why) = 0;
};

class ReminderQueue final : public Notifications {
public:
    static constexpr size_t max_queued = 64;
    static constexpr int64_t max_ahead_ms = int64_t(366) * 24 * 3600 * 1000;
    static constexpr int max_shown_per_poll = 3;

    ReminderQueue(std::string folder, const Clock* clock, Log& log,
                  std::unique_ptr<NotificationService> service, NotificationSettings settings = {});

    bool available() const override { return available_; }
    void initialize(const std::vector<NotificationChannel>& channels) override;
    // True once the reminder is durably queued.
    bool schedule(const Notification& n) override;
    void poll() override;

    size_t queued() const { return queue_.size(); }
    // Reminders whose time has come but which are still queued (not shown yet, or failed).
    size_t due_now() const;
    // When the earliest reminder not yet due falls due, in UTC at today's zone offset; none
    // when no reminder waits for a later time.
    std::optional<int64_t> next_due_utc_ms() const;
    // Called whenever reminders join or leave the queue, so something outside the game can wake
    // it for the next one.
    void on_change(std::function<void()> observer) { on_change_ = std::move(observer); }
    const std::string& path() const { return path_; }

private:
    struct Reminder {
        Notification n;
        int64_t retry_at_us = 0;  // after a failed showing; not kept on disk
    };

    void load();
    [[nodiscard]] bool read(std::string& why);
    [[nodiscard]] bool admit(const Notification& n, std::string& why) const;
    void keep_aside(const std::string& why);
    bool save();
    int64_t local_now_ms() const;
    void show_due();
    void lose_service(const std::string& why);

    std::string folder_, path_;
    const Clock* clock_;
    Log& log_;
    std::unique_ptr<NotificationService> service_;
    NotificationSettings settings_;
    bool available_ = false;
    std::vector<NotificationChannel> channels_;
    std::vector<Reminder> queue_;
    std::function<void()> on_change_;
};

}  // namespace sky
