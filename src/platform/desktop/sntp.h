#pragma once
// Network time from SNTP servers over non-blocking UDP, driven by `poll()` from the frame loop.
//
// A request asks the servers one at a time until one gives a reply that passes every check,
// then ends; it also ends, as a failure, once every usable server was asked or the request
// timed out. After `start()` the client keeps itself in time: it asks again when the held time
// grows old or the last request failed, as soon as a server's back-off lets it. Between replies
// the time runs on the monotonic clock, so setting the device clock changes nothing.
//
// Names are resolved with getaddrinfo, which blocks: at most one name per poll, only when that
// server is about to be asked, and again only after it failed. Numeric addresses never wait.
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "platform/posix/net_settings.h"
#include "platform/services/services.h"

namespace sky {

class SntpTime final : public NetworkTime {
public:
    SntpTime(SntpSettings settings, const Clock* clock, Log* log);
    ~SntpTime() override;
    SntpTime(const SntpTime&) = delete;
    SntpTime& operator=(const SntpTime&) = delete;

    void start() override;
    int subscribe(std::function<void(bool ok, uint64_t ms)> handler) override;
    void unsubscribe(int handle) override;
    int64_t now_utc_ms() const override;
    void poll() override;

    bool synced() const { return synced_; }
    int64_t offset_ms() const {
        return offset_ms_;
    }  // network time − device time at the last reply

private:
    struct Server {
        TimeServer where;
        int fd = -1;
        sockaddr_storage addr{};
        socklen_t addr_len = 0;
        bool stopped = false;         // told us to go away (kiss-of-death)
        int64_t interval_us = 0;      // current back-off
        int64_t next_allowed_us = 0;  // monotonic time before which it is not asked
        bool awaiting = false;
        uint64_t sent_transmit = 0;  // our transmit timestamp, echoed back as originate
        int64_t sent_mono_us = 0;
        int64_t sent_device_ms = 0;
        bool tried = false;  // asked during the current request
    };

    void receive_replies();
    void expire_query();
    void begin_request_when_due();
    void send_next_query();
    void end_request_when_over();
    void report_held_time();

    const char* check_reply(Server& s, const unsigned char* p, size_t n,
                            const sockaddr_storage& from);
    bool resolve(Server& s);
    void server_failed(Server& s);
    void close_socket(Server& s);
    void begin_request();
    void end_request(bool ok);
    void report(bool ok);
    int64_t mono_us() const;

    SntpSettings settings_;
    const Clock* clock_;
    Log* log_;
    std::vector<Server> servers_;

    bool started_ = false;
    bool request_active_ = false;
    int64_t request_started_us_ = 0;
    bool report_pending_ = false;  // a start() answered from the time already held
    bool last_ok_ = false;

    bool synced_ = false;
    int64_t synced_network_ms_ = 0;  // network time at the moment of the last accepted reply
    int64_t synced_mono_us_ = 0;     // monotonic time at that moment
    int64_t offset_ms_ = 0;

    std::mt19937_64 random_{std::random_device{}()};
    int next_handle_ = 1;
    std::map<int, std::function<void(bool, uint64_t)>> handlers_;
};

}  // namespace sky
