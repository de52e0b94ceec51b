/*
 * Checks rewarded adverts from the game's side and from the provider's, then the two joined.
 * AdvertScene loads the daily panel over a runtime that is given the chosen Adverts; tests press
 * its button or complete an advert, and read the outcome from the stored diamonds, the log and the
 * analytics events. The house provider runs on a manual clock: a test moves the time, polls, and
 * looks at readiness, the card and the count of completions. A replacement provider has to be set
 * with use before the first open, because the runtime is built once and keeps the services it got
 * then.
 */
#include <gtest/gtest.h>

#include "daily/daily_panel.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "platform/posix/house_adverts.h"

namespace sky {
namespace {

// Compared with whole log lines, so a change of wording in the game has to be made here too.
const char* const reward_line = "Rewarded ad has completed. The user should be rewarded now.";

// The advert scene objects, with the advert service the test chooses.
struct AdvertScene {
    HeadlessServices hs;
    std::unique_ptr<Adverts> custom;  // outlives the runtime, whose scene unsubscribes from it
    // Points at the double in hs until use puts another provider in its place.
    Adverts* adverts = &hs.adverts;
    SceneRegistry registry;
    DailyPanel panel;
    // Declared last and so destroyed first, while the registry and the services it was built from
    // still exist.
    std::unique_ptr<Runtime> rt;

