#include "platform/posix/reminder_queue.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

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

}  // namespace

ReminderQueue::ReminderQueue(std::string folder, const Clock* clock, Log* log,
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
    if (!available_ && log_) log_->warning("notifications: none here (" + why + ")");
}

void ReminderQueue::initialize(const std::vector<NotificationChannel>& channels) {
    channels_ = channels;
}

bool ReminderQueue::schedule(const Notification& n) {
    if (!available_) return false;
    Reminder r{n};
    if (r.n.channel.empty() && !channels_.empty()) r.n.channel = channels_.front().id;
    queue_.push_back(std::move(r));
    if (save()) {
        service_->queued();
        return true;
    }
    queue_.pop_back();
    return false;
}

void ReminderQueue::poll() { show_due(); }

// Every reminder whose local time has come, in queue order; one that fails waits its retry
// time and does not hold up the others.
void ReminderQueue::show_due() {
    if (!available_ || queue_.empty()) return;
    int64_t local_ms = clock_->utc_ms() + int64_t(clock_->local_offset_minutes()) * 60000;
    int64_t now_us = clock_->monotonic_us();
    bool changed = false;
    for (size_t i = 0; i < queue_.size();) {
        Reminder& r = queue_[i];
        if (r.n.deliver_local_ms > local_ms || r.retry_at_us > now_us) {
            ++i;
            continue;
        }
        std::string why;
        ShowResult result = service_->show(r.n, why);
        if (result == ShowResult::no_service) {
            lose_service(why);
            break;
        }
        if (result == ShowResult::failed) {
            if (log_) log_->warning("notifications: could not show \"" + r.n.title + "\": " + why);
            r.retry_at_us = now_us + settings_.retry_after_ms * 1000;
            ++i;
            continue;
        }
        queue_.erase(queue_.begin() + ptrdiff_t(i));
        changed = true;
    }
    // Shown before saved: a crash in between shows a reminder twice rather than never.
    if (changed) save();
}

void ReminderQueue::lose_service(const std::string& why) {
    available_ = false;
    if (log_) log_->warning("notifications: they are no longer shown (" + why + ")");
}

void ReminderQueue::load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    auto list = j.is_object() ? j.find("reminders") : j.end();
    if (j.is_discarded() || list == j.end() || !list->is_array()) {
        if (log_) log_->warning("notifications: " + path_ + " is damaged; its reminders are lost");
        return;
    }
    for (auto& item : *list) {
        if (!item.is_object()) continue;
        auto when = item.find("deliver_local_ms");
        if (when == item.end() || !when->is_number_integer()) continue;
        Reminder r;
        r.n.title = text_field(item, "title");
        r.n.body = text_field(item, "body");
        r.n.large_icon = text_field(item, "large_icon");
        r.n.channel = text_field(item, "channel");
        r.n.deliver_local_ms = when->get<int64_t>();
        queue_.push_back(std::move(r));
    }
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
    if (log_) log_->warning("notifications: cannot write " + path_ + ": " + strerror(errno));
    return false;
}

}  // namespace sky
