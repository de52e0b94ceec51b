/*
 * Checks a daily reward that pays one stored case per 24 hours of trusted time, however the device
 * clock, the language or the stored profile stand. Tests write a profile into the headless
 * preferences, start a runtime, load the menu scene, step some frames and press the panel's
 * buttons. Results are read back from the label, the icons, the preferences, the log and the
 * scheduled notifications. The preferences and clocks outlive a restart, while the scene and the
 * queue of random answers do not, so answers are queued after restart() and before open().
 */
#include <gtest/gtest.h>

#include <optional>

#include "daily/daily_panel.h"
#include "daily/date_time.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

// 64 bits wide because the tests multiply it: 400 days are 34,560,000,000 ms, more than 32 bits
// hold.
constexpr int64_t hour_ms = 3600 * 1000;

// The runtime is declared last and so destroyed first, while the doubles it was given a view of
// still exist.
struct Daily : ::testing::Test {
    HeadlessServices hs;
    SceneRegistry registry;
    DailyPanel panel;
    std::unique_ptr<Runtime> rt;

    Daily() {
        // Each load of this scene fills `panel` anew, so its pointers belong to the scene loaded
        // last. After restart() call open() before using nm() or the buttons.
        registry.add(0, "menu", [this](Scene& s, std::string&) {
            panel = build_daily_panel(s, nullptr);
            return true;
        });
        registry.add(SceneRegistry::no_index, "empty", [](Scene&, std::string&) { return true; });
        restart();
    }

    // A new run of the game: the profile and the device stay, the scene starts afresh.
    void restart() {
        // Dropping the old runtime first matters: assignment alone would build the new one while
        // the old still lives, and both would work on the same services.
        rt.reset();
        rt = std::make_unique<Runtime>(hs.view(), registry);
    }
    void open(int frames_after = 3) {
        rt->load(0);
        frames(frames_after);
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) rt->frame(1.0 / 60);
    }
    NotManager& nm() { return *panel.daily; }
    std::string label() { return nm().hours_text->text(); }
    // The one case icon shown, or -1.
    int shown_icon() {
        int shown = -1;
        for (int k = 0; k < 4; ++k)
            if (nm().icon_deily[size_t(k)]->active_self()) {
                EXPECT_EQ(shown, -1) << "two icons shown";
                shown = k;
            }
        return shown;
    }
    // A press of the claim button; true when it gave a case.
    bool claim() {
        // Judged by the counters and not by the press, so a press that reaches the button but pays
        // nothing gives false. A counter already at its upper limit cannot show a payment this
        // way.
        int before = cases();
        press(*panel.claim);
        return cases() > before;
    }
    int cases() {
        int n = 0;
        // Counters are numbered from 1 while the stored kind starts at 0, so kind 2 pays into
        // box_lvl3.
        for (int k = 1; k <= 4; ++k) n += hs.prefs.get_int("box_lvl" + std::to_string(k));
        return n;
    }
    // A profile whose last claim was `hours` ago by trusted time.
    void claimed_hours_ago(double hours, int drawn = 0, int kind = 1) {
        // Marks the first offer as used up, so the period is measured from last_time. `drawn` at 1
        // says the waiting kind is already chosen, and at 0 a due period still has to draw one.
        // Negative hours put the claim in the future.
        hs.prefs.set_int("deily_second", 1);
        hs.prefs.set_int("deily_dal", drawn);
        hs.prefs.set_int("id_deily", kind);
        hs.prefs.set_string("last_time",
                            utc_text(hs.network_time.now_utc_ms() - int64_t(hours * hour_ms)));
    }
    // Both clocks move on, as time passes.
    void advance_hours(double hours) { hs.clock.advance_ms(int64_t(hours * hour_ms)); }
    // Only the device's own clock is set differently; trusted time stays.
    void move_device_clock(int64_t ms) {
        // The trusted time follows the device clock in these doubles, so it is read before the
        // shift and pinned again after it. Without that the shift would look like time really
        // passing.
        int64_t trusted = hs.network_time.now_utc_ms();
        hs.clock.set_utc_ms(hs.clock.utc_ms() + ms);
        hs.network_time.set_trusted_utc_ms(trusted);
    }
    int warnings() {
        int n = 0;
        for (auto& l : hs.log.lines) n += l.level == Log::Level::warning;
        return n;
    }
};

