// The effect pieces on scenes of their own: the coin flights' pool, pauses and screen places,
// a burst's spread and end, and a tornado's funnel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "platform/core/runtime.h"
#include "scene_utils/burst.h"
#include "scene_utils/cloud_cover.h"
#include "scene_utils/coin_flight.h"
#include "scene_utils/ghost_bar.h"
#include "scene_utils/scene_parts.h"
#include "scene_utils/swirl.h"
#include "support/built_scene.h"

namespace sky {
namespace {

struct Effects : ::testing::Test, BuiltScene {
    coin_flight* flights = nullptr;
    Object* card = nullptr;
    Object* figure = nullptr;

    // Four coins over a 1080x1920 screen, flying to a figure at the top left.
    void build() {
        load(
            [&](Scene& s) {
                card = &ui_layer(s, nullptr, "card");
                figure = &ui_box(s, *card, "figure", {100, 50, 100, 40, {0, 0}});
                Object& layer = ui_layer(s, nullptr, "layer");
                flights = &layer.add<coin_flight>();
                flights->figures = {figure};
                for (int k = 0; k < 4; ++k)
                    hidden(image(s, layer, "coin", {0, 0, 64, 64, {0, 0}}, "icon_coins"));
            },
            {1080, 1920});
        runtime->frame(0.02);
    }
    int in_air() const {
        int n = 0;
        for (int i = 0; i < flights->object().child_count(); ++i)
            n += flights->object().child(i)->active_self();
        return n;
    }
    glm::vec2 coin_centre(int i) const {
        const UiRect& r = *flights->object().child(i)->get<UiRect>();
        return (r.offset_min + r.offset_max) * 0.5f;  // reference pixels = screen pixels here
    }
};

// More coins than the pool holds: the free ones fly, one after another, and each lands on the
// figure, which pulses and comes back to its size.
TEST_F(Effects, CoinsFlyFromTheirPointToTheFigureAndTheRestWait) {
    build();
    flights->fly_to({500, 1500}, 0, 6);
    EXPECT_EQ(flights->busy, 4);
    runtime->frame(0.02);
    EXPECT_EQ(in_air(), 1);  // the others set off later
    EXPECT_LT(glm::distance(coin_centre(0), {500, 1500}), 10.0f);
    for (int i = 0; i < 20; ++i) runtime->frame(0.02);
    EXPECT_EQ(in_air(), 4);
    flights->fly_to({500, 1500}, 0, 1);  // no coin left for it
    EXPECT_EQ(flights->busy, 4);
    bool pulsed = false;
    for (int i = 0; i < 60; ++i, runtime->frame(0.02)) {
        pulsed = pulsed || figure->local_scale.x > 1.05f;
        if (i == 0) {
            // Four fifths of its time flown, a fifth of the way is left at most.
            EXPECT_LT(glm::distance(coin_centre(0), {100, 50}),
                      0.2f * glm::distance(glm::vec2(500, 1500), {100, 50}));
        }
    }
    EXPECT_TRUE(pulsed);
    EXPECT_EQ(in_air(), 0);
    EXPECT_EQ(flights->busy, 0);
    EXPECT_EQ(figure->local_scale, glm::vec3(1.0f));
}

// A coin heads each frame for where its figure is now, exactly as the figure's place is worked
// out afresh, whatever moved it: its card's rectangle or scale, a new parent, the screen.
TEST_F(Effects, CoinsHeadForWhereTheirFigureIsNow) {
    struct Case {
        const char* what;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"the card's offsets",
         [&] {
             UiRect& r = *card->get<UiRect>();
             r.offset_min.x += 300;
             r.offset_max.x += 300;
         }},
        {"the card's scale", [&] { card->local_scale = glm::vec3(1.5f); }},
        {"a new parent", [&] { figure->set_parent(&flights->object(), false); }},
        {"the screen",
         [&] {
             runtime->screen_size = {1920, 1080};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        flights->fly_to({500, 1500}, 0, 1);
        for (int i = 0; i < 24; ++i) {
            if (i == 8) c.move();
            runtime->frame(0.02);
            if (in_air() == 0) break;
            const glm::vec2 now = flights->place_of(0);
            EXPECT_EQ(glm::vec2(flights->to[0]), now) << "frame " << i;
        }
    }
}

TEST_F(Effects, CoinsWaitInTheAirWhileTheGameIsPaused) {
    build();
    flights->fly_from(0, {900, 1800}, 1);
    for (int i = 0; i < 10; ++i) runtime->frame(0.02);
    const glm::vec2 at = coin_centre(0);
    const glm::vec3 pulse = figure->local_scale;
    runtime->time().set_time_scale(0);
    for (int i = 0; i < 50; ++i) runtime->frame(0.02);
    EXPECT_EQ(coin_centre(0), at);
    EXPECT_EQ(figure->local_scale, pulse);
    runtime->time().set_time_scale(1);
    for (int i = 0; i < 50; ++i) runtime->frame(0.02);
    EXPECT_EQ(in_air(), 0);
    EXPECT_EQ(figure->local_scale, glm::vec3(1.0f));
}

TEST_F(Effects, ABurstSpreadsItsPiecesAndRemovesItselfAfterItsLife) {
    Object* b = nullptr;
    load([&](Scene& s) {
        b = &s.create("burst");
        b->local_position = {3, 0, 0};
        b->add<burst>().life = 0.5f;
        for (int k = 0; k < 8; ++k) s.create("piece", b);
    });
    float widest = 0;
    for (int i = 0; i < 12; ++i) {
        runtime->frame(0.02);
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 p = b->child(k)->local_position;
            widest = std::max(widest, std::hypot(p.x, p.z));
        }
    }
    EXPECT_GT(widest, 0.4f);
    EXPECT_GT(b->child(0)->local_scale.x, 0.0f);
    for (int i = 0; i < 14; ++i) runtime->frame(0.02);
    EXPECT_EQ(runtime->scene()->find_path("/burst"), nullptr);
}

// A burst that stays hides at its end and, played again, shows what a fresh copy of its
// prefab shows at the same place, frame by frame, and hides when the copy is removed.
TEST_F(Effects, ABurstPlayedAgainShowsWhatAFreshCopyShows) {
    Object* prefab = nullptr;
    load([&](Scene& s) {
        prefab = &s.create_template("burst");
        prefab->add<burst>().life = 0.3f;
        for (int k = 0; k < 6; ++k) s.create("piece", prefab).local_scale = glm::vec3(0.0f);
    });
    Scene& scene = *runtime->scene();
    Object& again = scene.instantiate(*prefab, {1, 0, 0}, glm::quat(1, 0, 0, 0));
    again.get<burst>()->stays = true;
    for (int i = 0; i < 20; ++i) runtime->frame(0.02);
    ASSERT_FALSE(again.active_self());
    ASSERT_FALSE(again.destroy_pending());
    const glm::vec3 at(-2, 0, 5);
    again.get<burst>()->play_again(at);
    scene.instantiate(*prefab, at, glm::quat(1, 0, 0, 0)).name = "fresh";
    int frame = 0;
    for (; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        const Object* fresh = scene.find_path("/fresh");
        if (!fresh) break;  // removed at the end of its last frame
        ASSERT_TRUE(again.active_self());
        EXPECT_EQ(again.position(), fresh->position());
        for (int k = 0; k < 6; ++k) {
            const Object &a = *again.child(k), &b = *fresh->child(k);
            EXPECT_EQ(a.local_scale, b.local_scale);
            if (b.local_scale == glm::vec3(0.0f)) continue;  // unseen, wherever it stands
            EXPECT_EQ(a.local_position, b.local_position);
            EXPECT_EQ(a.local_rotation, b.local_rotation);
        }
        runtime->frame(0.02);
    }
    EXPECT_LT(frame, 30);
    EXPECT_FALSE(again.active_self());
}

// A bar at rest leaves its parts as they are, yet answers by the next frame whatever could
// move it: a new value on the slider, and a write to its own fields through reflection.
TEST_F(Effects, ABarAtRestFollowsEveryChangeItOwes) {
    ghost_bar* bar = nullptr;
    load([&](Scene& s) {
        Object& over = ui_layer(s, nullptr, "drain");
        over.add<Slider>().value = 0.5f;
        bar = &over.add<ghost_bar>();
        bar->slider = over.get<Slider>();
        bar->lost = &hidden(s.create("lost", &over));
        add_fill(*bar->lost, ghost_bar::lost_color);
        bar->fill = &hidden(s.create("fill", &over));
        add_fill(*bar->fill, ghost_bar::fill_color);
    });
    for (int i = 0; i < 3; ++i) runtime->frame(0.02);
    ASSERT_FLOAT_EQ(bar->shown, 0.5f);
    ASSERT_FALSE(bar->lost->active_self());
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a loss", [&] { bar->slider->value = 0.3f; }},
        {"its lost part written",
         [&] {
             std::string why;
             ASSERT_TRUE(class_info<ghost_bar>().field("ghost")->set(*bar, 0.6f, why)) << why;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        runtime->frame(0.02);
        EXPECT_TRUE(bar->lost->active_self());
        EXPECT_GT(bar->ghost, bar->slider->value);
        for (int i = 0; i < 60; ++i) runtime->frame(0.02);
        EXPECT_FALSE(bar->lost->active_self());
        EXPECT_EQ(bar->ghost, bar->slider->value);
    }
}

// The clouds wait outside the screen, close over a second once asked and stay closed; a share
// written through reflection is laid out by the next frame.
TEST_F(Effects, CloudsCloseOverASecondAndFollowAWrittenShare) {
    cloud_cover* cover = nullptr;
    Animator* animator = nullptr;
    load([&](Scene& s) {
        Object& clouds = ui_layer(s, nullptr, "clouds");
        animator = &clouds.add<Animator>();
        cover = &clouds.add<cloud_cover>();
        cover->clouds = animator;
        for (int side = 0; side < 2; ++side)
            cover->halves[size_t(side)] = &add_fill(s.create("half", &clouds));
    });
    auto away_by = [&](float x) {
        EXPECT_EQ(cover->halves[0]->anchor_min.x, -x);
        EXPECT_EQ(cover->halves[0]->anchor_max.x, 0.5f - x);
        EXPECT_EQ(cover->halves[1]->anchor_min.x, 0.5f + x);
        EXPECT_EQ(cover->halves[1]->anchor_max.x, 1.0f + x);
    };
    for (int i = 0; i < 3; ++i) runtime->frame(0.25);
    away_by(0.5f);
    animator->set_bool("close", true);
    runtime->frame(0.25);
    away_by(0.375f);
    for (int i = 0; i < 5; ++i) runtime->frame(0.25);
    EXPECT_EQ(cover->closed, 1.0f);
    away_by(0.0f);

    animator->set_bool("close", false);
    std::string why;
    ASSERT_TRUE(class_info<cloud_cover>().field("closed")->set(*cover, 0.5f, why)) << why;
    runtime->frame(0.25);
    away_by(0.25f);
    runtime->frame(0.25);
    away_by(0.25f);
}

// A piece's height on the funnel wraps as std::fmod wraps it, to the bit: whole and halfway
// climbs, the largest below a whole, those too large for a fraction, negative ones (a climb set
// downwards), zeros of both signs and what is no number.
TEST_F(Effects, ASwirlWrapsItsHeightsAsFmodDoes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {
        0.0f,   -0.0f,      0.25f,       1.0f,         1.5f,   7.0f,  std::nextafter(1.0f, 0.0f),
        1e-40f, 8388607.5f, 16777217.0f, 3e38f,        -0.25f, -1.0f, -3.75f,
        -1e30f, inf,        -inf,        std::nanf("")};
    for (const float x : cases) {
        const float want = std::fmod(x, 1.0f), got = swirl::fraction(x);
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << x;
            continue;
        }
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << x << ": " << want << " " << got;
    }
}

// Every piece stays on the funnel, as wide as its height asks, and faces along its way round:
// turned about Y by the angle it stands at.
TEST_F(Effects, ASwirlKeepsItsPiecesOnTheFunnelTurnedWithTheirAngle) {
    Object* funnel = nullptr;
    load([&](Scene& s) {
        funnel = &s.create("tornado");
        funnel->add<swirl>();
        for (int k = 0; k < 12; ++k) s.create("dust", funnel);
    });
    const swirl& w = *funnel->get<swirl>();
    for (int frame = 0; frame < 40; ++frame) {
        runtime->frame(0.037);
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE("frame " + std::to_string(frame) + ", piece " + std::to_string(k));
            const Object& piece = *funnel->child(k);
            const glm::vec3 p = piece.local_position;
            const float h = p.y / w.height, r = std::hypot(p.x, p.z);
            ASSERT_GE(h, 0.0f);
            ASSERT_LT(h, 1.0f);
            EXPECT_NEAR(r, w.radius_foot + (w.radius_top - w.radius_foot) * h, 1e-5f);
            const glm::vec3 facing = piece.local_rotation * glm::vec3(1, 0, 0);
            EXPECT_NEAR(glm::length(facing - glm::vec3(p.x / r, 0, -p.z / r)), 0, 1e-5f);
        }
    }
}

}  // namespace
}  // namespace sky
