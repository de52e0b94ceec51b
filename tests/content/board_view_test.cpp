// The match camera's fit to the screen: settled in the frame where the screen, the board or the
// camera's place changed, and left alone while none did; its lean towards a walking pawn, which
// keeps the whole board in the band, and the player's switch that keeps it still.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "content/board_view.h"
#include "content/scenes.h"
#include "match/board.h"
#include "match/main.h"
#include "match/stats.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "tools/bot.h"

namespace sky {
namespace {

struct Match {
    HeadlessServices services;
    Runtime rt{services.view(), game_scenes()};

    Match(const char* scene, glm::vec2 screen, bool camera_still = false) {
        services.prefs.set_int("health", 65);  // a new player's, so the human plays too
        services.prefs.set_int("damage", 17);
        services.prefs.set_int("defense", 5);
        if (camera_still) services.prefs.set_int("camera_still", 1);
        rt.screen_size = screen;
        EXPECT_TRUE(rt.load(scene));
        rt.frame(0.02);
    }
    board_view& view() { return *rt.scene()->find_with_tag("MainCamera")->get<board_view>(); }
    Object& eye() { return view().object(); }
    stats& match() { return *rt.scene()->find_with_tag("MainCamera")->get<stats>(); }

    // The pawn walking now, if any.
    const Object* walker() {
        for (const Object* p : view().pawns)
            if (pawn_animator(*p)->get_bool("run")) return p;
        return nullptr;
    }
    // Where a world point shows with the camera at `place`.
    glm::vec2 shown_from(glm::vec3 place, glm::vec3 world) {
        const glm::vec3 was = eye().local_position;
        eye().local_position = place;
        const glm::vec2 p(view().camera->world_to_screen(world));
        eye().local_position = was;
        return p;
    }
    glm::vec2 band_middle() {
        const auto [lo, hi] = view().free_band(rt.screen_size);
        return (lo + hi) * 0.5f;
    }
    // Frames of a match the bot plays, `each` seeing every one, until `seconds` of game time.
    void play(double seconds, const std::function<void()>& each) {
        MatchBot bot(rt, MatchBot::Style::greedy);
        for (double t = 0; t < seconds && !bot.outcome().over(); t += 0.02) {
            bot.frame(0.02);
            each();
        }
    }
};

// Where the corners show against the free band: how far the picture's middle lies from the
// band's, and how much of the band it fills on its fuller axis (1: edge to edge).
struct Framing {
    float off_middle;
    float fill;
    std::string out;  // the corners outside the band
};

Framing framing(board_view& v) {
    const auto [lo, hi] = v.free_band(v.camera->screen_size());
    glm::vec2 a(1e9f), b(-1e9f);
    Framing f{};
    for (size_t k = 0; k < v.corners.size(); ++k) {
        const glm::vec2 p(v.camera->world_to_screen(v.corners[k]));
        a = glm::min(a, p);
        b = glm::max(b, p);
        if (glm::any(glm::lessThan(p, lo - 0.5f)) || glm::any(glm::greaterThan(p, hi + 0.5f)))
            f.out += "corner " + std::to_string(k) + " ";
    }
    f.off_middle = glm::length((a + b) * 0.5f - (lo + hi) * 0.5f);
    f.fill = std::max((b.x - a.x) / (hi.x - lo.x), (b.y - a.y) / (hi.y - lo.y));
    return f;
}

void expect_fitted(board_view& v) {
    const Framing f = framing(v);
    EXPECT_LT(f.off_middle, 0.5f);
    EXPECT_NEAR(f.fill, 1.0f, 1e-3f);
    EXPECT_EQ(f.out, "");
}

const glm::vec2 portrait{540, 960}, landscape{1280, 720}, tall{1080, 2340};

std::string size_name(glm::vec2 s) {
    return std::to_string(int(s.x)) + "x" + std::to_string(int(s.y));
}

TEST(BoardView, TheFirstFrameFramesTheBoardOnEveryScreen) {
    for (const char* scene : {"lessons", "level_01", "level_30"})
        for (glm::vec2 screen : {portrait, landscape, tall}) {
            SCOPED_TRACE(std::string(scene) + " on " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)));
            Match m(scene, screen);
            expect_fitted(m.view());
        }
}

// A window resized between frames: that very frame frames the board anew, where a match started
// on that screen would.
TEST(BoardView, AResizedScreenRefitsInThatFrame) {
    const std::pair<glm::vec2, glm::vec2> resizes[] = {
        {portrait, landscape}, {landscape, portrait}, {portrait, tall}, {tall, {900, 900}}};
    for (auto [from, to] : resizes) {
        SCOPED_TRACE(std::to_string(int(to.x)) + "x" + std::to_string(int(to.y)));
        Match m("level_30", from);
        m.rt.frame(0.02);
        m.rt.screen_size = to;
        m.rt.frame(0.02);
        expect_fitted(m.view());
        Match fresh("level_30", to);
        EXPECT_LT(glm::length(m.eye().position() - fresh.eye().position()), 1e-2f);
    }
}

