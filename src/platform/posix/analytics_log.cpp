// Analytics as a local event log: one JSON line per event, written in batches.
#include "platform/posix/analytics_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/posix/data_dir.h"

namespace sky {

namespace {

std::string random_session_id() {
    std::random_device device;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", unsigned(device()));
        id += part;
    }
    return id;
}

std::string iso_utc(int64_t unix_ms) {
    int64_t s = unix_ms / 1000, ms = unix_ms % 1000;
    if (ms < 0) s -= 1, ms += 1000;
    time_t t = time_t(s);
    tm parts{};
    gmtime_r(&t, &parts);
    char text[40];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", int(ms));
    return text;
}

void sync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The length of the file up to and including its last newline, or -1 when it cannot be read.
off_t whole_lines_length(int fd, off_t size) {
    char chunk[4096];
    for (off_t end = size; end > 0;) {
        off_t start = end > off_t(sizeof chunk) ? end - off_t(sizeof chunk) : 0;
        if (::pread(fd, chunk, size_t(end - start), start) != end - start) return -1;
        for (off_t i = end - start; i > 0; --i)
            if (chunk[i - 1] == '\n') return start + i;
        end = start;
    }
    return 0;
}

}  // namespace

EventLogAnalytics::EventLogAnalytics(std::string folder, const Clock* clock, Log& log,
                                     AnalyticsSettings settings)
    : folder_(std::move(folder)),
      clock_(clock),
      log_(log),
      settings_(std::move(settings)),
      session_(random_session_id()),
      last_write_us_(std::numeric_limits<int64_t>::min() / 2) {
    path_ = folder_ + "/" + settings_.file_name;
}

EventLogAnalytics::~EventLogAnalytics() {
    size_t left = buffer_.size() + 1;
    while (!buffer_.empty() && buffer_.size() < left) {
        left = buffer_.size();
        write_buffered();
    }
    if (fd_ >= 0) ::close(fd_);
}

void EventLogAnalytics::check_and_fix_dependencies(std::function<void(bool ok)> done) {
    checks_.push_back(std::move(done));
}

void EventLogAnalytics::set_collection_enabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_) return;
    buffer_ += held_;
    held_.clear();
}

void EventLogAnalytics::log_event(std::string_view name) {
    std::string quoted = nlohmann::json(std::string(name))
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string line = "{\"name\":" + quoted + ",\"time\":\"" + iso_utc(clock_->utc_ms()) +
                       "\",\"session\":\"" + session_ + "\"}\n";
    (enabled_ ? buffer_ : held_) += line;
}

void EventLogAnalytics::poll() {
    run_checks();
    write_when_due();
}

// 1. Checks asked for since the last poll learn whether the log can be written.
void EventLogAnalytics::run_checks() {
    if (checks_.empty()) return;
    auto checks = std::move(checks_);
    checks_.clear();
    bool ok = ensure_dir(folder_) && open_file();
    if (!ok) log_.warning("analytics: cannot write " + path_ + ": " + strerror(errno));
    for (auto& done : checks) done(ok);
}

// 2. One write and fsync of everything buffered, when enough has waited long enough.
void EventLogAnalytics::write_when_due() {
    if (buffer_.empty()) return;
    bool full = buffer_.size() >= settings_.flush_bytes;
    bool late = clock_->monotonic_us() - last_write_us_ >= settings_.flush_interval_ms * 1000;
    if (full || late) write_buffered();
}

bool EventLogAnalytics::open_file() {
    if (fd_ >= 0) return true;
    bool existed = ::access(path_.c_str(), F_OK) == 0;
    // Readable by its owner only, like the profile.
    fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    if (!existed) sync_folder(folder_);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return true;
    if ((st.st_mode & 077) != 0) ::fchmod(fd_, 0600);  // made 0644 by an older build
    cut_torn_line(st.st_size);
    return true;
}

// A run that died halfway through a line (a power cut, a kill) leaves the half line last: cut
// it, so no reader ever sees it and the next line is not glued onto it.
void EventLogAnalytics::cut_torn_line(off_t size) {
    off_t whole = whole_lines_length(fd_, size);
    if (whole == size) return;
    if (whole >= 0 && ::ftruncate(fd_, whole) == 0) {
        log_.warning("analytics: cut " + std::to_string(size - whole) +
                     " bytes of an unfinished line from " + path_);
        return;
    }
    // Cannot cut it: at least end it, so the lines that follow stay whole.
    log_.warning("analytics: cannot cut an unfinished line from " + path_ + ": " + strerror(errno));
    buffer_ = '\n' + buffer_;
}

bool EventLogAnalytics::write_buffered() {
    last_write_us_ = clock_->monotonic_us();
    ssize_t n = open_file() ? ::write(fd_, buffer_.data(), buffer_.size()) : -1;
    if (n > 0) buffer_.erase(0, size_t(n));
    bool ok = n > 0 && ::fsync(fd_) == 0;
    if (!ok && !failing_) log_.warning("analytics: cannot write " + path_ + ": " + strerror(errno));
    failing_ = !ok;
    return ok;
}

}  // namespace sky
