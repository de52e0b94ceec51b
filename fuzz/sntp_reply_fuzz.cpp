// libFuzzer target: the check every SNTP reply passes before its time is believed.
//
// Input: the reply datagram; past its 48 bytes, 4 bytes that move the build date (so the era
// rollovers of 2036 and 2104 are reached) and a byte whose low bit makes the originate ours or
// not. The originate we sent is otherwise taken from the packet itself, so most inputs get past
// that check to the timestamp checks behind it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop/sntp.h"

namespace {

uint64_t read_u64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t packet = 48;
    size_t reply_size = size > packet + 4 ? packet : size;
    int64_t build_s = 1735689600;  // 2025-01-01
    if (size >= packet + 4) {
        uint32_t shift = 0;
        std::memcpy(&shift, data + packet, 4);
        build_s += int64_t(shift % (uint32_t(200) * 366 * 86400));  // up to two centuries on
    }
    // A copy of exactly the reply's bytes, so reading past them is caught.
    std::vector<unsigned char> reply(data, data + reply_size);
    uint64_t originate = reply_size >= 32 ? read_u64(reply.data() + 24) : 0;
    if (size > packet + 4 && (data[packet + 4] & 1)) originate ^= 1;  // a reply to another query

    sky::SntpReply out;
    std::string why;
    bool ok = sky::check_sntp_reply(reply.data(), reply.size(), originate, build_s, out, why);
    // What the client relies on when a reply passes, and that a refusal always says why.
    if (ok) {
        int64_t last_ms = (build_s + sky::sntp_years_after_build * 36525 * 864) * 1000;
        if (out.receive == 0 || out.transmit == 0 || out.receive_unix_ms < build_s * 1000 ||
            out.transmit_unix_ms > last_ms || out.transmit_unix_ms < out.receive_unix_ms ||
            !why.empty())
            std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
