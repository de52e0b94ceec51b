// SNTP client: queries, the checks every reply must pass, and the trusted time they give.
#include "platform/desktop/sntp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace sky {

namespace {

constexpr int64_t ntp_to_unix_s = 2208988800;  // 1900-01-01 to 1970-01-01
constexpr size_t packet_size = 48;

uint64_t ntp_from_unix_ms(int64_t unix_ms) {
    int64_t s = unix_ms / 1000, ms = unix_ms % 1000;
    if (ms < 0) s -= 1, ms += 1000;
    auto sec = uint32_t(uint64_t(s + ntp_to_unix_s));  // wraps into the next era after 2036
    auto frac = uint32_t((uint64_t(ms) << 32) / 1000);
    return (uint64_t(sec) << 32) | frac;
}

// NTP seconds name one moment in each era of 2^32 s; the moment meant is the one in the era
// that starts 2^31 s (68 years) before the build date. Until 2104 that is RFC 4330's rule (the
// top bit clear means the era from 2036 on), and it keeps working after.
int64_t unix_ms_from_ntp(uint64_t t, int64_t build_unix_s) {
    int64_t first = build_unix_s - (int64_t(1) << 31);
    auto first_ntp = uint32_t(uint64_t(first + ntp_to_unix_s));
    int64_t s = first + int64_t(uint32_t(uint32_t(t >> 32) - first_ntp));
    auto frac = uint32_t(t);
    return s * 1000 + int64_t((uint64_t(frac) * 1000 + (uint64_t(1) << 31)) >> 32);
}

uint64_t read_u64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

uint32_t read_u32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void write_u64(unsigned char* p, uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) p[i] = uint8_t(v);
}

bool same_endpoint(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        auto& x = reinterpret_cast<const sockaddr_in&>(a);
        auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port &&
               std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

std::string name_of(const TimeServer& t) { return t.host + ":" + std::to_string(t.port); }

constexpr int64_t seconds_per_year = 36525 * 864;          // 365.25 days
constexpr uint64_t max_server_hold = uint64_t(4) << 32;    // 4 s in NTP units, as chrony allows
constexpr uint64_t max_root_distance = uint64_t(3) << 16;  // 3 s in the 16.16 header fields

}  // namespace

#ifndef SKYLOOP_BUILD_UNIX_S
#error "SKYLOOP_BUILD_UNIX_S, the build date in Unix seconds, is set by CMakeLists.txt"
#endif
const int64_t sntp_build_unix_s = SKYLOOP_BUILD_UNIX_S;

bool check_sntp_reply(const unsigned char* p, size_t n, uint64_t originate, int64_t build_unix_s,
                      SntpReply& reply, std::string& why) {
    auto refuse = [&](std::string reason) {
        why = std::move(reason);
        return false;
    };
    if (n < packet_size) return refuse("too short");
    if (read_u64(p + 24) != originate) return refuse("originate time is not ours");
    int leap = p[0] >> 6, version = (p[0] >> 3) & 7, mode = p[0] & 7;
    reply.stratum = p[1];
    if (mode != 4) return refuse("not a server reply");
    if (version != 3 && version != 4) return refuse("unknown version");
    if (reply.stratum == 0) {
        // Kiss-of-death: the server wants no more queries from us (RATE, DENY, RSTR, ...).
        reply.kiss_code.assign(reinterpret_cast<const char*>(p + 12), 4);
        for (auto& c : reply.kiss_code) {
            if (c < 0x20 || c > 0x7e) c = '?';
        }
        return refuse("kiss-of-death " + reply.kiss_code);
    }
    if (reply.stratum > 15) return refuse("server not synchronised (stratum 16)");
    if (leap == 3) return refuse("server clock not synchronised (leap 3)");

    // Well formed is not enough: a server that lost its clock can send all of the above.
    reply.receive = read_u64(p + 32);
    reply.transmit = read_u64(p + 40);
    if (reply.receive == 0) return refuse("no receive time");
    if (reply.transmit == 0) return refuse("no transmit time");
    // Differences modulo 2^64 stay right across an era's end.
    auto hold = int64_t(reply.transmit - reply.receive);
    if (hold < 0) return refuse("transmit time before receive time");
    if (uint64_t(hold) > max_server_hold) return refuse("server held the query over 4 s");
    if (read_u64(p + 16) == 0) return refuse("no reference time");
    uint64_t root_delay = read_u32(p + 4), root_dispersion = read_u32(p + 8);
    if (root_delay / 2 + root_dispersion > max_root_distance)
        return refuse("root distance over 3 s");

    reply.receive_unix_ms = unix_ms_from_ntp(reply.receive, build_unix_s);
    reply.transmit_unix_ms = unix_ms_from_ntp(reply.transmit, build_unix_s);
    // Both, since the 4 s between them may span the end of the era they are read in.
    int64_t first_ms = build_unix_s * 1000;
    int64_t last_ms = (build_unix_s + sntp_years_after_build * seconds_per_year) * 1000;
    for (int64_t t : {reply.receive_unix_ms, reply.transmit_unix_ms}) {
        if (t < first_ms) return refuse("time before the build date");
        if (t > last_ms)
            return refuse("time more than " + std::to_string(sntp_years_after_build) +
                          " years after the build date");
    }
    return true;
}