// The camera knocked aside, or the corners to keep in sight moved: the same frame fits again.
TEST(BoardView, AMovedCameraOrBoardRefitsInThatFrame) {
    Match m("level_12", portrait);
    const glm::vec3 fitted = m.eye().position();
    m.eye().local_position += glm::vec3(3, -2, 5);
    m.rt.frame(0.02);
    expect_fitted(m.view());
    EXPECT_LT(glm::length(m.eye().position() - fitted), 1e-2f);

    for (glm::vec3& c : m.view().corners) c = c * 1.5f + glm::vec3(4, 0, -2);
    m.rt.frame(0.02);
    expect_fitted(m.view());

    m.view().bottom = 900;  // a taller lesson window
    m.rt.frame(0.02);
    expect_fitted(m.view());
}

// Nothing changed: the camera stays exactly where the fit left it, frame after frame.
TEST(BoardView, AnUnchangedScreenKeepsTheCameraStill) {
    Match m("level_05", landscape);
    const glm::vec3 fitted = m.eye().position();
    for (int i = 0; i < 50; ++i) m.rt.frame(0.02);
    EXPECT_EQ(m.eye().position(), fitted);
    expect_fitted(m.view());
}

// While a pawn walks the camera leans so that the pawn shows nearer the band's middle than the
// whole board's view shows it; before each walk begins it stands exactly at the whole board's
// place again, and the board never leaves the band on the way.
TEST(BoardView, TheCameraLeansTowardsTheWalkerAndIsBackBeforeEachWalk) {
    for (const char* scene : {"level_01", "level_30"})
        for (glm::vec2 screen : {portrait, landscape}) {
            SCOPED_TRACE(std::string(scene) + " on " + size_name(screen));
            Match m(scene, screen);
            const glm::vec3 home = m.eye().position();
            glm::vec3 last = home;  // where the frame before left the camera
            bool walked = false;
            int walks = 0;
            float nearer = 0;  // the most the lean brought a walker towards the middle, pixels
            std::string outside;
            m.play(40, [&] {
                const Object* pawn = m.walker();
                const glm::vec3 now = m.eye().position();
                if (pawn && !walked) {
                    ++walks;
                    EXPECT_EQ(last, home) << "walk " << walks << " began with the camera away";
                }
                if (pawn) {
                    const glm::vec3 middle = pawn->position() + glm::vec3(0, 0.6f, 0);
                    const glm::vec2 goal = m.band_middle();
                    nearer = std::max(nearer, glm::length(m.shown_from(home, middle) - goal) -
                                                  glm::length(m.shown_from(now, middle) - goal));
                }
                if (outside.empty()) outside = framing(m.view()).out;
                walked = pawn != nullptr;
                last = now;
            });
            EXPECT_GE(walks, 6);
            EXPECT_GT(nearer, 0.03f * screen.y);
            EXPECT_EQ(outside, "");
        }
}

// With the switch on, the camera stays exactly at the whole board's place through every walk.
TEST(BoardView, TheStillCameraNeverMoves) {
    for (glm::vec2 screen : {portrait, landscape}) {
        SCOPED_TRACE(size_name(screen));
        Match m("level_01", screen, true);
        const glm::vec3 home = m.eye().position();
        int walking_frames = 0, moved_frames = 0;
        m.play(30, [&] {
            walking_frames += m.walker() != nullptr;
            moved_frames += m.eye().position() != home;
        });
        EXPECT_GT(walking_frames, 100);
        EXPECT_EQ(moved_frames, 0);
        Match moving("level_01", screen);
        EXPECT_EQ(moving.eye().position(), home) << "still is not the whole board's view";
    }
}

// Whether some camera place shows `middle` at screen point `p` with every corner in the band,
// `slack` pixels past it allowed, tried at `tries` depths from `nearest` to `farthest` units.
bool some_depth_fits(board_view& v, glm::vec3 middle, glm::vec2 p, float nearest, float farthest,
                     float slack, int tries) {
    Object& eye = v.object();
    const glm::vec3 was = eye.local_position;
    const std::pair<glm::vec2, glm::vec2> band = v.free_band(v.camera->screen_size());
    const glm::vec2 lo = band.first, hi = band.second;
    const glm::vec3 towards = v.camera->screen_point_to_ray(p).direction;
    const glm::vec3 forward = eye.rotation() * glm::vec3(0, 0, 1);
    bool fits = false;
    for (int i = 0; i <= tries && !fits; ++i) {
        const float depth = nearest + (farthest - nearest) * float(i) / float(tries);
        eye.local_position = middle - towards * (depth / glm::dot(towards, forward));
        fits = std::all_of(v.corners.begin(), v.corners.end(), [&](glm::vec3 c) {
            const glm::vec2 q(v.camera->world_to_screen(c));
            return glm::all(glm::greaterThanEqual(q, lo - slack)) &&
                   glm::all(glm::lessThanEqual(q, hi + slack));
        });
    }
    eye.local_position = was;
    return fits;
}