    // May be called again: the scenes are registered and the runtime is made only the first time,
    // but the menu is loaded each time. The builder then fills panel anew, so references taken
    // from holder or button before a reload must not be used after it.
    void open() {
        if (registry.entries().empty()) {
            registry.add(0, "menu", [this](Scene& s, std::string&) {
                panel = build_daily_panel(s, nullptr);
                return true;
            });
            registry.add(SceneRegistry::no_index, "empty",
                         [](Scene&, std::string&) { return true; });
        }
        if (!rt) {
            Services v = hs.view();
            v.adverts = adverts;
            rt = std::make_unique<Runtime>(v, registry);
        }
        rt->load(0);
        frame();
    }
    template <class A, class... Args>
    A& use(Args&&... args) {
        // The old provider is destroyed here, so this must not be called once a runtime has been
        // built on it.
        custom = std::make_unique<A>(std::forward<Args>(args)...);
        adverts = custom.get();
        return static_cast<A&>(*custom);
    }
    void frame() { rt->frame(1.0 / 60); }
    Object& holder() { return panel.ads->object(); }
    Object& button() { return *panel.ads->but; }
    int reward_lines() {
        int n = 0;
        for (auto& l : hs.log.lines) n += l.text == reward_line && l.level == Log::Level::debug;
        return n;
    }
};

struct Adverts_ : ::testing::Test, AdvertScene {};

TEST_F(Adverts_, EachCompletedAdvertPaysTenDiamondsIntoTheStore) {
    hs.prefs.set_int("almaz", 7);
    open();
    hs.adverts.complete();
    hs.adverts.complete();
    // 7 held and two rewards of 10.
    EXPECT_EQ(hs.prefs.get_int("almaz"), 27);
    EXPECT_EQ(reward_lines(), 2);
}

TEST_F(Adverts_, NothingIsPaidWhileInactiveOrForAnEarlyClose) {
    open();
    hs.adverts.ready = true;
    frame();
    ASSERT_TRUE(press(button()));
    hs.adverts.close_early();
    frame();
    EXPECT_EQ(hs.prefs.get_int("almaz"), 0);
    EXPECT_EQ(reward_lines(), 0);

    holder().set_active(false);
    EXPECT_EQ(hs.adverts.subscribers(), 0u);
    // Completed with nobody subscribed. It is lost rather than kept: after switching on again, one
    // more completion brings the balance to 10, not 20.
    hs.adverts.complete();
    EXPECT_EQ(hs.prefs.get_int("almaz"), 0);
    EXPECT_EQ(reward_lines(), 0);
    holder().set_active(true);
    hs.adverts.complete();
    EXPECT_EQ(hs.prefs.get_int("almaz"), 10);
    EXPECT_EQ(hs.adverts.subscribers(), 1u);
}

TEST_F(Adverts_, TheButtonFollowsTheReadyStateInTheNextFrame) {
    open();
    EXPECT_FALSE(button().active_self());
    for (bool ready : {true, false, true}) {
        hs.adverts.ready = ready;
        frame();
        EXPECT_EQ(button().active_self(), ready);
    }
}

TEST_F(Adverts_, APressLogsBeforeShowingAndOnlyWhileAnAdvertIsReady) {
    open();
    // Calls the handler directly, since the button is hidden while no advert is ready.
    panel.ads->button_play_ads();  // a press that arrives while none is ready
    EXPECT_EQ(hs.adverts.shows, 0);
    EXPECT_TRUE(hs.analytics.events.empty());

    hs.adverts.ready = true;
    frame();
    ASSERT_TRUE(press(button()));
    EXPECT_EQ(hs.adverts.shows, 1);
    EXPECT_EQ(hs.analytics.events, std::vector<std::string>{"ADS_rewarded"});
}

// Records what analytics had seen when the advert was shown.
class OrderAdverts final : public Adverts {
public:
    // Keeps a pointer to the recorder without owning it, so the recorder must live longer.
    explicit OrderAdverts(const RecordingAnalytics& a) : analytics_(&a) {}
    bool is_initialized() const override { return true; }
    void initialize() override {}
    bool rewarded_ready() const override { return true; }
    // Takes a copy at this moment; an event logged after the show would be missing from it.
    void show_rewarded() override { events_at_show = analytics_->events; }
    // Drops the handler, so this provider never pays a reward; the test looks only at the order of
    // calls.
    int subscribe_completed(std::function<void()>) override { return 1; }
    void unsubscribe_completed(int) override {}
    std::vector<std::string> events_at_show;

private:
    const RecordingAnalytics* analytics_;
};

TEST(AdvertOrder, TheEventIsLoggedBeforeTheAdvertShows) {
    AdvertScene scene;
    auto& order = scene.use<OrderAdverts>(scene.hs.analytics);
    scene.open();
    scene.frame();
    ASSERT_TRUE(press(scene.button()));
    EXPECT_EQ(order.events_at_show, std::vector<std::string>{"ADS_rewarded"});
}

TEST_F(Adverts_, TheServiceIsInitialisedOnceAndNoHandlerOutlivesItsBehaviour) {
    open();
    // The second load replaces the scene on the same runtime: the service is not initialised
    // again, and the old scene's handler is gone, which leaves one.
    open();
    EXPECT_EQ(hs.adverts.initialize_calls, 1);
    EXPECT_EQ(hs.adverts.subscribers(), 1u);

    // A copy of the live manager under an inactive parent, then destroyed: the original stays
    // subscribed.
    Scene& s = *rt->scene();
    Object& off = s.create("off");
    off.set_active(false);
    Object& copy = s.instantiate(holder(), off);
    s.destroy(copy);
    frame();
    EXPECT_EQ(hs.adverts.subscribers(), 1u);
    hs.adverts.complete();
    EXPECT_EQ(hs.prefs.get_int("almaz"), 10);

    rt->load("empty");  // an unloading scene does not disable its components first
    EXPECT_EQ(hs.adverts.subscribers(), 0u);
    // No handler is left to pay for this one, so the balance stays at 10.
    hs.adverts.complete();
    EXPECT_EQ(hs.prefs.get_int("almaz"), 10);
}

// The house provider: readiness, the card's countdown and what closing it pays.
struct House : ::testing::Test {
    // Declared before the house, which is constructed from it.
    ManualClock clock;
    HouseAdverts house{clock};
    int completed = 0;