SntpTime::SntpTime(SntpSettings settings, const Clock* clock, Log& log, int64_t build_unix_s)
    : settings_(std::move(settings)), clock_(clock), log_(log), build_unix_s_(build_unix_s) {
    for (auto& where : settings_.servers) {
        Server s;
        s.where = where;
        s.interval_us = settings_.min_interval_ms * 1000;
        servers_.push_back(std::move(s));
    }
}

SntpTime::~SntpTime() {
    for (auto& s : servers_) close_socket(s);
}

void SntpTime::start() {
    started_ = true;
    if (request_active_) return;
    if (synced_ && last_ok_ && mono_us() - synced_mono_us_ < settings_.resync_after_ms * 1000) {
        report_pending_ = true;
        return;
    }
    begin_request();
}

int SntpTime::subscribe(std::function<void(bool, uint64_t)> handler) {
    handlers_[next_handle_] = std::move(handler);
    return next_handle_++;
}

void SntpTime::unsubscribe(int handle) { handlers_.erase(handle); }

int64_t SntpTime::now_utc_ms() const {
    if (!synced_) return clock_->utc_ms();
    return synced_network_ms_ + (mono_us() - synced_mono_us_) / 1000;
}

void SntpTime::poll() {
    receive_replies();
    expire_query();
    begin_request_when_due();
    send_next_query();
    end_request_when_over();
    report_held_time();
}

// 1. Every datagram waiting on our sockets; the first that passes the checks ends the request.
void SntpTime::receive_replies() {
    unsigned char buf[512];
    for (auto& s : servers_) {
        for (int i = 0; i < 16 && s.fd >= 0; ++i) {
            sockaddr_storage from{};
            socklen_t from_len = sizeof from;
            ssize_t n = recvfrom(s.fd, buf, sizeof buf, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &from_len);
            if (n < 0) break;
            std::string why;
            if (check_reply(s, buf, size_t(n), from, why)) {
                end_request(true);
                continue;
            }
            log_.debug("sntp: reply from " + name_of(s.where) + " ignored: " + why);
        }
    }
}

// 2. A server that has not answered in time counts as failed; the next one is asked.
void SntpTime::expire_query() {
    for (auto& s : servers_) {
        if (s.awaiting && mono_us() - s.sent_mono_us >= settings_.reply_timeout_ms * 1000) {
            log_.debug("sntp: no reply from " + name_of(s.where));
            server_failed(s);
        }
    }
}

// 3. Keeping in time: a failed or old sync is asked again once a server may be asked.
void SntpTime::begin_request_when_due() {
    if (!started_ || request_active_) return;
    bool fresh =
        synced_ && last_ok_ && mono_us() - synced_mono_us_ < settings_.resync_after_ms * 1000;
    if (fresh) return;
    for (auto& s : servers_) {
        if (!s.stopped && s.next_allowed_us <= mono_us()) return begin_request();
    }
}

// 4. One query at a time, to the first server not yet asked in this request and out of back-off.
void SntpTime::send_next_query() {
    if (!request_active_) return;
    for (auto& s : servers_) {
        if (s.awaiting) return;
    }
    auto it = std::find_if(servers_.begin(), servers_.end(), [&](const Server& s) {
        return !s.stopped && !s.tried && s.next_allowed_us <= mono_us();
    });
    if (it == servers_.end()) return;
    Server& s = *it;
    s.tried = true;
    if (s.fd < 0 && !resolve(s)) return server_failed(s);

    // Low bits of the fraction are random so a forged reply cannot guess the originate time.
    s.sent_device_ms = clock_->utc_ms();
    uint64_t transmit = ntp_from_unix_ms(s.sent_device_ms) ^ (random_() & 0xffffffu);
    if (transmit == 0) transmit = 1;
    unsigned char p[packet_size] = {};
    p[0] = (0 << 6) | (4 << 3) | 3;  // no leap warning, version 4, client
    write_u64(p + 40, transmit);
    s.sent_mono_us = mono_us();
    s.sent_transmit = transmit;
    s.next_allowed_us = s.sent_mono_us + s.interval_us;
    if (sendto(s.fd, p, sizeof p, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&s.addr),
               s.addr_len) != ssize_t(sizeof p)) {
        log_.debug("sntp: cannot send to " + name_of(s.where) + ": " + strerror(errno));
        return server_failed(s);
    }
    s.awaiting = true;
}

