#pragma once
// Every setting of the desktop's outside services in one place: time servers, timings, file
// names. Values, not code, so a build for a given store or network changes only this file.
#include <cstdint>
#include <string>
#include <vector>

namespace sky {

struct TimeServer {
    std::string host;  // a name or a numeric IPv4/IPv6 address
    uint16_t port = 123;
};

struct SntpSettings {
    std::vector<TimeServer> servers = {
        {"0.pool.ntp.org", 123},
        {"1.pool.ntp.org", 123},
        {"2.pool.ntp.org", 123},
        {"3.pool.ntp.org", 123},
    };
    int64_t reply_timeout_ms = 1500;    // one server's reply; then the next server is asked
    int64_t request_timeout_ms = 6000;  // a whole request, however many servers it waits on
    int64_t min_interval_ms = 15000;    // never ask one server more often than this
    int64_t max_interval_ms = 1024000;  // a failing server's back-off stops doubling here
    int64_t resync_after_ms = 1800000;  // a held network time older than this is asked anew
};

struct AnalyticsSettings {
    std::string file_name = "events.jsonl";
    int64_t flush_interval_ms = 2000;  // buffered events reach the disk at most this late
    size_t flush_bytes = 4096;         // or as soon as this much is buffered
};

struct NotificationSettings {
    std::string file_name = "reminders.json";
    std::string app_name = "Skyloop";
    int64_t retry_after_ms = 60000;  // a reminder whose showing failed is tried again after this
};

}  // namespace sky