TEST_F(Daily, FirstClaimGivesTheFourthCaseAndAsksAboutReminders) {
    open();
    // A new profile is offered kind 3 without any earlier claim, and deily_second stays 0 until
    // that offer is taken.
    EXPECT_EQ(hs.prefs.get_int("id_deily"), 3);
    EXPECT_EQ(hs.prefs.get_int("deily_second"), 0);
    EXPECT_EQ(hs.prefs.get_int("deily_dal"), 1);
    EXPECT_TRUE(nm().deily_UI->active_self());
    EXPECT_EQ(shown_icon(), 3);
    EXPECT_EQ(label(), "FREE");
    EXPECT_FALSE(panel.claim->get<Button>()->dimmed);
    ASSERT_EQ(hs.notifications.channels.size(), 1u);
    EXPECT_EQ(hs.notifications.channels[0].id, "deily_not");
    EXPECT_EQ(hs.notifications.channels[0].name, "Deily Notifications");
    EXPECT_EQ(hs.notifications.channels[0].description, "You can give your deily bonius!");

    ASSERT_TRUE(claim());
    EXPECT_EQ(hs.prefs.get_int("box_lvl4"), 1);
    EXPECT_EQ(cases(), 1);
    EXPECT_EQ(hs.prefs.get_int("deily_second"), 1);
    EXPECT_EQ(hs.prefs.get_int("deily_dal"), 0);
    EXPECT_EQ(hs.prefs.get_string("last_time"), "2025-12-22T10:00:00Z");
    EXPECT_TRUE(nm().panel_notif->active_self());
    // Nothing is scheduled yet, since the question in the panel just opened has no answer.
    EXPECT_TRUE(hs.notifications.scheduled.empty());

    frames();
    EXPECT_EQ(label(), "24 hours");
    EXPECT_EQ(shown_icon(), -1);
    EXPECT_TRUE(panel.claim->get<Button>()->dimmed) << "a spent claim looks spent";
    EXPECT_FALSE(claim()) << "a second claim in the same period";
    EXPECT_EQ(cases(), 1);
}

TEST_F(Daily, WithoutTrustedTimeThePanelHidesAndAClaimChangesNothing) {
    hs.network_time.succeed = false;
    open();
    EXPECT_FALSE(nm().time_norm);
    EXPECT_FALSE(nm().deily_UI->active_self());
    // Counting writes also catches a store that puts back the value already there, which comparing
    // keys would miss.
    int writes = hs.prefs.writes;
    EXPECT_FALSE(press(*panel.claim)) << "the button is hidden with its panel";
    nm().button_daily_rew();  // a press that still arrives
    EXPECT_EQ(hs.prefs.writes, writes);
    EXPECT_FALSE(hs.prefs.has("last_time"));
    EXPECT_FALSE(nm().panel_notif->active_self());

    // The panel follows the latest report.
    hs.network_time.report_now(true);
    frames();
    EXPECT_TRUE(nm().deily_UI->active_self());
    hs.network_time.report_now(false);
    frames();
    EXPECT_FALSE(nm().deily_UI->active_self());
    nm().button_daily_rew();
    EXPECT_EQ(cases(), 0);
}

