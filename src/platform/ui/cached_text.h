#pragma once
// Texts kept beside the figures they were made from and made again only when one of them
// changed: a HUD writes every text every frame, and formatting the same numbers again was most
// of that work.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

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

// What a pass that writes texts from figures was last made from: the figures' bits, the Texts
// written to (each watched: Text::watch), and the scene's count of text changes after the
// writing. While all of it stands,
// every text holds what the pass wrote last, so the pass can be left out whole. Each frame:
// begin, add every input in the same order, and when needed() write the texts and call done.
// Inputs go in as blocks of 32-bit words (a vector's elements, an array of figures).
class text_pass {
public:
    text_pass& begin(const Scene& s) {
        at_ = 0;
        same_ = made_;
        const uint64_t changes[1] = {s.text_changes()};
        return values(changes);
    }
    // The figures or Texts of a vector, with its length.
    template <class T>
    text_pass& elements(const std::vector<T>& list, size_t count) {
        count = std::min(count, list.size());
        const uint64_t length[1] = {count};
        values(length);
        return block(list.data(), count * sizeof(T));
    }
    template <class T>
    text_pass& elements(const std::vector<T>& list) {
        return elements(list, list.size());
    }
    template <class T, size_t N>
    text_pass& values(const T (&v)[N]) {
        return block(v, sizeof v);
    }
    template <class T, size_t N>
    text_pass& values(const std::array<T, N>& v) {
        return block(v.data(), sizeof v);
    }
    bool needed() const { return !same_ || at_ != key_.size(); }
    void done(const Scene& s) {
        key_.resize(at_);
        const uint64_t changes = s.text_changes();
        std::memcpy(key_.data(), &changes, sizeof changes);
        made_ = true;
    }

private:
    using word = uint32_t;
    // Compared with the last pass's input in place, and kept for the next one. A loop of words
    // in line, with no branch in it: the blocks are a few words long, shorter than a library
    // compare pays off at.
    template <class T>
    text_pass& block(const T* p, size_t bytes) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(word) == 0);
        const size_t n = bytes / sizeof(word);
        if (at_ + n > key_.size()) {
            key_.resize(at_ + n);
            same_ = false;
        }
        word* to = key_.data() + at_;
        const auto* from = reinterpret_cast<const unsigned char*>(p);
        word differ = 0;
        for (size_t i = 0; i < n; ++i) {
            word w;
            std::memcpy(&w, from + i * sizeof w, sizeof w);
            differ |= to[i] ^ w;
        }
        if (differ != 0) {
            std::memcpy(to, from, bytes);
            same_ = false;
        }
        at_ += n;
        return *this;
    }
    std::vector<word> key_;
    size_t at_ = 0;
    bool same_ = false;
    bool made_ = false;
};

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
