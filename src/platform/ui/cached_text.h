#pragma once
// Texts kept beside the figures they were made from and made again only when one of them
// changed: a HUD writes every text every frame, and formatting the same numbers again was most
// of that work.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "platform/core/assert.h"
#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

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

// What a pass that writes texts from figures was last made from: a Key of every figure (as
// its bits) and of whatever else it reads that the count below does not cover, and the scene's
// count of text changes after the writing; the Texts are watched (Text::watch). The count also
// moves when a Text comes to life and with every write through reflection, so a list of Texts
// set only by the scene's building or through reflection needs no place in the Key. While all
// of it stands, every text holds what the pass wrote last, so the pass can be left out whole.
// A Key is a plain struct without padding, compared as one block.
template <class Key>
class text_pass {
    static_assert(std::has_unique_object_representations_v<Key>, "a Key without padding");

public:
    bool needed(const Scene& s, const Key& key) const {
        return !made_ || s.text_changes() != changes_ || !same_bits(key, key_);
    }
    void done(const Scene& s, const Key& key) {
        key_ = key;
        changes_ = s.text_changes();
        made_ = true;
    }

private:
    // In line, a word at a time: the library's memcmp costs a call and a loop for a few words.
    static bool same_bits(const Key& a, const Key& b) {
        const auto* p = reinterpret_cast<const unsigned char*>(&a);
        const auto* q = reinterpret_cast<const unsigned char*>(&b);
        uint64_t differ = 0;
        size_t i = 0;
        for (; i + 8 <= sizeof(Key); i += 8)
            differ |= word<uint64_t>(p + i) ^ word<uint64_t>(q + i);
        for (; i + 4 <= sizeof(Key); i += 4)
            differ |= word<uint32_t>(p + i) ^ word<uint32_t>(q + i);
        for (; i < sizeof(Key); ++i) differ |= uint64_t(p[i] ^ q[i]);
        return differ == 0;
    }
    template <class W>
    static W word(const unsigned char* p) {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    Key key_{};
    uint64_t changes_ = 0;
    bool made_ = false;
};

// A figure's bits, for a Key (the web build's library has no std::bit_cast).
template <class F>
uint32_t figure_bits(F f) {
    static_assert(sizeof(F) == sizeof(uint32_t));
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The Text `path` leads to, child index by child index, from an object: looked up again only
// when asked from another object or when its scene's hierarchy changed since the last lookup,
// as a HUD asks for the same few every frame. Null where the path leads to no Text. Each one
// is asked down one path of up to four steps.
class text_at {
public:
    Text* operator()(const Object* from, std::initializer_list<int> path) {
        if (from != from_ || !from || from->scene().hierarchy_changes() != seen_) find(from, path);
        SKY_ASSERT(same_path(path), "text_at: asked down another path than before");
        return text_;
    }

private:
    void find(const Object* from, std::initializer_list<int> path) {
        SKY_ASSERT(path.size() <= path_.size(), "text_at: a path of more than four steps");
        from_ = from;
        seen_ = from ? from->scene().hierarchy_changes() : 0;
        steps_ = 0;
        const Object* o = from;
        for (int i : path) {
            if (steps_ < path_.size()) path_[steps_++] = i;
            o = o ? o->child(i) : nullptr;
        }
        text_ = o ? o->get<Text>() : nullptr;
    }
    bool same_path(std::initializer_list<int> path) const {
        if (path.size() != steps_) return false;
        size_t k = 0;
        for (int i : path)
            if (path_[k++] != i) return false;
        return true;
    }
    const Object* from_ = nullptr;
    uint64_t seen_ = 0;  // the scene's hierarchy_changes() at the lookup
    std::array<int, 4> path_{};
    size_t steps_ = 0;
    Text* text_ = nullptr;
};

}  // namespace sky