// A claim stored ahead of the trusted time: up to a period ahead it was drawn early and the label
// counts the extra hours; further ahead only a bad time can have written it, and the period
// counts as passed (a claim stored 640094 hours ahead once showed "640118 hours").
TEST_F(Daily, LabelAndDrawFollowTheHoursSinceTheLastClaim) {
    struct Case {
        double hours_ago;
        const char* label;
        bool draws;
        int warnings = 0;
    };
    // The label is 24 minus the full hours passed: 23.2 hours ago gives 24 - 23 = 1, and 1.5 gives
    // 24 - 1 = 23. One second short of a day still waits. Exactly 24 hours ahead still counts up
    // to 48, while 24.5 ahead is due and warns.
    const Case cases_[] = {
        {0, "24 hours", false},     {23.2, "1 hours", false}, {24 - 1.0 / 3600, "1 hours", false},
        {1.5, "23 hours", false},   {24, "FREE", true},       {30, "FREE", true},
        {-2, "26 hours", false},    {-24, "48 hours", false}, {-24.5, "FREE", true, 1},
        {-640094, "FREE", true, 1},
    };
    for (const Case& c : cases_) {
        SCOPED_TRACE(c.hours_ago);
        hs.prefs.clear();
        hs.log.lines.clear();
        claimed_hours_ago(c.hours_ago, 0, 1);
        restart();
        // Differs from the stored kind 1, so a draw shows twice: the queue empties and id_deily
        // becomes 2. The queue belongs to the runtime, hence after restart().
        rt->random().queue(2);
        open();
        EXPECT_EQ(label(), c.label);
        EXPECT_EQ(rt->random().queued(), c.draws ? 0u : 1u);
        EXPECT_EQ(hs.prefs.get_int("id_deily"), c.draws ? 2 : 1);
        EXPECT_EQ(hs.prefs.get_int("deily_dal"), c.draws ? 1 : 0);
        EXPECT_EQ(shown_icon(), c.draws ? 2 : -1);
        EXPECT_EQ(claim(), c.draws);
        frames(5);
        EXPECT_EQ(label(), c.draws ? "24 hours" : c.label);
        EXPECT_EQ(warnings(), c.warnings);
    }
}

// The window hands over every press of a frame, all before the next frame step: one period
// still pays one case.
TEST_F(Daily, TwoPressesInOneFramePayOneCase) {
    for (bool first_offer : {true, false}) {
        SCOPED_TRACE(first_offer ? "first offer" : "a later period");
        hs.prefs.clear();
        // Due since an hour with kind 0 already drawn, so no random answer is needed here.
        if (!first_offer) claimed_hours_ago(25, 1, 0);
        restart();
        open();
        EXPECT_TRUE(press(*panel.claim));
        // The second press is accepted as a press, so the claim itself has to refuse to pay;
        // hiding or dimming the button in the next frame would come too late.
        EXPECT_TRUE(press(*panel.claim)) << "the button is still there in this frame";
        EXPECT_EQ(cases(), 1);
        frames();
        EXPECT_EQ(label(), "24 hours");
        EXPECT_FALSE(claim());
        EXPECT_EQ(cases(), 1);
    }
}

TEST_F(Daily, OneDrawPerPeriodKeptUntilTheNextClaimAndPeriod) {
    claimed_hours_ago(25, 0, 1);
    rt->random().queue(2);
    open();
    EXPECT_EQ(hs.prefs.get_int("id_deily"), 2);
    rt->random().queue(0);  // would answer any further draw
    frames(20);
    restart();
    // The restart made a new random source, so the answer that would betray a second draw is
    // queued again. It stays unused until the next period takes it below.
    rt->random().queue(0);
    open();
    EXPECT_EQ(rt->random().queued(), 1u) << "no second draw in the same period";
    EXPECT_EQ(shown_icon(), 2);

    ASSERT_TRUE(claim());
    EXPECT_EQ(hs.prefs.get_int("box_lvl3"), 1);
    advance_hours(23.9);
    frames();
    // At 23.9 hours the queued 0 is untouched; the last 0.1 completes the 24 hours and the draw
    // takes it.
    EXPECT_EQ(rt->random().queued(), 1u);
    EXPECT_EQ(shown_icon(), -1);
    advance_hours(0.1);
    frames();
    EXPECT_EQ(rt->random().queued(), 0u);
    EXPECT_EQ(hs.prefs.get_int("id_deily"), 0);
    EXPECT_EQ(shown_icon(), 0);
}