    House() {
        house.subscribe_completed([this] { ++completed; });
    }
    // Jumps the clock in one go and polls once, as a single late frame would. Parts of a
    // millisecond are cut off.
    void pass(double seconds) {
        clock.advance_ms(int64_t(seconds * 1000));
        house.poll();
    }
};

TEST_F(House, ReadyOnlyOnceInitialisedAndNotWhileACardIsUp) {
    house.poll();
    EXPECT_FALSE(house.rewarded_ready());
    house.show_rewarded();
    EXPECT_EQ(house.card(), nullptr) << "shown while not ready";
    house.initialize();
    EXPECT_TRUE(house.is_initialized());
    house.poll();
    ASSERT_TRUE(house.rewarded_ready());
    house.show_rewarded();
    ASSERT_NE(house.card(), nullptr);
    EXPECT_FALSE(house.card()->title.eng.empty());
    EXPECT_FALSE(house.card()->title.rus.empty());
    EXPECT_FALSE(house.rewarded_ready());
    // Longer than the countdown and the pause together: time alone does not bring readiness back
    // while the card is open.
    pass(100);
    EXPECT_FALSE(house.rewarded_ready());
}

TEST_F(House, CountdownThenCloseCompletesOnceAtTheNextPoll) {
    house.initialize();
    house.poll();
    house.show_rewarded();
    // Seconds are rounded up: 4.5 left shows 5, and 0.9 left shows 1. Zero appears only when the
    // full five seconds have passed.
    EXPECT_EQ(house.seconds_left(), 5);
    pass(0.5);
    EXPECT_EQ(house.seconds_left(), 5);
    pass(3.6);
    EXPECT_EQ(house.seconds_left(), 1);
    pass(0.9);
    EXPECT_EQ(house.seconds_left(), 0);
    house.close();
    EXPECT_EQ(house.card(), nullptr);
    EXPECT_EQ(completed, 0) << "handlers run from the frame loop";
    // The first poll delivers the completion; the second shows that it is not delivered twice.
    house.poll();
    house.poll();
    EXPECT_EQ(completed, 1);
}

TEST_F(House, EarlyClosePaysNothingAndEveryCloseStartsTheThirtySecondPause) {
    house.initialize();
    house.poll();
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched);
        int before = completed;
        house.show_rewarded();
        pass(watched ? 5 : 4.9);
        house.close();
        // The pause runs from the close, so 29.9 seconds are still too few and the 0.1 below
        // completes the 30. The poll in here also delivers the completion checked next.
        pass(29.9);
        EXPECT_EQ(completed, before + (watched ? 1 : 0));
        EXPECT_FALSE(house.rewarded_ready());
        pass(0.1);
        EXPECT_TRUE(house.rewarded_ready());
    }
}