// 5. A request fails when it ran out of time or of servers to ask.
void SntpTime::end_request_when_over() {
    if (!request_active_) return;
    if (mono_us() - request_started_us_ >= settings_.request_timeout_ms * 1000) {
        for (auto& s : servers_) {
            if (s.awaiting) server_failed(s);
        }
        return end_request(false);
    }
    for (auto& s : servers_) {
        if (s.awaiting || (!s.stopped && !s.tried)) return;
    }
    end_request(false);
}

// 6. A start() while the held time is fresh is answered from it, without asking anyone.
void SntpTime::report_held_time() {
    if (!report_pending_) return;
    report_pending_ = false;
    report(true);
}

// Whether the datagram is the awaited answer; a kiss-of-death also stops its server.
bool SntpTime::check_reply(Server& s, const unsigned char* p, size_t n,
                           const sockaddr_storage& from, std::string& why) {
    if (!same_endpoint(from, s.addr)) {
        why = "not from the address asked";
        return false;
    }
    if (!s.awaiting) {
        why = "nothing asked";
        return false;
    }
    SntpReply reply;
    if (!check_sntp_reply(p, n, s.sent_transmit, build_unix_s_, reply, why)) {
        if (!reply.kiss_code.empty()) {
            s.stopped = true;
            s.awaiting = false;
            close_socket(s);
            log_.warning("sntp: " + name_of(s.where) + " sent " + reply.kiss_code +
                         "; not asked again");
        }
        return false;
    }
    accept_reply(s, reply);
    return true;
}

// The network time at the reply's arrival: the server's times against our own round trip.
void SntpTime::accept_reply(Server& s, const SntpReply& reply) {
    uint64_t t1 = s.sent_transmit, t2 = reply.receive, t3 = reply.transmit;
    int64_t rtt_us = mono_us() - s.sent_mono_us;
    uint64_t t4 = t1 + (uint64_t(rtt_us) << 32) / 1000000;
    int64_t offset = int64_t(t2 - t1) / 2 + int64_t(t3 - t4) / 2;
    synced_network_ms_ = unix_ms_from_ntp(t4 + uint64_t(offset), build_unix_s_);
    synced_mono_us_ = s.sent_mono_us + rtt_us;
    offset_ms_ = synced_network_ms_ - (s.sent_device_ms + rtt_us / 1000);
    synced_ = true;
    s.awaiting = false;
    s.interval_us = settings_.min_interval_ms * 1000;
    s.next_allowed_us = s.sent_mono_us + s.interval_us;
    log_.debug("sntp: time from " + name_of(s.where) + ", offset " + std::to_string(offset_ms_) +
               " ms, round trip " + std::to_string(rtt_us / 1000) + " ms");
}

bool SntpTime::resolve(Server& s) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    std::string port = std::to_string(s.where.port);
    addrinfo* found = nullptr;
    int rc = getaddrinfo(s.where.host.c_str(), port.c_str(), &hints, &found);
    if (rc == EAI_NONAME) {
        hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
        rc = getaddrinfo(s.where.host.c_str(), port.c_str(), &hints, &found);
    }
    if (rc != 0 || !found) {
        log_.debug("sntp: cannot resolve " + name_of(s.where) + ": " + gai_strerror(rc));
        return false;
    }
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = socket(a->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        s.fd = fd;
        std::memcpy(&s.addr, a->ai_addr, a->ai_addrlen);
        s.addr_len = socklen_t(a->ai_addrlen);
        break;
    }
    freeaddrinfo(found);
    return s.fd >= 0;
}

// Backs the server off; its name is resolved again when it is next asked, since pools rotate.
void SntpTime::server_failed(Server& s) {
    bool sent = s.awaiting;
    s.awaiting = false;
    s.interval_us = std::min(s.interval_us * 2, settings_.max_interval_ms * 1000);
    s.next_allowed_us = (sent ? s.sent_mono_us : mono_us()) + s.interval_us;
    close_socket(s);
}

void SntpTime::close_socket(Server& s) {
    if (s.fd >= 0) close(s.fd);
    s.fd = -1;
}

void SntpTime::begin_request() {
    request_active_ = true;
    request_started_us_ = mono_us();
    for (auto& s : servers_) s.tried = false;
}

void SntpTime::end_request(bool ok) {
    request_active_ = false;
    last_ok_ = ok;
    if (!ok) log_.debug("sntp: no network time this time");
    report(ok);
}

void SntpTime::report(bool ok) {
    uint64_t ms = ok ? uint64_t(now_utc_ms()) : 0;
    auto handlers = handlers_;
    for (auto& [handle, h] : handlers) h(ok, ms);
}

int64_t SntpTime::mono_us() const { return clock_->monotonic_us(); }

}  // namespace sky
