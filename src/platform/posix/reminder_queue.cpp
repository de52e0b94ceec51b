// The reminder queue: a small durable file of reminders, shown through the notification service.
#include "platform/posix/reminder_queue.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/services/files.h"

namespace sky {

namespace {

bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Replaces `path` whole or not at all.
bool replace_file(const std::string& folder, const std::string& path, const std::string& data) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = write_all(fd, data) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string text_field(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// One reminder of the file; false when it is not one.
bool parse_reminder(const nlohmann::json& item, Notification& n, std::string& why) {
    auto when = item.is_object() ? item.find("deliver_local_ms") : item.end();
    if (when == item.end() || !when->is_number_integer()) {
        why = "a reminder without a delivery time";
        return false;
    }
    n.title = text_field(item, "title");
    n.body = text_field(item, "body");
    n.large_icon = text_field(item, "large_icon");
    n.channel = text_field(item, "channel");
    // A count above the signed range (2^64-1 would read as -1, due at once) is simply late.
    bool too_big = when->is_number_unsigned() &&
                   when->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max());
    n.deliver_local_ms = too_big ? std::numeric_limits<int64_t>::max() : when->get<int64_t>();
    return true;
}

}  // namespace

ReminderQueue::ReminderQueue(std::string folder, const Clock* clock, Log& log,
                             std::unique_ptr<NotificationService> service,
                             NotificationSettings settings)
    : folder_(std::move(folder)),
      clock_(clock),
      log_(log),
      service_(std::move(service)),
      settings_(std::move(settings)) {
    path_ = folder_ + "/" + settings_.file_name;
    load();
    std::string why;
    available_ = service_->open(settings_.app_name, why);
    if (!available_) log_.warning("notifications: none here (" + why + ")");
}

void ReminderQueue::initialize(const std::vector<NotificationChannel>& channels) {
    channels_ = channels;
}

bool ReminderQueue::schedule(const Notification& n) {
    if (!available_) return false;
    if (std::string why; !admit(n, why)) {
        log_.warning("notifications: \"" + n.title + "\" is not queued: " + why);
        return false;
    }
    Reminder r{n};
    if (r.n.channel.empty() && !channels_.empty()) r.n.channel = channels_.front().id;
    queue_.push_back(std::move(r));
    if (save()) {
        service_->queued();
        if (on_change_) on_change_();
        return true;
    }
    queue_.pop_back();
    return false;
}

void ReminderQueue::poll() { show_due(); }

// The reminders whose local time has come, in queue order, a few per poll; one that fails waits
// its retry time and does not hold up the others.
void ReminderQueue::show_due() {
    if (!available_ || queue_.empty()) return;
    int64_t local_ms = local_now_ms();
    int64_t now_us = clock_->monotonic_us();
    bool changed = false;
    int asked = 0;
    for (size_t i = 0; i < queue_.size() && asked < max_shown_per_poll;) {
        Reminder& r = queue_[i];
        if (r.n.deliver_local_ms > local_ms || r.retry_at_us > now_us) {
            ++i;
            continue;
        }
        std::string why;
        ++asked;
        ShowResult result = service_->show(r.n, why);
        if (result == ShowResult::no_service) {
            lose_service(why);
            break;
        }
        if (result == ShowResult::failed) {
            log_.warning("notifications: could not show \"" + r.n.title + "\": " + why);
            r.retry_at_us = now_us + settings_.retry_after_ms * 1000;
            ++i;
            continue;
        }
        queue_.erase(queue_.begin() + ptrdiff_t(i));
        changed = true;
    }
    // Shown before saved: a crash in between shows a reminder twice rather than never.
    if (!changed) return;
    save();
    if (on_change_) on_change_();
}

size_t ReminderQueue::due_now() const {
    int64_t local_ms = local_now_ms();
    size_t n = 0;
    for (auto& r : queue_) n += r.n.deliver_local_ms <= local_ms;
    return n;
}

std::optional<int64_t> ReminderQueue::next_due_utc_ms() const {
    int64_t local_ms = local_now_ms();
    std::optional<int64_t> next;
    for (auto& r : queue_) {
        if (r.n.deliver_local_ms > local_ms && (!next || r.n.deliver_local_ms < *next))
            next = r.n.deliver_local_ms;
    }
    if (!next) return std::nullopt;
    return *next - int64_t(clock_->local_offset_minutes()) * 60000;
}

void ReminderQueue::lose_service(const std::string& why) {
    available_ = false;
    log_.warning("notifications: they are no longer shown (" + why + ")");
}

// A missing file is an empty queue. A damaged one is kept aside; what could be read stays queued.
void ReminderQueue::load() {
    std::string why;
    if (!read(why)) keep_aside(why);
}

// False when the file is damaged, saying why; the sound reminders in it are queued all the same.
bool ReminderQueue::read(std::string& why) {
    std::string text, read_why;
    if (!read_file(path_, 64 << 20, text, read_why)) return true;  // none yet, or unreadable
    auto j = nlohmann::json::parse(text, nullptr, false);
    auto list = j.is_object() ? j.find("reminders") : j.end();
    if (j.is_discarded() || list == j.end() || !list->is_array()) {
        why = "not a list of reminders";
        return false;
    }
    size_t refused = 0;
    for (auto& item : *list) {
        Reminder r;
        std::string item_why;
        if (parse_reminder(item, r.n, item_why) && admit(r.n, item_why)) {
            queue_.push_back(std::move(r));
        } else if (refused++ == 0) {
            why = item_why;
        }
    }
    if (refused == 0) return true;
    why = std::to_string(refused) + " of its reminders refused, the first: " + why;
    return false;
}

// Whether one more reminder fits the queue's bounds.
bool ReminderQueue::admit(const Notification& n, std::string& why) const {
    if (queue_.size() >= max_queued) {
        why = "the queue is full (" + std::to_string(max_queued) + ")";
        return false;
    }
    if (n.deliver_local_ms > local_now_ms() + max_ahead_ms) {
        why = "due more than a year ahead";
        return false;
    }
    return true;
}

// The damaged file stays for whoever wants to look at it; what was read of it is written anew.
void ReminderQueue::keep_aside(const std::string& why) {
    std::string aside = path_ + ".damaged";
    bool kept = ::rename(path_.c_str(), aside.c_str()) == 0;
    std::string where = kept ? "it is kept as " + aside
                             : std::string("it cannot be kept aside: ") + strerror(errno);
    log_.warning("notifications: " + path_ + " is damaged (" + why + "); " + where + "; " +
                 std::to_string(queue_.size()) + " reminders read from it stay queued");
    if (kept && !queue_.empty()) save();
}

int64_t ReminderQueue::local_now_ms() const {
    return clock_->utc_ms() + int64_t(clock_->local_offset_minutes()) * 60000;
}

bool ReminderQueue::save() {
    auto list = nlohmann::json::array();
    for (auto& r : queue_) {
        list.push_back({{"title", r.n.title},
                        {"body", r.n.body},
                        {"large_icon", r.n.large_icon},
                        {"channel", r.n.channel},
                        {"deliver_local_ms", r.n.deliver_local_ms}});
    }
    nlohmann::json j = {{"reminders", std::move(list)}};
    std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (replace_file(folder_, path_, text)) return true;
    log_.warning("notifications: cannot write " + path_ + ": " + strerror(errno));
    return false;
}

}  // namespace sky
