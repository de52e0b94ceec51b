#pragma once
#include "menu/menu.h"
#include "platform/core/assert.h"

namespace sky {

// A store button with its own price and item type (1-4 the cases, 5-7 the boosts). It buys the way
// the menu's own buy operations do, saving at once, so the purchase outlives the next refresh.
class button_buy final : public Behaviour<button_buy> {
public:
    int price = 0;
    int type = 0;
    Object* cam = nullptr;  // the object that carries the menu
    menu* jj = nullptr;     // found at start

    void start() override {
        SKY_ASSERT(cam && cam->get<menu>(), "button_buy: cam has no menu");
        jj = cam->get<menu>();
    }
    void button_cost() {
        if (jj) jj->buy(price, type);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(button_buy, price),
        SKY_FIELD(button_buy, type),
        SKY_FIELD(button_buy, cam),
        SKY_FIELD(button_buy, jj));
    static constexpr auto methods = reflect(
        SKY_METHOD(button_buy, button_cost));
    // clang-format on
};

}  // namespace sky
