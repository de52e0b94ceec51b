// A match as a player hears it: every sound that comes alive names a clip the synthesizer makes,
// and each event of a turn and of the match's end has its own.
#include <set>
#include <string>

#include "match/match_fixture.h"
#include "platform/audio/synth.h"

namespace sky {
namespace {

struct Heard : MatchTest {
    std::multiset<std::string> clips;  // resolved, once per source that came alive
    std::set<std::string> unknown;
    std::set<const AudioSource*> seen;

    // What the mixer does each frame: a source alive for the first time with play_on_awake plays.
    void listen() {
        std::function<void(Object&)> walk = [&](Object& o) {
            if (!o.active_self() || o.destroy_pending()) return;
            if (const AudioSource* a = o.get<AudioSource>();
                a && a->play_on_awake && seen.insert(a).second) {
                std::string_view clip = resolve_clip(a->clip);
                if (clip.empty())
                    unknown.insert(a->clip);
                else
                    clips.insert(std::string(clip));
            }
            for (int i = 0; i < o.child_count(); ++i) walk(*o.child(i));
        };
        for (const auto& r : rt->scene()->roots()) walk(*r);
    }
    bool heard_until(const std::function<bool()>& done, int max_steps = 3000) {
        for (int i = 0; i < max_steps && !done(); ++i) {
            step();
            listen();
        }
        return done();
    }
};

TEST_F(Heard, ATurnSoundsItsRollStepsCaptureUpgradeAndPayoutAndTheEndItsKnockOutsAndJingle) {
    load();
    listen();
    st->players_money[0] = 500;
    ASSERT_TRUE(heard_until([&] { return m->start_but->active_self(); }));
    rt->random().queue(2);
    ASSERT_TRUE(press(*m->start_but));
    ASSERT_TRUE(heard_until([&] { return m->continue_but->active_self(); }));
    step();
    ASSERT_TRUE(press(*m->butt_buy));
    step();
    ASSERT_TRUE(press(*m->butt_upgrade[0]));
    listen();
    ASSERT_TRUE(press(*m->continue_but));  // tile 2 pays its owner
    listen();
    EXPECT_EQ(clips.count("dice"), 1u);
    EXPECT_EQ(clips.count("step"), 2u);  // one a tile
    EXPECT_EQ(clips.count("capture"), 1u);
    EXPECT_EQ(clips.count("upgrade"), 1u);
    EXPECT_EQ(clips.count("coins"), 1u);
    EXPECT_EQ(clips.count("music_level"), 1u);

    for (int p = 1; p < 4; ++p) st->players_hp[size_t(p)] = 0;
    heard_until([] { return false; }, 5);
    EXPECT_EQ(clips.count("knockout"), 3u);
    EXPECT_EQ(clips.count("victory"), 1u);
    EXPECT_EQ(clips.count("defeat"), 0u);
    EXPECT_TRUE(unknown.empty()) << *unknown.begin();
}

}  // namespace
}  // namespace sky