TEST_F(Daily, RemindersFollowConsentAndLanguage) {
    struct Case {
        std::optional<std::string> lunguage;
        bool english;
    };
    // An exact "usa" gives English; an absent key or another language falls to Russian.
    const Case cases_[] = {{"usa", true}, {"rus", false}, {std::nullopt, false}, {"deu", false}};
    for (const Case& c : cases_) {
        SCOPED_TRACE(c.lunguage.value_or("(absent)"));
        hs.prefs.clear();
        hs.notifications.scheduled.clear();
        if (c.lunguage) hs.prefs.set_string("lunguage", *c.lunguage);
        hs.prefs.set_int("notification", 1);
        hs.clock.offset_minutes = 180;
        claimed_hours_ago(25, 1, 0);
        restart();
        open();
        ASSERT_TRUE(claim());
        EXPECT_FALSE(nm().panel_notif->active_self());
        ASSERT_EQ(hs.notifications.scheduled.size(), 1u);
        const Notification& n = hs.notifications.scheduled[0];
        EXPECT_EQ(n.title, c.english ? "Daily Reward" : "Ежедневная Награда");
        EXPECT_EQ(n.body, c.english ? "The daily reward is now available to you again!"
                                    : "Вам снова стал доступен ежедневный бонус!");
        EXPECT_EQ(n.large_icon, "icon_0");
        EXPECT_EQ(n.channel, "deily_not");
        // Delivery is given in local time: with an offset of 180 minutes a claim at 10:00 UTC is
        // announced at 13:00 local time the next day.
        EXPECT_EQ(n.deliver_local_ms, hs.clock.utc_ms() + 180 * 60 * 1000 + 24 * hour_ms);
    }
}

TEST_F(Daily, DeclinedOrUnsupportedRemindersScheduleNothing) {
    // Two ways to get no reminder: 0 is a refusal on a device that could show one, 1 is consent on
    // a device that cannot. The case is paid in both, and the stored answer keeps the question
    // from opening.
    for (int notification : {0, 1}) {
        SCOPED_TRACE(notification);
        hs.prefs.clear();
        hs.prefs.set_int("notification", notification);
        hs.notifications.supported = notification == 0;  // 1: a device without notifications
        claimed_hours_ago(25, 1, 0);
        restart();
        open();
        ASSERT_TRUE(claim());
        EXPECT_EQ(hs.prefs.get_int("box_lvl1"), 1);
        EXPECT_FALSE(nm().panel_notif->active_self());
        EXPECT_TRUE(hs.notifications.scheduled.empty());
    }
}

TEST_F(Daily, PermissionPanelAnswers) {
    open();
    ASSERT_TRUE(claim());
    ASSERT_TRUE(press(*panel.confirm));
    EXPECT_EQ(hs.prefs.get_int("notification"), 1);
    EXPECT_FALSE(nm().panel_notif->active_self());
    ASSERT_EQ(hs.notifications.scheduled.size(), 1u) << "confirming schedules at once";
    EXPECT_EQ(hs.notifications.scheduled[0].deliver_local_ms, hs.clock.utc_ms() + 24 * hour_ms);

    hs.prefs.clear();
    hs.notifications.scheduled.clear();
    restart();
    open();
    ASSERT_TRUE(claim());
    ASSERT_TRUE(press(*panel.cancel));
    // An absent key reads as 0 too, so this alone does not prove the refusal was stored. The claim
    // a day later does, by not asking again.
    EXPECT_EQ(hs.prefs.get_int("notification"), 0);
    EXPECT_FALSE(nm().panel_notif->active_self());
    advance_hours(24);
    frames();
    ASSERT_TRUE(claim());
    EXPECT_FALSE(nm().panel_notif->active_self());
    EXPECT_TRUE(hs.notifications.scheduled.empty());
}

