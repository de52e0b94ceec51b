/*
 * Keeps the page's "advert" element in step with the house advert's current card. The button's
 * handler runs in the page and only sets a flag on Module; the next sync() collects that flag,
 * passes it on as close(), and then reads the card to show or hide.
 */
#include "platform/web/advert_card.h"

#include <emscripten/emscripten.h>

namespace sky {
namespace {

EM_JS(void, sky_js_card_show, (const char* title, const char* body, const char* button), {
    var card = document.getElementById("advert");
    if (!card) return;
    card.querySelector("h2").textContent = UTF8ToString(title);
    card.querySelector("p").textContent = UTF8ToString(body);
    var b = card.querySelector("button");
    b.textContent = UTF8ToString(button);
    b.onclick = function() { Module.skyCardClosed = true; };
    card.hidden = false;
});

EM_JS(void, sky_js_card_hide, (), {
    var card = document.getElementById("advert");
    if (card) card.hidden = true;
});

// Whether the card's button was pressed since the last call.
EM_JS(int, sky_js_card_take_close, (), {
    var closed = !!Module.skyCardClosed;
    Module.skyCardClosed = false;
    return closed;
});

const std::string& pick(const HouseText& t, bool russian) { return russian ? t.rus : t.eng; }

}  // namespace

void AdvertCard::sync(HouseAdverts& adverts, bool russian) {
    // The press is handled before the card is read, so whatever close() changes is already seen in
    // this same call.
    if (sky_js_card_take_close()) adverts.close();
    const HouseCard* card = adverts.card();
    if (!card) {
        if (!shown_.empty()) sky_js_card_hide();
        shown_.clear();
        return;
    }
    int left = adverts.seconds_left();
    const std::string& title = pick(card->title, russian);
    const std::string& body = pick(card->body, russian);
    std::string button =
        pick(left > 0 ? HouseAdverts::countdown_label(left) : HouseAdverts::close_label(), russian);
    // Two line breaks are always in this text, so it is never empty and an empty shown_ can only
    // mean hidden. While it stays the same, the page is not touched.
    std::string now = title + '\n' + body + '\n' + button;
    if (now == shown_) return;
    sky_js_card_show(title.c_str(), body.c_str(), button.c_str());
    shown_ = now;
}

}  // namespace sky
