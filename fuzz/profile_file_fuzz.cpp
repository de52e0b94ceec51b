// Fuzzes the profile file reader, and that whatever it reads (or any profile) is written back
// to bytes that read the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "check.h"
#include "platform/posix/profile_file.h"

namespace {

using sky::fuzz::check;
namespace format = sky::profile_format;

void round_trip(const format::Values& values) {
    format::Values again{{"stale", 1}};
    std::string why;
    check(format::decode(format::encode(values), again, why), "an encoded profile decodes");
    check(again == values, "decode(encode(x)) == x");
}

void read(std::string_view bytes) {
    format::Values values{{"stale", 1}};
    std::string why;
    if (!format::decode(bytes, values, why)) {
        check(values.empty(), "a refused file leaves no values behind");
        check(!why.empty(), "a refused file says why");
        return;
    }
    // Entries are stored one after another with nothing between them, so only their order may
    // differ from the encoder's.
    check(format::encode(values).size() == bytes.size(), "a read file re-encodes to its size");
    round_trip(values);
}

// The input as a list of entries rather than bytes of the format.
format::Values values_of(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    format::Values values;
    while (in.remaining_bytes() > 0) {
        std::string key = in.ConsumeRandomLengthString(64);
        if (in.ConsumeBool())
            values[key] = in.ConsumeIntegral<int32_t>();
        else
            values[key] = in.ConsumeRandomLengthString(256);
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read(bytes);
    // Almost every change breaks the checksum; with it mended the reader sees the change.
    if (bytes.size() >= 8) {
        std::string mended = bytes.substr(0, bytes.size() - 8);
        const uint64_t sum = format::checksum(mended);
        for (int i = 0; i < 8; ++i) mended.push_back(static_cast<char>(sum >> (8 * i)));
        read(mended);
    }
    round_trip(values_of(data, size));
    return 0;
}