// The question counts as answered once the `notification` key exists. Closing the game leaves it
// absent, so the next claim asks again.
TEST_F(Daily, UnansweredPermissionPanelComesBackAfterTheNextClaim) {
    open();
    ASSERT_TRUE(claim());
    EXPECT_TRUE(nm().panel_notif->active_self());
    restart();  // the game is closed with the panel open
    advance_hours(24);
    open();
    EXPECT_FALSE(nm().panel_notif->active_self());
    ASSERT_TRUE(claim());
    EXPECT_TRUE(nm().panel_notif->active_self());
    EXPECT_FALSE(hs.prefs.has("notification"));
}

TEST_F(Daily, MovingTheDeviceClockNeverUnlocksAClaim) {
    // Just over one period and over a year, each way, so the shift outweighs the one real hour
    // since the claim.
    const int64_t shifts[] = {25 * hour_ms, -25 * hour_ms, 400 * 24 * hour_ms, -400 * 24 * hour_ms};
    for (int64_t shift : shifts) {
        SCOPED_TRACE(shift / hour_ms);
        hs.prefs.clear();
        restart();
        open();
        ASSERT_TRUE(claim());
        advance_hours(1);

        // While the game runs.
        move_device_clock(shift);
        frames();
        EXPECT_EQ(label(), "23 hours");
        nm().button_daily_rew();

        // And at the next start, which measures with the device clock first.
        restart();
        // Kind 1 waits for whichever draw comes first, the early one or the one at the end of the
        // period, so both paths end at the same icon and counter.
        rt->random().queue(1);
        open();
        EXPECT_EQ(label(), "23 hours");
        EXPECT_EQ(shown_icon(), -1);
        nm().button_daily_rew();
        EXPECT_EQ(cases(), 1);
        // Set 25 hours forward, the device clock sees 1 + 25 = 26 hours since the claim and the
        // kind is drawn. Payment still waits for trusted time, which has seen 1 hour. Set back,
        // the clock gives no such early draw.
        bool drawn_early = shift > 0;
        EXPECT_EQ(hs.prefs.get_int("deily_dal"), drawn_early ? 1 : 0);

        // The trusted period ends: the early draw stands, or the draw happens now.
        advance_hours(23);
        frames();
        EXPECT_EQ(label(), "FREE");
        EXPECT_EQ(rt->random().queued(), 0u);
        EXPECT_EQ(shown_icon(), 1);
        ASSERT_TRUE(claim());
        EXPECT_EQ(hs.prefs.get_int("box_lvl2"), 1);
        // Undoes the shift, so the next one starts from an unshifted device clock.
        move_device_clock(-shift);
    }
}

TEST_F(Daily, UnreadableLastTimeCountsAsDueAndWarnsOnce) {
    for (const char* stored : {"", "garbage", "2025-12-22 10:00:00", "2025-02-30T00:00:00Z"}) {
        SCOPED_TRACE(stored);
        hs.prefs.clear();
        hs.log.lines.clear();
        claimed_hours_ago(1, 0, 1);
        // Replaces a claim one hour old, which would still be waiting if it could be read; "FREE"
        // therefore comes from the unreadable text. The last sample has the right form but names a
        // day that does not exist.
        hs.prefs.set_string("last_time", stored);
        restart();
        rt->random().queue(2);
        // Twenty frames, to show that the warning is not repeated while the bad text is still
        // stored.
        open(20);
        EXPECT_EQ(label(), "FREE");
        EXPECT_EQ(hs.prefs.get_int("id_deily"), 2);
        EXPECT_EQ(hs.prefs.get_int("deily_dal"), 1);
        EXPECT_EQ(warnings(), 1);
        ASSERT_TRUE(claim());
        EXPECT_EQ(hs.prefs.get_int("box_lvl3"), 1);
        // The claim repairs the entry with trusted time cut to whole seconds: 1766397600789 would
        // be kept as 1766397600000.
        EXPECT_EQ(parse_utc_text(hs.prefs.get_string("last_time")),
                  hs.network_time.now_utc_ms() / 1000 * 1000);
        frames(5);
        EXPECT_EQ(label(), "24 hours");
        EXPECT_EQ(warnings(), 1);
    }
}

