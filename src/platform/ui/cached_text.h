#pragma once
// Texts kept beside the figures they were made from and made again only when one of them
// changed: a HUD writes every text every frame, and formatting the same numbers again was most
// of that work.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace sky {

// One text of 32-bit figures (ints or floats).
template <class... Figure>
class figure_text {
public:
    // `make(figures...)`, called again only when a figure differs bit for bit from the last
    // call's: -0 and 0, or two NaNs, count as changes, so the text is always what `make` gives.
    template <class Make>
    const std::string& operator()(Make&& make, Figure... figures) {
        static_assert(((sizeof(Figure) == sizeof(uint32_t)) && ...));
        const Key key{bits(figures)...};
        if (!made_ || key != key_) {
            text_ = make(figures...);
            key_ = key;
            made_ = true;
        }
        return text_;
    }

private:
    using Key = std::array<uint32_t, sizeof...(Figure)>;
    // The figure's bits (the web build's library has no std::bit_cast).
    template <class F>
    static uint32_t bits(F f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }
    Key key_{};
    bool made_ = false;
    std::string text_;
};

// Writes `text` into `to` where they differ. HUD texts are short and mostly unchanged: a
// compare in line costs less than a copy or a call to the library's compare.
inline void write_text(std::string& to, const std::string& text) {
    if (to.size() == text.size()) {
        size_t i = 0;
        while (i < text.size() && to[i] == text[i]) ++i;
        if (i == text.size()) return;
    }
    to = text;
}

}  // namespace sky
