// The menu's Continue button: offered for a save this build can restore, in both languages,
// refused with one log line otherwise; pressing it resumes the match where it stood.
#include <gtest/gtest.h>

#include "content/scenes.h"
#include "match/main.h"
#include "match/stats.h"
#include "menu/continue_match.h"
#include "platform/core/runtime.h"
#include "platform/core/snapshot.h"
#include "platform/headless/doubles.h"
#include "tools/bot.h"

namespace sky {
namespace {

// The services in hs outlive the runtimes, so the preferences set in saved_match and a save
// written by a test are still there when open_menu starts the menu. rt is declared after hs and so
// is destroyed first, as it was built on a view of hs.
struct Continue : ::testing::Test {
    HeadlessServices hs;
    std::unique_ptr<Runtime> rt;

    // A level-1 match a few turns in, saved as the game saves it.
    std::string saved_match() {
        hs.prefs.set_int("health", 100);
        hs.prefs.set_int("damage", 20);
        Runtime match(hs.view(), game_scenes());
        EXPECT_TRUE(match.load(1));
        MatchBot bot(match, MatchBot::Style::greedy);
        // 900 frames of 0.02 s make 18 s of play. The runtime is local, so only the snapshot
        // string outlasts this call.
        for (int i = 0; i < 900; ++i) bot.frame(0.02);
        return take_snapshot(match);
    }
    // Every call replaces rt, so a reference returned by an earlier call dangles. One frame runs
    // before the lookup, so the tests see the offer as that frame left it.
    continue_match& open_menu() {
        rt = std::make_unique<Runtime>(hs.view(), game_scenes());
        EXPECT_TRUE(rt->load(0));
        rt->frame(0.02);
        return *rt->scene()->find_path("/ui/continue_offer")->get<continue_match>();
    }
    // Counts over the whole log, so a test that opens the menu more than once must clear the lines
    // in between.
    int refusals() const {
        int n = 0;
        for (auto& l : hs.log.lines) n += l.text.find("match save refused") != std::string::npos;
        return n;
    }
};

TEST_F(Continue, ASavedLevelIsOfferedAndResumedWhereItStood) {
    const std::string saved = saved_match();
    ASSERT_TRUE(hs.save.write(saved));
    hs.prefs.set_string("lunguage", "rus");
    continue_match& offer = open_menu();
    EXPECT_EQ(offer.level, 1);
    for (Object* b : offer.buttons) EXPECT_TRUE(b->active_self());
    EXPECT_EQ(offer.captions[0]->rus, "Продолжить уровень 1");
    EXPECT_EQ(offer.captions[0]->eng, "Continue level 1");
    EXPECT_EQ(offer.buttons[0]->child(0)->get<Text>()->text(), "Продолжить уровень 1");

    ASSERT_TRUE(press(*offer.buttons[0]));
    // The press need not change the scene at once: up to 70 frames, 1.4 s, are allowed. The loop
    // stops as soon as the menu is gone, because further frames would move the match on from the
    // saved moment.
    for (int i = 0; i < 70 && rt->scene()->name() == "menu"; ++i) rt->frame(0.02);
    ASSERT_EQ(rt->scene()->build_index(), 1);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not two whole
    // snapshots.
    EXPECT_TRUE(take_snapshot(*rt) == saved) << "the resumed match is not the saved one";
    EXPECT_EQ(refusals(), 0);
}

TEST_F(Continue, NoSaveOrARefusedOneOffersNothing) {
    std::string good = saved_match();
    std::string damaged = good;
    // Flips the lowest bit of one byte a third of the way in; the length stays that of a good
    // save.
    damaged[damaged.size() / 3] ^= 1;
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        int lines;
    } cases[] = {{"no save", std::nullopt, 0}, {"damaged", damaged, 1}, {"not a save", "junk", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hs.log.lines.clear();
        // The cases share hs, so the save of the case before must go, or "no save" would depend on
        // the order of the table.
        hs.save.remove();
        if (c.bytes) hs.save.write(*c.bytes);
        continue_match& offer = open_menu();
        // With the frame in open_menu this makes eleven, so a refusal logged per frame would show
        // as more than one line.
        for (int i = 0; i < 10; ++i) rt->frame(0.02);
        EXPECT_EQ(offer.level, -1);
        for (Object* b : offer.buttons) EXPECT_FALSE(b->active_self());
        EXPECT_EQ(refusals(), c.lines);
    }
}

}  // namespace
}  // namespace sky
