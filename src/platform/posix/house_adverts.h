#pragma once
// Rewarded adverts of our own: a full-screen card promoting the game's content. The card is
// state for the renderer to draw over the game and for the input layer to close; after a short
// countdown closing it counts as watched to the end. As advert networks cap rewarded adverts, a
// card is ready at most `daily_cap` times a calendar day (the clock's local day).
#include <functional>
#include <map>
#include <string>

#include "platform/services/services.h"

namespace sky {

struct HouseAdvertSettings {
    int64_t countdown_us = 5'000'000;  // how long a card must stay up before closing pays
    int64_t pause_us = 30'000'000;     // after a card closes, the next is ready this much later
    // Cards shown in one local calendar day at most, then none until the next day. Five pay
    // 50 diamonds, two first wins of a level or a big case and a small one: a help on a hard
    // level, not a living.
    int daily_cap = 5;
};

// A text the player reads, in both languages; "rus" selects Russian, as for every label.
struct HouseText {
    std::string eng, rus;
};

struct HouseCard {
    HouseText title, body;
};

class HouseAdverts final : public Adverts {
public:
    explicit HouseAdverts(const Clock& clock, HouseAdvertSettings settings = {});

    bool is_initialized() const override { return initialized_; }
    void initialize() override;
    bool rewarded_ready() const override { return ready_; }
    void show_rewarded() override;  // ignored unless an advert is ready
    int subscribe_completed(std::function<void()> handler) override;
    void unsubscribe_completed(int handle) override;
    // Runs the completion handlers of cards closed since, then decides whether one is ready.
    void poll() override;
    // Cards shown in the clock's local day so far.
    int shown_today() const;
    // Keeps the day's count in `store` from now on, taking up what it holds, so a restart does
    // not renew the cap. Without a store the count lasts as long as the provider.
    void keep_count_in(ProfileStore& store);

    // The card being shown, or nullptr.
    const HouseCard* card() const { return card_; }
    // Whole seconds until closing the card pays; 0 once it does (and while none is shown).
    int seconds_left() const;
    // The player closes the card: after the countdown it was watched to the end, before it
    // nothing is paid.
    void close();

    static HouseText close_label();
    static HouseText countdown_label(int seconds);

private:
    const Clock* clock_;
    HouseAdvertSettings settings_;
    bool initialized_ = false;
    bool ready_ = false;
    const HouseCard* card_ = nullptr;
    size_t next_card_ = 0;
    int64_t shown_at_us_ = 0;
    int64_t ready_at_us_ = 0;
    int64_t shown_day_ = 0;  // the local day of `shown_in_day_`
    int shown_in_day_ = 0;
    ProfileStore* count_store_ = nullptr;
    int completions_ = 0;  // watched to the end, handlers not yet run
    int next_handle_ = 1;
    std::map<int, std::function<void()>> handlers_;
};

}  // namespace sky
