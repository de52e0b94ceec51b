// The economy's effects in a real match: bursts, flying coins and draining bars start on their
// event and are gone after their time, and a match plays the same with them or without them.
#include "content/match_effects.h"
#include "content/match_save.h"
#include "match_fixture.h"
#include "scene_utils/burst.h"
#include "scene_utils/coin_flight.h"
#include "scene_utils/ghost_bar.h"
#include "tools/bot.h"

namespace sky {
namespace {

struct Effects : MatchTest {
    coin_flight& flights() {
        coin_flight* f = nullptr;
        rt->scene()->for_each_object([&](Object& o) {
            if (!f) f = o.get<coin_flight>();
        });
        return *f;
    }
    // The coins in the air, by whether their figure is player p's coins.
    int coins_flying() {
        int n = 0;
        Object& layer = flights().object();
        for (int i = 0; i < layer.child_count(); ++i) n += layer.child(i)->active_self();
        return n;
    }
    std::vector<Object*> bursts() {
        std::vector<Object*> out;
        rt->scene()->for_each_object([&](Object& o) {
            if (o.get<burst>() && !o.destroy_pending() && o.active_in_hierarchy())
                out.push_back(&o);
        });
        return out;
    }
    Object& figure(int p) { return st->UI_money[size_t(p)]->object(); }
    // Frames of a fixed step each for `seconds` of game time.
    void play(float seconds) { step(int(seconds / 0.02f + 0.5f)); }
};

TEST_F(Effects, ACaptureBurstsInTheOwnersColourAndSendsCoinsFromHisCardToTheTile) {
    load();
    step();
    roll_human(2);
    land_human();
    step();
    ASSERT_TRUE(press(*m->butt_buy));
    EXPECT_EQ(st->players_money[0], 85);  // the figure changes at once
    step();
    std::vector<Object*> b = bursts();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_LT(glm::distance(b[0]->position(), tile(2).position()), 1e-4f);
    EXPECT_EQ(b[0]->child(0)->get<MeshRenderer>()->color, glm::vec3(0.86f, 0.20f, 0.18f));
    play(0.1f);
    EXPECT_GT(coins_flying(), 0);
    EXPECT_GT(figure(0).local_scale.x, 1.0f);  // the card gives up its coins with a pulse
    play(1.0f);
    EXPECT_TRUE(bursts().empty());
    EXPECT_EQ(coins_flying(), 0);
    EXPECT_EQ(figure(0).local_scale, glm::vec3(1.0f));
    EXPECT_EQ(flights().busy, 0);
}

TEST_F(Effects, AnUpgradeBurstsTooAndAFreedTileGoesQuietly) {
    load();
    step();
    st->zahvat_type[3] = 2;
    st->note_lists_change();
    step();
    EXPECT_EQ(bursts().size(), 1u);  // captured by player 2
    play(1);
    st->zahvat_lvl[3] = 1;
    st->note_lists_change();
    step();
    ASSERT_EQ(bursts().size(), 1u);
    EXPECT_GT(bursts()[0]->get<burst>()->rise, 1.0f);  // a fountain, not a ring
    play(1);
    st->zahvat_type[3] = 0;  // an eliminated owner's tile
    st->zahvat_lvl[3] = 0;
    st->note_lists_change();
    step();
    EXPECT_TRUE(bursts().empty());
}

// The next burst plays the hidden one again, from its own tile: in the frame it goes off its
// pieces are still unseen, as a fresh copy's are, and they set off with the next.
TEST_F(Effects, ABurstOverIsPlayedAgainForTheNext) {
    load();
    step();
    st->zahvat_type[3] = 2;
    st->note_lists_change();
    step();
    ASSERT_EQ(bursts().size(), 1u);
    Object* first = bursts()[0];
    play(1);
    ASSERT_TRUE(bursts().empty());
    st->zahvat_type[5] = 3;
    st->note_lists_change();
    step();
    ASSERT_EQ(bursts().size(), 1u);
    EXPECT_EQ(bursts()[0], first);
    EXPECT_LT(glm::distance(first->position(), tile(5).position()), 1e-4f);
    EXPECT_EQ(first->child(0)->get<MeshRenderer>()->color, glm::vec3(0.22f, 0.70f, 0.30f));
    for (int k = 0; k < first->child_count(); ++k)
        EXPECT_EQ(first->child(k)->local_scale, glm::vec3(0.0f)) << k;
    step();
    EXPECT_GT(first->child(0)->local_scale.x, 0.0f);
}

// The effects and the match's records look at the lists only when their key moved: each route a
// tile changes hands by reaches both, the game's own buying, a write through reflection (a
// scenario's setting, a save restored) and a writer that notes its change.
TEST_F(Effects, EveryRouteThatChangesATilesOwnerIsSeen) {
    struct Case {
        const char* name;
        std::function<void(Effects&)> capture;  // the human takes tile 2
    };
    const Case cases[] = {
        {"buying",
         [](Effects& t) {
             t.roll_human(2);
             t.land_human();
             t.step();
             ASSERT_TRUE(press(*t.m->butt_buy));
         }},
        {"reflection",
         [](Effects& t) {
             std::vector<int> owners = t.st->zahvat_type;
             owners[2] = 1;
             Value::List list(owners.begin(), owners.end());
             std::string why;
             ASSERT_TRUE(class_info<stats>().field("zahvat_type")->set(*t.st, list, why)) << why;
         }},
        {"noted write",
         [](Effects& t) {
             t.st->zahvat_type[2] = 1;
             t.st->note_lists_change();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        step();
        play(1);  // every frame since has the same key
        c.capture(*this);
        step();
        EXPECT_EQ(bursts().size(), 1u);
        EXPECT_EQ(st->object().get<match_save>()->tiles_captured, 1);
    }
}

// Whatever the match's code writes to the lists moves their count of writes: through whole bot
// matches with every boost in stock, each frame that changed an owner, a level, coins or hit points
// (the fights, the tiles' effects, the payouts, the tornado, the ice, the clamp at 0, a knock-out's
// freed tiles) changed the key too.
TEST_F(Effects, EveryWriteOfTheMatchMovesTheListsKey) {
    for (int level : {1, 14, 30}) {
        SCOPED_TRACE(level);
        hs.prefs.clear();
        for (const char* boost : {"tornado", "ice", "coins"}) hs.prefs.set_int(boost, 3);
        load(level);
        MatchBot bot(*rt, MatchBot::Style::skilled);
        auto lists = [&] {
            return std::tuple(st->zahvat_type, st->zahvat_lvl, st->players_money, st->players_hp);
        };
        auto seen = lists();
        // The writes alone: the scene's count of texts' changes moves with most of them anyway.
        uint64_t writes = st->lists_seen_at().writes;
        int changed = 0;
        for (int frame = 0; frame < 600 * 30 && !bot.outcome().over(); ++frame) {
            bot.frame(1.0 / 30);
            const auto now = lists();
            if (now == seen) continue;
            ++changed;
            ASSERT_NE(st->lists_seen_at().writes, writes) << "frame " << frame;
            seen = now;
            writes = st->lists_seen_at().writes;
        }
        EXPECT_GT(changed, 20);
    }
}

// Gains fly to the card of the player who gained: the coin bonus from the human's pawn, a
// payout from the tiles that paid it. Each coin pulses the figure as it lands.
TEST_F(Effects, GainsFlyToTheGainersCardAndLandWithAPulse) {
    struct Case {
        const char* name;
        std::function<void(Effects&)> prepare, gain;
        int player, coins;
        std::vector<int> from_tiles;  // where each coin sets off; none: over the gainer's pawn
    };
    const Case cases[] = {
        {"coin bonus",
         [](Effects& t) {
             t.hs.prefs.set_int("coins", 1);
             t.st->money_boost = 1;
             t.step();
             ASSERT_TRUE(t.until([&] { return t.m->start_but->active_self(); }));
         },
         [](Effects& t) { t.m->money_but(); }, 0, 8},
        {"payout of two tiles",
         [](Effects& t) {
             // Too poor to buy even when paid, the opponents send no coins of their own.
             for (int p = 1; p < 4; ++p) t.st->players_money[size_t(p)] = 0;
             for (int k : {5, 12}) t.st->zahvat_type[size_t(k)] = 3;
             t.roll_human(1);
             t.land_human();
             t.play(1);  // the bursts of the tiles set above are over
         },
         [](Effects& t) { ASSERT_TRUE(press(*t.m->continue_but)); },
         2,
         3,
         {5, 5, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        step();
        c.prepare(*this);
        const std::vector<int> before = st->players_money;
        c.gain(*this);
        ASSERT_GT(st->players_money[size_t(c.player)], before[size_t(c.player)]);
        step();
        coin_flight& f = flights();
        int heading = 0;
        for (size_t i = 0; i < f.lands_on.size(); ++i)
            heading += f.age[i] > coin_flight::idle * 0.5f && f.lands_on[i] == c.player;
        EXPECT_EQ(heading, c.coins);
        const Camera& eye = *rt->scene()->find_with_tag("MainCamera")->get<Camera>();
        for (int k = 0; k < c.coins; ++k) {
            const glm::vec3 world = c.from_tiles.empty()
                                        ? pawn(c.player).position() + glm::vec3(0, 0.6f, 0)
                                        : tile(c.from_tiles[size_t(k)]).position();
            EXPECT_LT(
                glm::distance(glm::vec2(f.from[size_t(k)]), glm::vec2(eye.world_to_screen(world))),
                0.01f)
                << "coin " << k;
        }
        bool pulsed = false;
        for (int i = 0; i < 50 && !pulsed; ++i, step())
            pulsed = figure(c.player).local_scale.x > 1.0f;
        EXPECT_TRUE(pulsed);
        play(1.2f);
        EXPECT_EQ(coins_flying(), 0);
        EXPECT_EQ(f.busy, 0);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(figure(p).local_scale, glm::vec3(1.0f));
    }
}

TEST_F(Effects, ALossDrainsTheBarWhileTheSliderAndTextStayExact) {
    load();
    step();
    ghost_bar& bar = *st->UI_hp[0]->object().child(0)->get<ghost_bar>();
    st->players_hp[0] = 40;
    step();
    EXPECT_FLOAT_EQ(st->UI_hp[0]->value, 0.4f);
    EXPECT_EQ(st->player_HP_UI[0]->text(), "40");
    EXPECT_GT(bar.shown, 0.8f);
    EXPECT_TRUE(bar.fill->active_self());
    play(0.1f);
    EXPECT_GT(bar.shown, 0.4f);
    EXPECT_LT(bar.shown, 0.9f);
    EXPECT_FLOAT_EQ(bar.ghost, 1.0f);  // the lost part waits
    EXPECT_TRUE(bar.lost->active_self());
    play(1);
    EXPECT_FLOAT_EQ(bar.shown, 0.4f);
    EXPECT_FLOAT_EQ(bar.ghost, 0.4f);
    EXPECT_FALSE(bar.fill->active_self());
    EXPECT_FALSE(bar.lost->active_self());
}

// The same seed plays the same match, move for move, with the effects and with every object
// that carries them switched off.
TEST_F(Effects, AMatchPlaysTheSameWithOrWithoutTheEffects) {
    struct Result {
        std::vector<std::string> lines;
        std::vector<float> hp;
        std::vector<int> money, owners, levels;
        int who_go = 0, steps = 0;
        bool operator==(const Result&) const = default;
    };
    auto run = [&](int level, bool effects) {
        // The same profile each time: a first win pays what a second does not.
        hs.prefs.clear();
        hs.prefs.set_int("ice", 1);
        hs.prefs.set_int("coins", 2);
        load(level);
        int switched_off = 0;
        if (!effects)
            rt->scene()->for_each_object([&](Object& o) {
                if (o.tag != "effect") return;
                o.set_active(false);
                ++switched_off;
            });
        EXPECT_EQ(switched_off, effects ? 0 : 5);  // the flights and four bars
        Result r;
        MatchBot bot(*rt, MatchBot::Style::skilled,
                     [&](const std::string& l) { r.lines.push_back(l); });
        bot.play(600, 1.0 / 30);
        r.hp = st->players_hp;
        r.money = st->players_money;
        r.owners = st->zahvat_type;
        r.levels = st->zahvat_lvl;
        r.who_go = st->who_go;
        r.steps = st->steps_all;
        return r;
    };
    for (int level : {1, 14, 30}) {
        SCOPED_TRACE(level);
        const Result with = run(level, true);
        const Result without = run(level, false);
        EXPECT_GT(with.lines.size(), 20u);
        EXPECT_TRUE(with == without);
        for (size_t i = 0; i < with.lines.size() && i < without.lines.size(); ++i)
            if (with.lines[i] != without.lines[i]) {
                ADD_FAILURE() << "first difference: " << with.lines[i] << " / " << without.lines[i];
                break;
            }
    }
}

}  // namespace
}  // namespace sky
