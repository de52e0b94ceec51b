// Fuzzes the UTF-8 decoder and the rich-text markup of UI texts.
#include <cstdint>
#include <string>

#include "check.h"
#include "platform/gl/rich_text.h"

namespace {

using sky::fuzz::check;

// Decodes one input as UTF-8, parses the same bytes as markup, and holds the second result against
// the first, whose length and lack of a '<' limit what the parser may do.
bool scalar_value(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::u32string codes = sky::decode_utf8(text);
    check(codes.size() <= text.size(), "a code point takes at least one byte");
    for (char32_t c : codes) check(scalar_value(c), "decoded text holds only scalar values");

    // Alpha starts at 0.5 so that markup raising it is caught: a character shown at 1 would pass
    // the range check but fail against the base.
    const glm::vec4 base(0.2f, 0.4f, 0.6f, 0.5f);
    const auto shown = sky::parse_rich_text(text, base);
    check(shown.size() <= codes.size(), "markup only ever takes characters away");
    for (const auto& c : shown) {
        check(scalar_value(c.code), "shown text holds only scalar values");
        for (int i = 0; i < 4; ++i)
            check(c.colour[i] >= 0 && c.colour[i] <= 1, "a colour channel lies in 0 to 1");
        check(c.colour.a <= base.a, "markup never shows text more opaque than its base");
    }
    // With no '<' no tag can begin, so the colours are compared exactly, with no tolerance.
    if (codes.find(U'<') == std::u32string::npos) {
        check(shown.size() == codes.size(), "text without markup is shown whole");
        for (const auto& c : shown) check(c.colour == base, "text without markup has its base");
    }
    return 0;
}
