#pragma once
// A match on the QA board (or a level), driven headless one fixed step per frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "content/scenes.h"
#include "match/AI.h"
#include "match/board.h"
#include "match/main.h"
#include "match/stats.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {

struct MatchTest : ::testing::Test {
    HeadlessServices hs;
    std::unique_ptr<Runtime> rt;
    stats* st = nullptr;
    main* m = nullptr;
    AI* ai[4] = {};

    // The profile of the human, read when the match starts.
    void profile(int health, int damage, int defense) {
        hs.prefs.set_int("health", health);
        hs.prefs.set_int("damage", damage);
        hs.prefs.set_int("defense", defense);
    }

    void load(std::string_view name = "qa") {
        if (!hs.prefs.has("health")) profile(100, 20, 0);
        rt = std::make_unique<Runtime>(hs.view(), game_scenes());
        ASSERT_TRUE(rt->load(name));
        bind();
    }
    void load(int index) {
        if (!hs.prefs.has("health")) profile(100, 20, 0);
        rt = std::make_unique<Runtime>(hs.view(), game_scenes());
        ASSERT_TRUE(rt->load(index));
        bind();
    }
    void bind() {
        st = rt->scene()->find_with_tag("MainCamera")->get<stats>();
        m = st->pers->get<main>();
        for (int p = 0; p < 4; ++p) ai[p] = st->all_players[size_t(p)]->get<AI>();
        rt->random().reseed(7);
    }

    Object& pawn(int p) { return *st->all_players[size_t(p)]; }
    Object& tile(int t) { return *m->obj[size_t(t)]; }
    Object& slot(int t, int k) { return *tile(t).child(tile_part::slots)->child(k); }
    Object& occupants(int t) { return *tile(t).child(tile_part::occupants); }
    Animator& anim(int p) { return *pawn_animator(pawn(p)); }

    // One frame of exactly one fixed step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) rt->frame(0.02);
    }
    bool until(const std::function<bool()>& done, int max_steps = 3000) {
        for (int i = 0; i < max_steps; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    // Moves a standing pawn onto tile t as its newest occupant (before or between turns).
    void put(int p, int t) {
        auto set = [&](int& n, int& nm, int& k, int& km) {
            if (nm >= 0) --st->numbers_players[size_t(nm)];
            n = nm = t;
            k = km = 0;
        };
        if (ai[p])
            set(ai[p]->number, ai[p]->number_moment, ai[p]->krug, ai[p]->krug_moment);
        else
            set(m->number, m->number_moment, m->krug, m->krug_moment);
        int k = st->numbers_players[size_t(t)]++;
        pawn(p).set_parent(&occupants(t), false);
        pawn(p).local_position = slot(t, k).local_position;
    }

    // The human's roll of `value` once the start button shows.
    void roll_human(int value) {
        ASSERT_TRUE(until([&] { return m->start_but->active_self(); }));
        rt->random().queue(value);
        ASSERT_TRUE(press(*m->start_but));
    }
    void land_human() {
        ASSERT_TRUE(until([&] { return m->continue_but->active_self(); }));
    }

    // A private field through the class's reflection table.
    static Value field(const Component& c, std::string_view name) {
        return c.info().field(name)->get(c);
    }

    // The newest floating number over pawn p ("" for none).
    std::string floating(int p) {
        Object* anchor = pawn(p).child(pawn_part::numbers);
        if (anchor->child_count() == 0) return "";
        return anchor->child(anchor->child_count() - 1)->get<Text3D>()->text;
    }
    int sounds(const std::string& clip) {
        int n = 0;
        for (auto& r : rt->scene()->roots())
            if (auto* a = r->get<AudioSource>();
                a && a->clip == clip && r->active_self() && !r->destroy_pending())
                ++n;
        return n;
    }
};

}  // namespace sky
