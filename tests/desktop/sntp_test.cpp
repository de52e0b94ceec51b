/*
 * Tests the SNTP client at three levels: the reply check on hand-built packets, the polled client
 * against loopback sockets held by the test, and the client against a real chronyd process. Packet
 * helpers build a sound reply, which a test then spoils where it needs to. In the fixture tests
 * start() and then poll() send a query, the responder must receive it before answering, because
 * the answer copies its transmit time and goes to its sender, and further polls deliver the
 * outcome to the subscriber. Datagrams take real time while the manual clock stands still, so the
 * helpers wait in short real sleeps or timeouts.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/desktop/sntp.h"
#include "platform/headless/doubles.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that chronyd
// inherits the test's environment.
extern char** environ;

namespace sky {
namespace {

using Packet = std::vector<unsigned char>;

// A fixed date keeps the accepted range of server times the same whenever the tests are built.
constexpr int64_t build_s = 1735689600;  // 2025-01-01T00:00:00Z, the tests' build date
constexpr int64_t day_ms = 86400000;

// NTP counts seconds from 1900, 2208988800 before the Unix epoch, in the high 32 bits, and a
// binary fraction in the low 32. 250 ms becomes 250 * 2^32 / 1000 = 0x40000000. The shift drops
// seconds beyond 32 bits, so times after the 2036 wrap come out as they would on the wire. Expects
// unix_ms of zero or more.
uint64_t ntp_time(int64_t unix_ms) {
    uint64_t s = uint64_t(unix_ms / 1000 + 2208988800);
    return (s << 32) | ((uint64_t(unix_ms % 1000) << 32) / 1000);
}

// Writes big-endian by storing the lowest byte last and shifting down. The packet must already
// hold at + 8 bytes, since nothing is resized here.
void put64(Packet& p, size_t at, uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) p[at + i] = uint8_t(v);
}

void put32(Packet& p, size_t at, uint32_t v) {
    for (int i = 3; i >= 0; --i, v >>= 8) p[at + i] = uint8_t(v);
}

// 16.16 seconds, as root delay and root dispersion are sent.
uint32_t short_time(double seconds) { return uint32_t(seconds * 65536); }

// A sound answer to a query sent with transmit time `originate`, giving `server_ms`.
Packet reply_packet(uint64_t originate, int64_t server_ms) {
    Packet p(48, 0);
    // Leap 0, version 4, mode 4 (server), packed as 2, 3 and 3 bits.
    p[0] = (0 << 6) | (4 << 3) | 4;
    p[1] = 2;
    std::memcpy(&p[12], "GPS\0", 4);
    // The reference time is a minute before the server's time, so it is neither zero nor ahead of
    // it. Root delay and dispersion keep the zeros the packet was filled with.
    put64(p, 16, ntp_time(server_ms - 60000));
    put64(p, 24, originate);
    // Receive and transmit times are equal, meaning the server held the query for no time and the
    // whole round trip counts as network delay.
    put64(p, 32, ntp_time(server_ms));
    put64(p, 40, ntp_time(server_ms));
    return p;
}

uint64_t get64(const Packet& p, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[at + i];
    return v;
}

// Binding with port 0 lets the kernel choose a free port, which getsockname then reads back. The
// caller owns the descriptor and must close it.
int udp_socket_on_loopback(uint16_t* port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

// A time server on a loopback port, stepped by the test: it only answers when told to.
class Responder {
public:
    Responder() {
        // The second socket shares the address but not the port, so a reply can be sent from
        // somewhere the client did not ask.
        fd_ = udp_socket_on_loopback(&port);
        other_fd_ = udp_socket_on_loopback(&other_port);
    }
    ~Responder() {
        close(fd_);
        close(other_fd_);
    }

    // The next query, waiting up to `wait_ms` for it; false when none came.
    bool receive(int wait_ms = 200) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) <= 0) return false;
        Packet buf(512);
        // recvfrom overwrites the length with the size of the sender's address, so it is reset to
        // the full capacity before each call.
        client_len_ = sizeof client_;
        ssize_t n = recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&client_),
                             &client_len_);
        if (n <= 0) return false;
        // Trimming to the received length lets a test check the query's true size.
        buf.resize(size_t(n));
        query = buf;
        ++queries;
        return true;
    }

    // A well-formed answer to the last query, giving `server_ms` as the server's time.
    Packet good_reply(int64_t server_ms) const { return reply_packet(get64(query, 40), server_ms); }

    // Sends to whoever sent the last received query, so a receive() must have succeeded first.
    void send(const Packet& p, bool from_other_port = false) {
        sendto(from_other_port ? other_fd_ : fd_, p.data(), p.size(), 0,
               reinterpret_cast<sockaddr*>(&client_), client_len_);
    }

    TimeServer where() const { return {"127.0.0.1", port}; }

    uint16_t port = 0, other_port = 0;
    Packet query;
    int queries = 0;

private:
    int fd_ = -1, other_fd_ = -1;
    sockaddr_storage client_{};
    socklen_t client_len_ = 0;
};

// The clock and log are declared before the client that uses them, so they are destroyed after it.
struct SntpTest : ::testing::Test {
    ManualClock clock;
    MemoryLog log;
    std::vector<std::pair<bool, uint64_t>> reports;
    std::unique_ptr<SntpTime> sntp;

    // Replaces any earlier client, but leaves reports as they are, so a test that calls this
    // repeatedly clears them itself.
    void make(std::vector<TimeServer> servers) {
        SntpSettings settings;
        settings.servers = std::move(servers);
        sntp = std::make_unique<SntpTime>(settings, &clock, log, build_s);
        sntp->subscribe([this](bool ok, uint64_t ms) { reports.emplace_back(ok, ms); });
    }

    // Polls without moving the clock until a request ends (the reply may still be in flight).
    void poll_until_report() {
        // Gives up silently after 200 polls about 1 ms apart, so callers check the number of
        // reports themselves.
        size_t before = reports.size();
        for (int i = 0; i < 200 && reports.size() == before; ++i) {
            sntp->poll();
            if (reports.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool logged(const std::string& part) const {
        for (auto& l : log.lines) {
            if (l.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(SntpTest, GoodReplyGivesNetworkTimeThatIgnoresTheDeviceClock) {
    Responder server;
    make({server.where()});
    // The quarter second on top of the hour shows that the fraction of the timestamps is read, not
    // just the whole seconds.
    int64_t server_ms = clock.utc_ms() + 3600250;
    EXPECT_EQ(sntp->now_utc_ms(), clock.utc_ms());  // nothing heard yet: the device's time

    sntp->start();
    sntp->poll();
    ASSERT_TRUE(server.receive());
    ASSERT_EQ(server.query.size(), 48u);
    EXPECT_EQ(server.query[0] & 7, 3);  // client mode
    clock.advance_ms(40);               // round trip: the reply is 20 ms old when it lands
    server.send(server.good_reply(server_ms));
    poll_until_report();

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].first);
    EXPECT_NEAR(double(reports[0].second), double(server_ms + 20), 1);
    EXPECT_NEAR(double(sntp->now_utc_ms()), double(server_ms + 20), 1);
    // The device clock moved 40 ms while the server's time is taken to have moved 20 since it was
    // stamped, so the offset is 3600250 + 20 - 40.
    EXPECT_NEAR(double(sntp->offset_ms()), 3600250 - 20, 1);

    int64_t trusted = sntp->now_utc_ms();
    clock.set_utc_ms(clock.utc_ms() + 86400000);  // the player sets the clock a day ahead
    EXPECT_EQ(sntp->now_utc_ms(), trusted);
    clock.set_utc_ms(clock.utc_ms() - 2 * 86400000);  // and then a day behind
    EXPECT_EQ(sntp->now_utc_ms(), trusted);
    // Unlike setting the clock, elapsed time must carry the held time forward by the same amount.
    clock.advance_ms(5000);
    EXPECT_EQ(sntp->now_utc_ms(), trusted + 5000);

    // A scene start soon after is answered from the held time, without a query.
    sntp->start();
    sntp->poll();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].first);
    EXPECT_EQ(int64_t(reports[1].second), trusted + 5000);
    EXPECT_FALSE(server.receive(20));
}

// Each bad reply is followed by a good one: the bad one must be passed over with its reason,
// and the request must still succeed on the good one.
TEST_F(SntpTest, RepliesFailingAnyCheckAreIgnored) {
    struct Case {
        const char* name;
        std::function<void(Packet&)> spoil;
        bool from_other_port;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"wrong originate", [](Packet& p) { p[31] ^= 1; }, false, "originate"},
        {"client mode", [](Packet& p) { p[0] = (4 << 3) | 3; }, false, "not a server reply"},
        {"version 2", [](Packet& p) { p[0] = (2 << 3) | 4; }, false, "version"},
        {"stratum 16", [](Packet& p) { p[1] = 16; }, false, "stratum 16"},
        {"leap 3", [](Packet& p) { p[0] |= 3 << 6; }, false, "leap 3"},
        {"zero transmit", [](Packet& p) { put64(p, 40, 0); }, false, "no transmit"},
        {"zero receive", [](Packet& p) { put64(p, 32, 0); }, false, "no receive time"},
        {"47 bytes", [](Packet& p) { p.resize(47); }, false, "too short"},
        {"other port", [](Packet&) {}, true, "not from the address asked"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports and log lines are cleared for each case, or a reason logged by an earlier case
        // could satisfy the check below.
        reports.clear();
        log.lines.clear();
        Responder server;
        make({server.where()});
        int64_t good_ms = clock.utc_ms() + 7200000;
        sntp->start();
        sntp->poll();
        ASSERT_TRUE(server.receive());
        // The spoiled reply is also a day off, so wrongly accepting it would show in the resulting
        // time as well as in the log.
        Packet bad = server.good_reply(good_ms + 86400000);
        c.spoil(bad);
        server.send(bad, c.from_other_port);
        server.send(server.good_reply(good_ms));
        poll_until_report();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].first);
        // The manual clock has not moved since the query, so the round trip is zero and the time
        // must match exactly.
        EXPECT_EQ(sntp->now_utc_ms(), good_ms);
        EXPECT_TRUE(logged(c.reason)) << "expected a line with: " << c.reason;
    }
}

// The reply check alone, as the fuzz target calls it: every refusal and its reason.
TEST(SntpReplyCheck, RefusesMalformedAndAbsurdReplies) {
    // The whole second has a zero fraction, so the changed low bits add about 1.4 ms, which still
    // leaves the query before the server's time 20 ms into that second.
    const uint64_t ours = ntp_time(1766397600000) ^ 0x5a5a5a;  // 2025-12-22, random low bits
    const int64_t now_ms = 1766397600020;
    struct Case {
        const char* name;
        std::function<void(Packet&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"47 bytes", [](Packet& p) { p.resize(47); }, "too short"},
        {"other originate", [](Packet& p) { p[31] ^= 1; }, "originate time is not ours"},
        {"client mode", [](Packet& p) { p[0] = (4 << 3) | 3; }, "not a server reply"},
        {"version 2", [](Packet& p) { p[0] = (2 << 3) | 4; }, "unknown version"},
        {"kiss-of-death",
         [](Packet& p) {
             p[1] = 0;
             // Stratum 0 marks a kiss and these four bytes are its code; the unprintable one must
             // appear as "?" in the reason. The literal is split because E is a hex digit and
             // would otherwise be read as part of the \x01 escape.
             std::memcpy(&p[12],
                         "RA\x01"
                         "E",
                         4);
         },
         "kiss-of-death RA?E"},
        {"stratum 16", [](Packet& p) { p[1] = 16; }, "server not synchronised (stratum 16)"},
        {"leap 3", [](Packet& p) { p[0] |= 3 << 6; }, "server clock not synchronised (leap 3)"},
        {"zero receive", [](Packet& p) { put64(p, 32, 0); }, "no receive time"},
        {"zero transmit", [](Packet& p) { put64(p, 40, 0); }, "no transmit time"},
        {"transmit 1 ms before receive", [=](Packet& p) { put64(p, 40, ntp_time(now_ms - 1)); },
         "transmit time before receive time"},
        {"held 5 s", [=](Packet& p) { put64(p, 40, ntp_time(now_ms + 5000)); },
         "server held the query over 4 s"},
        {"zero reference", [](Packet& p) { put64(p, 16, 0); }, "no reference time"},
        {"root delay 6.5 s", [](Packet& p) { put32(p, 4, short_time(6.5)); },
         "root distance over 3 s"},
        {"root dispersion 3.1 s", [](Packet& p) { put32(p, 8, short_time(3.1)); },
         "root distance over 3 s"},
        {"delay 2 s, dispersion 2.1 s",
         [](Packet& p) {
             // Half the delay counts towards the distance: 2 / 2 + 2.1 = 3.1 s, over the limit
             // although neither value exceeds it alone.
             put32(p, 4, short_time(2));
             put32(p, 8, short_time(2.1));
         },
         "root distance over 3 s"},
        {"a second before the build date",
         [](Packet& p) {
             // Both times are moved together; moving just the transmit time would put it before
             // the receive time and be refused for that instead.
             put64(p, 32, ntp_time(build_s * 1000 - 1000));
             put64(p, 40, ntp_time(build_s * 1000 - 1000));
         },
         "time before the build date"},
        {"1990",
         [](Packet& p) {
             put64(p, 32, ntp_time(631152000000));
             put64(p, 40, ntp_time(631152000000));
         },
         "time before the build date"},
        {"20 years and a day after the build date",
         [](Packet& p) {
             // Twenty years are 20 * 36525 / 100 = 7305 days, so this is day 7306 after the build
             // date.
             int64_t late = build_s * 1000 + (20 * 36525 / 100 + 1) * day_ms;
             put64(p, 32, ntp_time(late));
             put64(p, 40, ntp_time(late));
         },
         "time more than 20 years after the build date"},
        {"the 4 s held span the end of the era they are read in",
         [](Packet& p) {
             // The server times are read within 2^31 s of the build date. Receive falls 2 s before
             // that edge and transmit 1 s after it, so the held time must come out as 3 s; reading
             // transmit on its own would place it 2^32 s earlier and give the wrong reason.
             int64_t era_end_ms = (build_s + (int64_t(1) << 31)) * 1000;
             put64(p, 32, ntp_time(era_end_ms - 2000));
             put64(p, 40, ntp_time(era_end_ms + 1000));
         },
         "time more than 20 years after the build date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh sound packet, so one spoiled field cannot leak into the
        // next case.
        Packet p = reply_packet(ours, now_ms);
        c.spoil(p);
        SntpReply reply;
        std::string why;
        EXPECT_FALSE(check_sntp_reply(p.data(), p.size(), ours, build_s, reply, why));
        // The whole reason is compared, which also fixes which check wins when a packet fails more
        // than one.
        EXPECT_EQ(why, c.reason);
    }
}

TEST(SntpReplyCheck, AcceptsSoundRepliesUpToTheLimitsAndAcrossTheEraOf2036) {
    const uint64_t ours = 0x1234;
    struct Case {
        const char* name;
        int64_t build_s;
        int64_t server_ms;
        double root_delay, root_dispersion;
    };
    // These are the accepted side of the limits: 2 / 2 + 2 is exactly 3 s. A second after the wrap
    // the seconds field is just 1, so the build date has to decide which era it belongs to.
    const Case cases[] = {
        {"root distance exactly 3 s", build_s, 1766397600000, 2, 2},
        {"the build date itself", build_s, build_s * 1000, 0, 0},
        {"19 years after the build date", build_s, build_s * 1000 + 19 * 365 * day_ms, 0, 0},
        // NTP seconds wrap on 2036-02-07T06:28:16Z.
        {"2040, seconds past the wrap", build_s, 2208988800000, 0, 0},
        {"a second after the wrap", 2082758400, 2085978497000, 0, 0},
        {"2110, built in 2100", 4102444800, 4417977600000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference time is 60 s earlier, so in the case a second after the wrap it still has
        // seconds from before the wrap, and in the build date case it precedes the build date.
        // Neither may cause a refusal.
        Packet p = reply_packet(ours, c.server_ms);
        put32(p, 4, short_time(c.root_delay));
        put32(p, 8, short_time(c.root_dispersion));
        SntpReply reply;
        std::string why;
        EXPECT_TRUE(check_sntp_reply(p.data(), p.size(), ours, c.build_s, reply, why)) << why;
        // Exact equality is possible because these times are whole seconds, with no fraction to
        // round.
        EXPECT_EQ(reply.transmit_unix_ms, c.server_ms);
        EXPECT_EQ(reply.receive_unix_ms, c.server_ms);
    }
}

// The build's own date comes from the build: set, and not in the future.
TEST(SntpReplyCheck, TheBuildDateIsSet) {
    using namespace std::chrono;
    EXPECT_GE(sntp_build_unix_s, build_s);
    EXPECT_LE(sntp_build_unix_s,
              duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

TEST_F(SntpTest, KissOfDeathStopsAskingThatServer) {
    Responder denying, other;
    make({denying.where(), other.where()});
    sntp->start();
    sntp->poll();
    ASSERT_TRUE(denying.receive());
    Packet kiss = denying.good_reply(clock.utc_ms());
    // Leap 3 together with stratum 0 must still be handled as a kiss: were the leap check to come
    // first, the code would not be logged.
    kiss[0] = (3 << 6) | (4 << 3) | 4;
    kiss[1] = 0;
    std::memcpy(&kiss[12], "RATE", 4);
    denying.send(kiss);
    // The manual clock stands still in this loop, so the second server has to be asked without any
    // retry delay. The 1 ms receive gives the kiss real time to arrive.
    for (int i = 0; i < 200 && !other.receive(1); ++i) sntp->poll();
    ASSERT_EQ(other.queries, 1) << "the next server is asked at once";
    EXPECT_TRUE(logged("RATE"));
    other.send(other.good_reply(clock.utc_ms() + 1000));
    poll_until_report();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].first);

    // Hours of refreshes later the denying server has still not been asked again.
    for (int minute = 0; minute < 180; ++minute) {
        clock.advance_ms(60000);
        sntp->start();
        sntp->poll();
        if (other.receive(0)) other.send(other.good_reply(clock.utc_ms() + 1000));
        // The second poll lets the client pick up a reply sent just above before the clock jumps
        // another minute.
        sntp->poll();
    }
    EXPECT_FALSE(denying.receive(20));
    // Shows that queries did go out in those hours, so the silence at the denying server is not
    // just a client that stopped asking.
    EXPECT_GT(other.queries, 3);
}

TEST_F(SntpTest, KissOfDeathFromTheOnlyServerEndsTheRequestAsFailure) {
    Responder denying;
    make({denying.where()});
    sntp->start();
    sntp->poll();
    ASSERT_TRUE(denying.receive());
    Packet kiss = denying.good_reply(clock.utc_ms());
    kiss[1] = 0;
    std::memcpy(&kiss[12], "DENY", 4);
    denying.send(kiss);
    poll_until_report();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].first);
    EXPECT_FALSE(sntp->synced());
    // An hour passes and start() is called again, yet the refusal still holds, even with no other
    // server to turn to.
    clock.advance_ms(3600000);
    sntp->start();
    sntp->poll();
    EXPECT_FALSE(denying.receive(20));
}

// A server that never answers: failures are reported within seconds, and retries slow down,
// never closer than 15 s, however often the game calls start().
TEST_F(SntpTest, SilentServerIsRetriedWithBackOff) {
    Responder silent;
    make({silent.where()});
    sntp->start();
    std::vector<int64_t> sent_at;
    // Ten simulated minutes in 100 ms steps. Nothing sleeps, so the test runs far faster than the
    // time it covers, and each query is stamped with the step in which it was seen.
    for (int64_t t = 0; t <= 600000; t += 100) {
        if (t % 1000 == 0) sntp->start();
        sntp->poll();
        if (silent.receive(0)) sent_at.push_back(t);
        if (t == 6000) {
            ASSERT_FALSE(reports.empty()) << "the first failure is reported within 6 s";
            EXPECT_FALSE(reports[0].first);
            EXPECT_EQ(sntp->now_utc_ms(), clock.utc_ms());
        }
        clock.advance_ms(100);
    }
    ASSERT_GE(sent_at.size(), 4u);
    for (size_t i = 1; i < sent_at.size(); ++i) {
        int64_t gap = sent_at[i] - sent_at[i - 1];
        EXPECT_GE(gap, 15000);
        if (i > 1) {
            // Each gap must be about double the one before: after 15000 ms the next is at least 2
            // * 15000 - 500 = 29500. The slack allows for sampling in steps. The first gap has
            // none before it to compare with.
            EXPECT_GE(gap, 2 * (sent_at[i - 1] - sent_at[i - 2]) - 500);
        }
    }
    for (auto& r : reports) EXPECT_FALSE(r.first);
    EXPECT_FALSE(sntp->synced());
}

// The device clock of a real machine, set a day wrong.
class WrongSystemClock final : public Clock {
public:
    int64_t utc_ms() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() +
               86400000;
    }
    int local_offset_minutes() const override { return 0; }
    // The steady clock is left true, so elapsed time is measured correctly although the date is
    // wrong.
    int64_t monotonic_us() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

std::string find_program(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Daemons are often installed in the sbin directories, which an ordinary user's PATH may omit.
    path += ":/usr/sbin:/sbin";
    size_t at = 0;
    // The last entry has no colon after it, so its end is the end of the string. For
    // "/bin:/usr/sbin:/sbin", 20 characters long, the last entry starts at 15, and at then becomes
    // 21, which ends the loop.
    while (at <= path.size()) {
        size_t end = path.find(':', at);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(at, end - at) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

TEST(SntpChrony, SyncsAgainstARealChronyd) {
    std::string chronyd = find_program("chronyd");
    if (chronyd.empty()) GTEST_SKIP() << "chronyd is not installed";

    namespace fs = std::filesystem;
    // The process id keeps the directories of simultaneous test runs apart.
    fs::path dir = fs::temp_directory_path() / ("skyloop-chrony-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // chronyd started by root drops to its own user, which must reach these files.
    fs::permissions(dir, fs::perms::all);
    uint16_t port = 0;
    // Binds a socket just to learn a free port number, then closes it so that chronyd can bind
    // that port.
    close(udp_socket_on_loopback(&port));
    {
        // The inner scope closes the file before chronyd reads it. The local stratum line lets
        // chronyd serve the machine's own clock with no upstream source.
        std::ofstream conf(dir / "chrony.conf");
        conf << "port " << port << "\nbindaddress 127.0.0.1\nlocal stratum 8\n"
             << "allow 127.0.0.1\ncmdport 0\npidfile " << (dir / "chronyd.pid").string()
             << "\ndriftfile " << (dir / "drift").string() << "\n";
    }
    std::string conf = (dir / "chrony.conf").string(), out = (dir / "chronyd.log").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the action that opens descriptor 1, so that errors land in the same log.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    // -x: serve time without touching the machine's clock.
    std::vector<std::string> args = {chronyd, "-d", "-x", "-f", conf};
    // The pointers refer to the strings in args, which must stay unchanged until the spawn. The
    // list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, chronyd.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(rc, 0);
    auto stop = [&] {
        // Waiting after the signal ensures that chronyd is gone before its directory is removed.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    };

    // Wait until it answers a query of our own, or give up if it cannot run here.
    uint16_t ours = 0;
    int probe = udp_socket_on_loopback(&ours);
    bool ready = false;
    // Up to 60 queries, each given 50 ms for an answer, so about 3 s in all. The loop ends early
    // if chronyd has already exited.
    for (int i = 0; i < 60 && !ready; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;
        Packet q(48, 0);
        q[0] = (4 << 3) | 3;
        put64(q, 40, ntp_time(1));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(probe, q.data(), q.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{probe, POLLIN, 0};
        ready = ::poll(&p, 1, 50) > 0;
    }
    close(probe);
    if (!ready) {
        std::ifstream in(out);
        // The log is read before the directory is deleted, so the skip message can say why chronyd
        // did not serve.
        std::string said((std::istreambuf_iterator<char>(in)), {});
        stop();
        fs::remove_all(dir);
        GTEST_SKIP() << "chronyd cannot serve here: " << said;
    }

    WrongSystemClock device;
    MemoryLog log;
    SntpSettings settings;
    settings.servers = {{"127.0.0.1", port}};
    SntpTime sntp(settings, &device, log);  // with the real build date
    std::vector<bool> reports;
    sntp.subscribe([&](bool ok, uint64_t) { reports.push_back(ok); });
    sntp.start();
    for (int i = 0; i < 3000 && reports.empty(); ++i) {
        sntp.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopped before the assertions, because a failing ASSERT returns at once and would leave
    // chronyd running.
    stop();
    fs::remove_all(dir);

    ASSERT_EQ(reports, std::vector<bool>{true});
    // chronyd serves this machine's own time, so the true time is the device clock less the day
    // added to it. The offset must be minus one day, within a second.
    int64_t real = device.utc_ms() - 86400000;
    EXPECT_NEAR(double(sntp.now_utc_ms()), double(real), 1000);
    EXPECT_NEAR(double(sntp.offset_ms()), -86400000.0, 1000);
}

}  // namespace
}  // namespace sky
