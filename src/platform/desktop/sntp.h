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
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "platform/posix/net_settings.h"
#include "platform/services/services.h"

namespace sky {

// The date this program was built, in Unix seconds: no network time before it is believed, nor
// any more than `sntp_years_after_build` after it. The build sets it from the commit's date
// (SOURCE_DATE_EPOCH when given), so the same sources always build the same program.
extern const int64_t sntp_build_unix_s;
inline constexpr int sntp_years_after_build = 20;

// What a reply said, once read. Times in the 64-bit NTP format (seconds since 1900 in the high
// half), and in Unix milliseconds of the era the build date picks.
struct SntpReply {
    int stratum = 0;
    uint64_t receive = 0;   // when the server had our query
    uint64_t transmit = 0;  // when it sent its answer
    int64_t receive_unix_ms = 0;
    int64_t transmit_unix_ms = 0;
    std::string kiss_code;  // stratum 0: why the server sends us away (RATE, DENY, ...), printable
};

// Whether `packet` is a server's sound answer to the query we sent with transmit time
// `originate`: the checks of RFC 4330 and, as chrony makes them, sane timestamps, a root
// distance of at most 3 s and a date between the build date and 20 years after it. NTP seconds
// wrap every 136 years (the first time in 2036); they are read in the 136 years around the build
// date. No socket and no state: the fuzz target calls it as the client does.
[[nodiscard]] bool check_sntp_reply(const unsigned char* packet, size_t size, uint64_t originate,
                                    int64_t build_unix_s, SntpReply& reply, std::string& why);

class SntpTime final : public NetworkTime {
public:
    SntpTime(SntpSettings settings, const Clock* clock, Log& log,
             int64_t build_unix_s = sntp_build_unix_s);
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

    [[nodiscard]] bool check_reply(Server& s, const unsigned char* p, size_t n,
                                   const sockaddr_storage& from, std::string& why);
    void accept_reply(Server& s, const SntpReply& reply);
    bool resolve(Server& s);
    void server_failed(Server& s);
    void close_socket(Server& s);
    void begin_request();
    void end_request(bool ok);
    void report(bool ok);
    int64_t mono_us() const;

    SntpSettings settings_;
    const Clock* clock_;
    Log& log_;
    int64_t build_unix_s_;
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