// The cap counts cards shown in the clock's local day, early closes too, and the day turns at
// local midnight whatever the offset; a clock set back to another day starts that day afresh.
TEST(HouseCap, ReadyAtMostTheCapADayUntilLocalMidnight) {
    constexpr int64_t day_ms = 24 * 3600 * 1000, hour_ms = 3600 * 1000;
    struct Case {
        int cap;
        int offset_minutes;
    } cases[] = {{5, 0}, {5, 180}, {5, -300}, {2, 330}, {1, -720}};
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << ", offset " << c.offset_minutes);
        ManualClock clock;
        // The start is local time less the offset: at 180 minutes 20:00 is 17:00 UTC, and at -300
        // it is 01:00 UTC on the next day. So the local and the UTC midnight differ in most rows.
        clock.offset_minutes = c.offset_minutes;
        // 20:00 local time on a day
        clock.set_utc_ms(20454 * day_ms + 20 * hour_ms - int64_t(c.offset_minutes) * 60'000);
        HouseAdvertSettings settings;
        settings.daily_cap = c.cap;
        HouseAdverts house{clock, settings};
        house.initialize();
        auto pass = [&](int64_t ms) {
            clock.advance_ms(ms);
            house.poll();
        };
        // Tries three times more than the cap allows and returns how many cards came up. The 31
        // seconds after each turn outlast the pause, so only the cap can refuse a turn.
        auto watch_day = [&] {
            int shown = 0;
            for (int i = 0; i < c.cap + 3; ++i, pass(31'000)) {
                house.poll();
                if (!house.rewarded_ready()) continue;
                house.show_rewarded();
                pass(i == 0 ? 1000 : 5000);  // the first closed early: it counts all the same
                house.close();
                ++shown;
            }
            return shown;
        };
        EXPECT_EQ(watch_day(), c.cap);
        EXPECT_EQ(house.shown_today(), c.cap);
        // Local 23:59:59 of the same day: still capped; a second later, a new day.
        pass(4 * hour_ms - 1000 - (c.cap + 3) * 31'000 - (c.cap - 1) * 5000 - 1000);
        // The jump above subtracts what watch_day has used: its 31-second steps, 1 second for the
        // early card and 5 for each other one. With a cap of 5 that is 248 + 1 + 20 = 269 seconds
        // since 20:00.
        EXPECT_FALSE(house.rewarded_ready());
        pass(1000);
        EXPECT_TRUE(house.rewarded_ready());
        EXPECT_EQ(house.shown_today(), 0);
        EXPECT_EQ(watch_day(), c.cap);
        // The cap is used up again by now, and the clock lands on a day before the one counted.
        // The last close then lies in the future, which must not hold readiness back either.
        clock.set_utc_ms(clock.utc_ms() - 2 * day_ms);
        house.poll();
        EXPECT_TRUE(house.rewarded_ready());
    }
}

// A restart does not renew the cap: the day's count lives in the profile, and a new day there
// starts afresh.
TEST(HouseCap, TheDaysCountOutlivesARestart) {
    constexpr int64_t day_ms = 24 * 3600 * 1000;
    ManualClock clock;
    clock.set_utc_ms(20454 * day_ms + 10 * 3600 * 1000);
    MemoryProfileStore profile;
    HouseAdvertSettings settings;
    settings.daily_cap = 3;
    // Each turn first waits out the pause, then watches a card for its full five seconds. The wait
    // after the loop ends the last pause, so that a refusal seen by the caller comes from the cap.
    auto watch = [&](HouseAdverts& house, int cards) {
        for (int i = 0; i < cards; ++i) {
            clock.advance_ms(31'000);
            house.poll();
            ASSERT_TRUE(house.rewarded_ready()) << i;
            house.show_rewarded();
            clock.advance_ms(5000);
            house.close();
        }
        clock.advance_ms(31'000);
        house.poll();
    };
    {
        HouseAdverts first{clock, settings};
        first.keep_count_in(profile);
        first.initialize();
        watch(first, 2);
    }
    HouseAdverts second{clock, settings};
    // The profile is attached before initialize, and the stored count can be read right after it,
    // with no poll.
    second.keep_count_in(profile);
    second.initialize();
    EXPECT_EQ(second.shown_today(), 2);
    watch(second, 1);
    EXPECT_FALSE(second.rewarded_ready());
    HouseAdverts third{clock, settings};
    third.keep_count_in(profile);
    third.initialize();
    third.poll();
    // This instance has shown nothing itself; the three cards in the profile hold it back.
    EXPECT_FALSE(third.rewarded_ready());
    clock.advance_ms(day_ms);
    third.poll();
    EXPECT_TRUE(third.rewarded_ready());
    EXPECT_EQ(third.shown_today(), 0);
}

TEST_F(House, ThroughTheGameAWatchedCardPaysAndAnEarlyOneDoesNot) {
    AdvertScene scene;
    // Runs on the scene's clock, not the fixture's. The test never polls by hand: the frames have
    // to do it, or neither the button nor the reward would appear.
    auto& game_house = scene.use<HouseAdverts>(scene.hs.clock);
    scene.open();
    scene.frame();
    ASSERT_TRUE(game_house.is_initialized());
    ASSERT_TRUE(scene.button().active_self());

    ASSERT_TRUE(press(scene.button()));
    scene.hs.clock.advance_ms(2000);
    game_house.close();
    scene.frame();
    EXPECT_FALSE(scene.button().active_self());
    EXPECT_EQ(scene.hs.prefs.get_int("almaz"), 0);
    EXPECT_EQ(scene.reward_lines(), 0);

    // Exactly the pause, counted from the early close.
    scene.hs.clock.advance_ms(30000);
    scene.frame();
    ASSERT_TRUE(press(scene.button()));
    scene.hs.clock.advance_ms(5000);
    game_house.close();
    scene.frame();
    EXPECT_EQ(scene.hs.prefs.get_int("almaz"), 10);
    EXPECT_EQ(scene.reward_lines(), 1);
    // An event is logged for each press, the early-closed card included, though only one was paid.
    EXPECT_EQ(scene.hs.analytics.events,
              (std::vector<std::string>{"ADS_rewarded", "ADS_rewarded"}));
}

// Diamonds at the 32-bit limit stay there; a reward never wraps them round to a debt.
TEST_F(Adverts_, ARewardAtTheCounterLimitKeepsTheLimit) {
    for (auto [held, paid] : {std::pair{INT32_MAX, INT32_MAX}, std::pair{INT32_MAX - 3, INT32_MAX},
                              std::pair{INT32_MIN, INT32_MIN + 10}}) {
        // Written before the menu is loaded again, so each round's panel starts from its own
        // balance. The second value has room for 3 of the 10 and stops at the limit; the negative
        // one takes all 10.
        hs.prefs.set_int("almaz", held);
        open();
        hs.adverts.complete();
        EXPECT_EQ(hs.prefs.get_int("almaz"), paid) << held;
    }
}

}  // namespace
}  // namespace sky