// A walker placed on every tile in turn, the lean taken all the way at once: every corner of the
// board, and every tile with a pawn's height above it, stays in the free band; and the lean goes
// as far as the band lets it: a pawn shown a little further along its way to the band's middle
// leaves a corner out at every depth the settings allow. Far-reaching settings make the band's
// edges, not the settings, bound the lean.
TEST(BoardView, NoTileLeavesTheBandAtTheLeansExtreme) {
    struct Reach {
        const char* name;
        float lean, zoom, pull_back;
    };
    const Reach reaches[] = {{"as shipped", -1, -1, -1}, {"all the way", 1, 0.6f, 0.6f}};
    const glm::vec2 screens[] = {{1080, 1920}, {1920, 1080}, {851, 393}, {1080, 2340}};
    for (const char* scene : {"lessons", "level_01", "level_17", "level_30"})
        for (glm::vec2 screen : screens)
            for (const Reach& r : reaches) {
                SCOPED_TRACE(std::string(scene) + " on " + size_name(screen) + ", " + r.name);
                Match m(scene, screen);
                board_view& v = m.view();
                if (r.lean >= 0) v.lean = r.lean, v.zoom = r.zoom, v.pull_back = r.pull_back;
                v.ease = 0;
                const glm::vec3 home = m.eye().position();
                const auto [lo, hi] = v.free_band(screen);
                Object& pawn = *v.pawns[1];
                pawn_animator(pawn)->set_bool("run", true);
                float farthest = 0;  // how far the lean took the camera, world units
                std::string outside;
                const std::vector<Object*>& tiles = m.match().pers->get<main>()->obj;
                for (size_t t = 0; t + 1 < tiles.size(); ++t) {
                    pawn.set_position(tiles[t]->position());
                    v.follow_walker();
                    farthest = std::max(farthest, glm::length(m.eye().position() - home));
                    // The share of the way to the band's middle the lean took, and a little more.
                    const glm::vec3 middle = pawn.position() + glm::vec3(0, 0.6f, 0);
                    const glm::vec2 from = m.shown_from(home, middle), way = m.band_middle() - from;
                    const glm::vec2 now(v.camera->world_to_screen(middle));
                    const float share = glm::dot(now - from, way) / glm::dot(way, way);
                    const float further = share + v.lean / 256;
                    const float depth =
                        glm::dot(middle - home, m.eye().rotation() * glm::vec3(0, 0, 1));
                    if (further < v.lean &&
                        some_depth_fits(v, middle, from + way * further, depth * (1 - v.zoom),
                                        depth * (1 + v.pull_back), 0.2f, 400))
                        outside += "the lean stopped short at " + std::to_string(share) + " ";
                    for (size_t k = 0; k + 1 < tiles.size(); ++k)
                        for (float height : {0.0f, 1.3f}) {
                            const glm::vec2 p(v.camera->world_to_screen(tiles[k]->position() +
                                                                        glm::vec3(0, height, 0)));
                            if (glm::any(glm::lessThan(p, lo - 0.5f)) ||
                                glm::any(glm::greaterThan(p, hi + 0.5f)))
                                outside += "tile " + std::to_string(k) + " ";
                        }
                    outside += framing(v).out;
                    if (!outside.empty()) {
                        ADD_FAILURE() << "walker on tile " << t << ": " << outside << "outside";
                        break;
                    }
                }
                EXPECT_GT(farthest, 0.05f) << "the lean never moved the camera";
            }
}

// A pawn that stops on its way keeps its lean; a setting or the screen changed while it stands
// is followed in that frame, as a camera set so from the start would lean.
TEST(BoardView, ALeanChangedWhileThePawnStandsIsFollowedAtOnce) {
    struct Change {
        const char* name;
        std::function<void(Match&)> make;
    };
    const Change changes[] = {
        {"nothing", [](Match&) {}},
        {"a shorter lean", [](Match& m) { m.view().lean = 0.1f; }},
        {"no zoom", [](Match& m) { m.view().zoom = 0; }},
        {"no pull-back", [](Match& m) { m.view().pull_back = 0; }},
        {"a wide screen", [](Match& m) { m.rt.screen_size = landscape; }},
    };
    const auto stand_walking = [](Match& m, size_t tile) {
        board_view& v = m.view();
        v.ease = 0;
        Object& pawn = *v.pawns[1];
        pawn_animator(pawn)->set_bool("run", true);
        pawn.set_position(m.match().pers->get<main>()->obj[tile]->position());
        v.update();
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Match m("level_30", portrait), fresh("level_30", portrait);
        stand_walking(m, 9);
        const glm::vec3 before = m.eye().position();
        stand_walking(m, 9);
        EXPECT_EQ(m.eye().position(), before) << "a standing pawn moved the camera";
        c.make(m);
        stand_walking(m, 9);
        c.make(fresh);
        stand_walking(fresh, 9);
        const glm::vec3 got = m.eye().position(), want = fresh.eye().position();
        EXPECT_LT(glm::length(got - want), 1e-3f) << "a lean for the old settings";
    }
}

