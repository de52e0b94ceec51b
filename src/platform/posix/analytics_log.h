#pragma once
// Analytics kept on the device: each event becomes one JSON line in an append-only log in the
// data folder, {"name": ..., "time": "<UTC ISO-8601>", "session": "<id of this run>"}. The log
// is readable by its owner only (0600); every line in it is whole, since opening it cuts the
// unfinished line a run that died mid-write left last.
//
// Logging never touches the disk. `poll()` writes what is buffered in one write and fsyncs it,
// at most once every `flush_interval_ms`, or at once when `flush_bytes` are waiting; the
// destructor writes the rest. Events logged while collection is off wait in memory and are
// written once it is on; those still waiting at destruction were never allowed out and are
// dropped.
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/posix/net_settings.h"
#include "platform/services/services.h"

namespace sky {

class EventLogAnalytics final : public Analytics {
public:
    EventLogAnalytics(std::string folder, const Clock* clock, Log& log,
                      AnalyticsSettings settings = {});
    ~EventLogAnalytics() override;
    EventLogAnalytics(const EventLogAnalytics&) = delete;
    EventLogAnalytics& operator=(const EventLogAnalytics&) = delete;

    // Done reports, at the next poll, whether the event log can be written (creating the folder
    // when it is missing).
    void check_and_fix_dependencies(std::function<void(bool ok)> done) override;
    void set_collection_enabled(bool enabled) override;
    void log_event(std::string_view name) override;
    void poll() override;

    const std::string& session() const { return session_; }
    const std::string& path() const { return path_; }

private:
    void run_checks();
    void write_when_due();
    bool open_file();
    void cut_torn_line(off_t size);
    bool write_buffered();

    std::string folder_, path_;
    const Clock* clock_;
    Log& log_;
    AnalyticsSettings settings_;
    std::string session_;

    bool enabled_ = false;
    std::string held_;    // lines logged while collection is off
    std::string buffer_;  // lines waiting for the disk
    int64_t last_write_us_;
    int fd_ = -1;
    bool failing_ = false;  // the last write failed; said once in the log until one succeeds
    std::vector<std::function<void(bool)>> checks_;
};

}  // namespace sky
