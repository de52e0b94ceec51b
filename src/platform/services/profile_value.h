#pragma once
// A profile value that a component reads every frame, kept between frames: the store is asked
// again only after it changed (its revision moved), so frames without a write cost no lookup.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/services/services.h"

namespace sky {

template <class T>
class profile_value {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, std::string>);

public:
    explicit profile_value(std::string_view key) : key_(key) {}  // a key of static storage

    const T& operator()(const ProfileStore& prefs) {
        if (!read_ || prefs.revision() != revision_) {
            if constexpr (std::is_same_v<T, int32_t>)
                value_ = prefs.get_int(key_);
            else
                value_ = prefs.get_string(key_);
            revision_ = prefs.revision();
            read_ = true;
        }
        return value_;
    }

private:
    std::string_view key_;
    bool read_ = false;
    uint64_t revision_ = 0;
    T value_{};
};

}  // namespace sky