// A walker that passes under another tile's occupants keeping its local place stands somewhere
// else in the world: the lean follows it there, as it follows a pawn put there directly.
TEST(BoardView, AWalkerUnderAnotherStandIsLeanedToWhereItStandsNow) {
    const auto lean_to = [](Match& m, const std::function<void(Object&, main&)>& place) {
        board_view& v = m.view();
        v.ease = 0;
        Object& pawn = *v.pawns[1];
        pawn_animator(pawn)->set_bool("run", true);
        place(pawn, *m.match().pers->get<main>());
        v.update();
    };
    const auto at_tile = [](size_t t) {
        return [t](Object& pawn, main& human) { pawn.set_position(human.obj[t]->position()); };
    };
    Match moved("level_30", portrait), fresh("level_30", portrait);
    lean_to(moved, at_tile(3));
    glm::vec3 there{0.0f};
    lean_to(moved, [&there](Object& pawn, main& human) {
        pawn.set_parent(human.obj[12]->child(tile_part::occupants), false);
        there = pawn.position();
    });
    lean_to(fresh, at_tile(3));
    lean_to(fresh, [there](Object& pawn, main&) { pawn.set_position(there); });
    const glm::vec3 got = moved.eye().position(), want = fresh.eye().position();
    EXPECT_GT(glm::length(got - fresh.view().home()), 0.05f) << "no lean to compare";
    EXPECT_LT(glm::length(got - want), 1e-3f) << "a lean towards the stand it left";
}

// The walker is the first pawn of the list that runs: a list changed in place, or a walker
// stopped or switched off, with no change to the hierarchy, is followed in that frame, as a
// camera with that pawn alone walking follows it.
TEST(BoardView, APawnListChangedInPlaceIsFollowedAtOnce) {
    struct Change {
        const char* name;
        std::function<void(std::vector<Object*>&)> make;
        size_t followed;
    };
    const Change changes[] = {
        {"nothing", [](std::vector<Object*>&) {}, 1},
        {"the two walkers swapped", [](std::vector<Object*>& p) { std::swap(p[1], p[2]); }, 2},
        {"the first walker's place emptied", [](std::vector<Object*>& p) { p[1] = nullptr; }, 2},
        {"a standing pawn in its place", [](std::vector<Object*>& p) { p[1] = p[0]; }, 2},
        {"the first walker stopped",
         [](std::vector<Object*>& p) { pawn_animator(*p[1])->set_bool("run", false); }, 2},
        {"the first walker switched off", [](std::vector<Object*>& p) { p[1]->set_active(false); },
         2},
        {"the first walker stopped through reflection",
         [](std::vector<Object*>& p) {
             Animator& a = *pawn_animator(*p[1]);
             const Field& values = *class_info<Animator>().field("bool_values");
             const Value::List none(size_t(values.size(a)), Value(false));
             std::string why;
             EXPECT_TRUE(values.set(a, none, why)) << why;
         },
         2},
    };
    // Pawns 1 and 2 stand on tiles far apart; those given walk.
    const auto walk = [](Match& m, std::initializer_list<size_t> walkers) {
        board_view& v = m.view();
        v.ease = 0;
        const std::vector<Object*>& tiles = m.match().pers->get<main>()->obj;
        for (size_t k : {1, 2}) v.pawns[k]->set_position(tiles[k == 1 ? 3 : 14]->position());
        for (size_t k : walkers) pawn_animator(*v.pawns[k])->set_bool("run", true);
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Match m("level_30", portrait), alone("level_30", portrait);
        walk(m, {1, 2});
        m.view().update();
        c.make(m.view().pawns);
        m.view().update();
        walk(alone, {c.followed});
        alone.view().update();
        const glm::vec3 got = m.eye().position(), want = alone.eye().position();
        EXPECT_GT(glm::length(want - alone.view().home()), 0.05f) << "no lean to compare";
        EXPECT_LT(glm::length(got - want), 1e-3f) << "a lean towards another pawn";
    }
}

}  // namespace
}  // namespace sky
