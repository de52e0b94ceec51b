// The house advert provider: its cards, their countdown, the pause between them and the daily cap.
#include "platform/posix/house_adverts.h"

#include <algorithm>
#include <array>

#include "platform/services/profile_keys.h"

namespace sky {

namespace {

// Shows the house cards in turn and pays for those kept up through the countdown. poll decides
// whether one is ready, show_rewarded puts it up and counts it against the local day, and close
// takes it down, starts the pause and records a completion if the countdown has run out.
// Completion handlers run in the next poll, not inside close, and no card becomes ready before
// initialize and a poll after it.
const std::array<HouseCard, 3> cards = {{
    {{"Open a case!", "Откройте кейс!"},
     {"Four kinds of cases hide new skins and weapons. Get them in the store for diamonds.",
      "В кейсах четырёх видов прячутся новые скины и оружие. Ищите их в магазине за алмазы."}},
    {{"Summon the tornado!", "Призовите торнадо!"},
     {"One lap around the board, and every rival in its way takes a hit.",
      "Один круг по полю — и каждый соперник на его пути получит удар."}},
    {{"Come back every day", "Возвращайтесь каждый день"},
     {"A free case waits for you every 24 hours.", "Каждые 24 часа вас ждёт бесплатный кейс."}},
}};

constexpr int64_t day_ms = 24 * 3600 * 1000;

// Days since the epoch in the clock's local time; the floor keeps days before 1970 whole too.
int64_t local_day(const Clock& clock) {
    // The offset is widened to 64 bits before it is multiplied, and can move the day: 23:30 UTC at
    // +60 minutes is already the next day.
    int64_t local_ms = clock.utc_ms() + int64_t(clock.local_offset_minutes()) * 60'000;
    // Division alone would round towards zero and put -1 ms in day 0; this gives day -1.
    return local_ms >= 0 ? local_ms / day_ms : -((-local_ms + day_ms - 1) / day_ms);
}

}  // namespace

HouseAdverts::HouseAdverts(const Clock& clock, HouseAdvertSettings settings)
    : clock_(&clock), settings_(settings) {}

void HouseAdverts::initialize() {
    initialized_ = true;
    ready_at_us_ = clock_->monotonic_us();
}

void HouseAdverts::show_rewarded() {
    if (!ready_) return;
    ready_ = false;
    // shown_today compares with the old shown_day_, so it has to be asked before the next line
    // moves the day on.
    shown_in_day_ = shown_today() + 1;
    shown_day_ = local_day(*clock_);
    // The card is counted when shown, so closing it early or restarting does not give it back.
    if (count_store_) {
        count_store_->set_int(profile_key::advert_day, int32_t(shown_day_));
        count_store_->set_int(profile_key::adverts_shown, shown_in_day_);
    }
    card_ = &cards[next_card_];
    next_card_ = (next_card_ + 1) % cards.size();
    shown_at_us_ = clock_->monotonic_us();
}

int HouseAdverts::seconds_left() const {
    if (!card_) return 0;
    int64_t left = shown_at_us_ + settings_.countdown_us - clock_->monotonic_us();
    // Rounds up, so 1 microsecond left still reads as 1 and close cannot pay early.
    return left <= 0 ? 0 : int((left + 999'999) / 1'000'000);
}

void HouseAdverts::close() {
    if (!card_) return;
    if (seconds_left() == 0) ++completions_;
    card_ = nullptr;
    ready_at_us_ = clock_->monotonic_us() + settings_.pause_us;
}

int HouseAdverts::subscribe_completed(std::function<void()> handler) {
    handlers_[next_handle_] = std::move(handler);
    return next_handle_++;
}

void HouseAdverts::unsubscribe_completed(int handle) { handlers_.erase(handle); }

void HouseAdverts::poll() {
    for (; completions_ > 0; --completions_) {
        auto handlers = handlers_;  // a handler may unsubscribe
        for (auto& [handle, h] : handlers)
            if (handlers_.count(handle)) h();
    }
    // Worked out after the handlers, so it sees whatever they changed.
    ready_ = initialized_ && !card_ && clock_->monotonic_us() >= ready_at_us_ &&
             shown_today() < settings_.daily_cap;
}

// A day other than the counted one, later or (the clock set back) earlier, starts from none.
int HouseAdverts::shown_today() const {
    return local_day(*clock_) == shown_day_ ? shown_in_day_ : 0;
}

void HouseAdverts::keep_count_in(ProfileStore& store) {
    count_store_ = &store;
    if (store.has(profile_key::advert_day) && store.get_int(profile_key::advert_day) != 0) {
        shown_day_ = store.get_int(profile_key::advert_day);
        // A negative stored count would raise the cap: from -10, a cap of 5 would allow 15 cards.
        shown_in_day_ = std::max(0, store.get_int(profile_key::adverts_shown));
    }
}

HouseText HouseAdverts::close_label() { return {"Close", "Закрыть"}; }

HouseText HouseAdverts::countdown_label(int seconds) {
    std::string n = std::to_string(seconds);
    return {"Reward in " + n + " s", "Награда через " + n + " с"};
}

}  // namespace sky
