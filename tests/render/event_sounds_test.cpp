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
    std::vector<const AudioSource*> started;  // in the order they came alive

    // What the mixer does each frame: a source alive for the first time with play_on_awake
    // plays; one gone (hidden or destroyed) is forgotten, so switched on again it plays again.
    void listen() {
        std::set<const AudioSource*> alive;
        std::function<void(Object&)> walk = [&](Object& o) {
            if (!o.active_self() || o.destroy_pending()) return;
            const AudioSource* a = o.get<AudioSource>();
            if (a) alive.insert(a);
            if (a && a->play_on_awake && seen.insert(a).second) {
                started.push_back(a);
                std::string_view clip = resolve_clip(a->clip);
                if (clip.empty())
                    unknown.insert(a->clip);
                else
                    clips.insert(std::string(clip));
            }
            for (int i = 0; i < o.child_count(); ++i) walk(*o.child(i));
        };
        for (const auto& r : rt->scene()->roots()) walk(*r);
        seen = std::move(alive);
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

// Footsteps come from copies that hide and play again: each tile reached is heard in its frame,
// by a copy the mixer saw go before, over turns long enough for copies to come round again.
TEST_F(Heard, EveryTileReachedIsHeardInItsFrameByANewOrReplayedStep) {
    load();
    listen();
    std::set<const AudioSource*> steps_heard;
    int replays = 0;
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_TRUE(heard_until([&] { return m->start_but->active_self(); }));
        rt->random().queue(6);
        ASSERT_TRUE(press(*m->start_but));
        int at = m->number_moment;
        while (!m->continue_but->active_self()) {
            const size_t before = started.size();
            step();
            listen();
            int steps = 0;
            for (size_t i = before; i < started.size(); ++i) {
                if (started[i]->clip != "step") continue;
                ++steps;
                replays += !steps_heard.insert(started[i]).second;
            }
            // The human's own step is among them; the others walk in their own turns.
            EXPECT_EQ(steps >= 1, m->number_moment != at) << "turn " << turn;
            at = m->number_moment;
        }
        ASSERT_TRUE(press(*m->continue_but));
    }
    EXPECT_GT(replays, 0);
}

}  // namespace
}  // namespace sky
