#pragma once
#include "platform/core/object.h"

namespace sky {

// Closes the panel it sits on; the panel's close button calls it.
class button_close final : public Behaviour<button_close> {
public:
    void button_close_() { object().set_active(false); }

    // clang-format off
    static constexpr auto methods = reflect(
        SKY_METHOD(button_close, button_close_));
    // clang-format on
};

}  // namespace sky