TEST_F(Daily, TimeReportsLogTheTimeAndEveryHandlerEndsWithTheScene) {
    open();
    hs.log.lines.clear();
    nm().OnTimeReceive(true, 1766397600000);
    ASSERT_EQ(hs.log.lines.size(), 2u);
    EXPECT_EQ(hs.log.lines[0].text, "1766397600000");
    EXPECT_EQ(hs.log.lines[1].text, "2025-12-22T10:00:00Z");
    EXPECT_EQ(hs.log.lines[1].level, Log::Level::debug);
    nm().OnTimeReceive(false, 0);
    EXPECT_FALSE(nm().time_norm);
    EXPECT_EQ(hs.log.lines.size(), 2u);

    // Every press subscribes once more; each subscription repeats the lines.
    for (int i = 0; i < 3; ++i) nm().button_daily_rew();
    // One subscription from opening the scene and three from the presses. Each logs two lines per
    // successful report, so one report gives 4 * 2 = 8.
    EXPECT_EQ(hs.network_time.subscribers(), 4u);
    hs.log.lines.clear();
    hs.network_time.report_now(true);
    EXPECT_EQ(hs.log.lines.size(), 8u);

    // Loading another scene must drop the handlers, or the next report would call into objects
    // that are gone. The line count staying at 8 shows that none ran.
    rt->load("empty");
    EXPECT_EQ(hs.network_time.subscribers(), 0u);
    hs.network_time.report_now(true);
    EXPECT_EQ(hs.log.lines.size(), 8u);
}

TEST_F(Daily, PanelTextsFollowTheLanguageButTheCountdownStaysEnglish) {
    hs.prefs.set_string("lunguage", "rus");
    open();
    ASSERT_TRUE(claim());
    frames();
    EXPECT_EQ(panel.claim->get<Text>()->text(), "ЗАБРАТЬ");
    EXPECT_EQ(panel.confirm->get<Text>()->text(), "ДА");
    EXPECT_EQ(panel.cancel->get<Text>()->text(), "НЕТ");
    EXPECT_EQ(label(), "24 hours");
    hs.prefs.set_string("lunguage", "usa");
    frames();
    EXPECT_EQ(panel.claim->get<Text>()->text(), "CLAIM");
    EXPECT_EQ(panel.confirm->get<Text>()->text(), "YES");
}

// A case counter at a 32-bit limit takes the daily case without wrapping round, and a damaged
// kind at the top names a counter of its own instead of overflowing into another.
TEST_F(Daily, AClaimAtTheCounterLimitsKeepsTheLimits) {
    struct Case {
        // The counter's name is the kind plus 1, which for INT32_MAX is 2147483648 and needs more
        // than 32 bits.
        int32_t kind;
        const char* key;
        int32_t held, after;
    } cases[] = {{1, "box_lvl2", INT32_MAX, INT32_MAX},
                 {3, "box_lvl4", INT32_MAX - 1, INT32_MAX},
                 {0, "box_lvl1", INT32_MIN, INT32_MIN + 1},
                 {INT32_MAX, "box_lvl2147483648", 0, 1}};
    for (const Case& c : cases) {
        // Stored as already drawn, so the claim pays the kind given here, even the damaged one,
        // and no new draw replaces it. Preferences need no clearing between cases, as each uses
        // another counter.
        claimed_hours_ago(25, 1, c.kind);
        hs.prefs.set_int(c.key, c.held);
        restart();
        open();
        // Pressed directly, because claim() looks for a growing sum and the first case holds a
        // counter that must not grow.
        ASSERT_TRUE(press(*panel.claim));
        EXPECT_EQ(hs.prefs.get_int(c.key), c.after) << c.key;
        EXPECT_EQ(hs.prefs.get_int("deily_second"), 1) << c.key;
    }
}

}  // namespace
}  // namespace sky
