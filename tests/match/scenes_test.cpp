// Every level scene keeps the contract the match relies on; broken boards are refused.
#include "content/match_scene.h"
#include "match_fixture.h"

namespace sky {
namespace {

using Scenes = MatchTest;

// Reads the board through the `st` and `m` that bind() fills, so a load must come first. A failed
// ASSERT returns from this helper only; the calling test carries on with its next line.
void expect_contract(MatchTest& t, const std::string& what) {
    stats& st = *t.st;
    main& m = *t.m;
    // The last entry of `obj` repeats the first one's position to close the loop, so it is not
    // counted as a tile: 21 entries on the QA board make 20 tiles.
    const size_t tiles = m.obj.size() - 1;
    EXPECT_EQ(st.zahvat_type.size(), tiles) << what;
    EXPECT_EQ(st.zahvat_lvl.size(), tiles);
    EXPECT_EQ(st.numbers_players.size(), tiles);
    EXPECT_EQ(st.sunduk.size(), tiles);
    EXPECT_EQ(m.obj.back()->position(), m.obj.front()->position()) << what;
    for (size_t i = 0; i < tiles; ++i) {
        Object& tile = *m.obj[i];
        ASSERT_GE(tile.child_count(), 8) << what << " tile " << i;
        EXPECT_EQ(tile.tag, "stand");
        EXPECT_NE(tile.get<BoxCollider>(), nullptr);
        EXPECT_NE(tile.get<MeshRenderer>(), nullptr);
        // All four pawns can share a tile, and put() takes the slot at the tile's previous count,
        // 0 to 3.
        EXPECT_GE(tile.child(tile_part::slots)->child_count(), 4);
    }
    int standing = 0;
    for (int n : st.numbers_players) standing += n;
    EXPECT_EQ(standing, 4);
    for (int p = 0; p < 4; ++p) {
        Object& pawn = *st.all_players[size_t(p)];
        ASSERT_GE(pawn.child_count(), 5);
        EXPECT_NE(animated_model(pawn)->get<Animator>(), nullptr);
        EXPECT_EQ(st.player_of(pawn), p);
        // The human is the one pawn without an AI; put() relies on that null to pick `main`
        // instead.
        EXPECT_EQ(pawn.get<AI>() == nullptr, p == st.id_pers);
    }
    EXPECT_EQ(m.weapon->child_count(), 18);
    EXPECT_EQ(m.skin->child_count(), 60);
    EXPECT_EQ(m.txtures.size(), 5u);
    EXPECT_EQ(st.dice_ui->child(doubled_part::face)->get<Text>() != nullptr, true);
    // Handlers are named by string, so the compiler would not notice a mismatch here.
    EXPECT_EQ(m.start_but->get<Button>()->method, "button_start");
    EXPECT_EQ(m.continue_but->get<Button>()->method, "button_continue");
    EXPECT_EQ(m.butt_buy->get<Button>()->method, "button_buy");
    for (Object* u : m.butt_upgrade) EXPECT_EQ(u->get<Button>()->method, "button_update");
    EXPECT_NE(t.rt->scene()->find_with_tag("camera_fr"), nullptr);
}

TEST_F(Scenes, EveryLevelAndTheQaBoardKeepTheContract) {
    // Each load builds a new Runtime and reseeds it with 7, so the 30 steps (0.6 s) start from the
    // same generator state at every level.
    for (int n = 1; n <= 30; ++n) {
        load(n);
        EXPECT_EQ(st->id_LVL, n);
        expect_contract(*this, "level " + std::to_string(n));
        step(30);  // and they run
    }
    load();
    expect_contract(*this, "qa");
    step();
    // The QA board's values.
    EXPECT_EQ(m->obj.size(), 21u);
    // Covers the gaps up to tile 19; the contract check has already matched entry 20 to entry 0.
    for (size_t t = 1; t < 20; ++t)
        EXPECT_NEAR(distance(m->obj[t]->position(), m->obj[t - 1]->position()), 1.0f, 1e-5f);
    EXPECT_EQ(st->numbers_players[0], 4);
    for (int p = 1; p < 4; ++p) {
        // Opponents come first, pawn 1 as child 0, because the human joins the tile last; this is
        // why a step precedes these checks.
        EXPECT_EQ(occupants(0).child(p - 1), &pawn(p));
        EXPECT_EQ(ai[p]->id_player, p);
        EXPECT_EQ(ai[p]->_speed, 0.5f);
        EXPECT_EQ(st->players_hp[size_t(p)], 100);
        EXPECT_EQ(st->players_hp_max[size_t(p)], 100);
        EXPECT_EQ(st->players_damage[size_t(p)], 10);
        EXPECT_EQ(st->players_armour[size_t(p)], 0);
    }
    EXPECT_EQ(occupants(0).child(3), &pawn(0));  // attached by its first fixed step
    EXPECT_EQ(st->players_money, (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(st->kolvo, 10);
    EXPECT_EQ(st->id_LVL, 1);
    EXPECT_FALSE(m->lossons);
}

TEST_F(Scenes, ABrokenBoardIsRefusedNamingTheFieldAndTheMenuLoadsInstead) {
    SceneRegistry r;
    r.add(0, "menu", [](Scene& s, std::string&) {
        s.create("menu");
        return true;
    });
    LevelData bad = qa_level();
    bad.file = "broken.json";
    bad.pawns[2].number_moment = 3;
    r.add(5, "broken",
          [bad](Scene& s, std::string& why) { return build_match_scene(s, bad, why); });
    // This Runtime bypasses the fixture's load(), which would otherwise supply the default
    // profile.
    profile(100, 20, 0);
    Runtime runtime(hs.view(), r);
    // The load reports failure even though scene 0 takes over, so scene() is still usable below.
    EXPECT_FALSE(runtime.load(5));
    ASSERT_FALSE(hs.log.lines.empty());
    EXPECT_NE(hs.log.lines.back().text.find("broken.json: pawns[2].number_moment"),
              std::string::npos)
        << hs.log.lines.back().text;
    EXPECT_EQ(runtime.scene()->name(), "menu");

    // Calls the builder directly, so the reason arrives in `why` and not in the log; `file` is
    // left alone, hence the "qa" prefix.
    LevelData short_board = qa_level();
    short_board.owners = {1, 2};
    std::string why;
    EXPECT_FALSE(build_match_scene(*runtime.scene(), short_board, why));
    EXPECT_NE(why.find("qa: owners"), std::string::npos) << why;
}

}  // namespace
}  // namespace sky
