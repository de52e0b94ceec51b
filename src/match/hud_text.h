#pragma once
// The HUD's texts, each kept beside the figures it was made from and made again only when one
// of them changed: the HUD writes every text every frame, and formatting the same numbers again
// was most of that work.
#include <array>
#include <bit>
#include <cstdint>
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
        const Key key{std::bit_cast<uint32_t>(figures)...};
        if (!made_ || key != key_) {
            text_ = make(figures...);
            key_ = key;
            made_ = true;
        }
        return text_;
    }

private:
    using Key = std::array<uint32_t, sizeof...(Figure)>;
    Key key_{};
    bool made_ = false;
    std::string text_;
};

// Writes `text` into `to` where they differ. The HUD's texts are short and mostly unchanged: a
// compare in line costs less than a copy or a call to the library's compare.
inline void write_text(std::string& to, const std::string& text) {
    if (to.size() == text.size()) {
        size_t i = 0;
        while (i < text.size() && to[i] == text[i]) ++i;
        if (i == text.size()) return;
    }
    to = text;
}

// Every text the match controller writes each frame, by what it shows.
struct hud_texts {
    figure_text<int, int> clock;  // minutes, seconds
    figure_text<int> steps;
    figure_text<float> damage_done;
    std::array<figure_text<float>, 4> hit_points;
    std::array<figure_text<int>, 4> money;
    std::array<figure_text<int>, 4> attack;
    std::array<figure_text<float>, 4> armour;
    std::array<figure_text<int>, 3> boosts;  // tornado, ice, coin bonus
};

}  // namespace sky
