// The match camera: the whole board fitted into the screen's free band, leaning towards a walker.
#include "content/board_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

#include "match/board.h"
#include "platform/core/scene.h"

namespace sky {

namespace {

// Object::position() and rotation() as they answer for an object at the top, without the call.
glm::vec3 place_of(const Object& o) { return o.parent() ? o.position() : o.local_position; }
glm::quat turn_of(const Object& o) { return o.parent() ? o.rotation() : o.local_rotation; }

}  // namespace

std::pair<glm::vec2, glm::vec2> board_view::free_band(glm::vec2 screen) const {
    const float s = ui_scale(screen);
    const bool wide = is_wide(screen);
    const float above = wide ? top_wide : top, below = wide ? bottom_wide : bottom,
                beside = wide ? side_wide : side;
    return {{beside * s, above * s}, {screen.x - beside * s, screen.y - below * s}};
}

void board_view::fit() {
    if (!camera || corners.empty()) return;
    const glm::vec2 screen = camera->screen_size();
    if (screen.x < 1 || screen.y < 1) return;
    if (fitted_ && fitted_corners_.size() == corners.size()) {
        // Compared bit for bit, in two blocks: most frames nothing moved, and a refit of a
        // fitted camera leaves it where it is, so a change that compares equal changes nothing.
        const Basis now = basis(screen);
        if (std::memcmp(&now, &*fitted_, sizeof now) == 0 &&
            std::memcmp(corners.data(), fitted_corners_.data(),
                        corners.size() * sizeof corners[0]) == 0)
            return;
    }
    // Our own lean (a restored match's too) is taken back before fitting again; a place
    // something else gave the camera is where the fit goes on from.
    Object& eye = camera->object();
    const glm::vec3 was = home_;
    if (eye.position() == home_ + offset_) eye.local_position = home_;
    if (!settle(screen)) {
        fitted_.reset();  // the next frame goes on from here
        offset_ = glm::vec3(0.0f);
        return;
    }
    home_ = eye.local_position;
    // The same place for the whole board (a restored match): the lean goes on from where it was.
    if (home_ != was) offset_ = glm::vec3(0.0f);
    eye.local_position = home_ + offset_;
    fitted_ = basis(screen);
    fitted_corners_ = corners;
    lean_.reset();  // both worked out for the old fit
    sight_.reset();
}

void board_view::follow_walker() {
    if (!fitted_) return;
    const bool still = still_(*services().prefs) == 1;
    const Object* pawn = still ? nullptr : walker();
    if (!pawn && offset_ == glm::vec3(0.0f)) return;  // resting at the whole board
    const float dt = frame_time();
    // The places that keep every corner in the band form a convex set: the camera eased between
    // two of them (the whole board's and a leaned one) keeps the board in the band on the way.
    if (still) {
        offset_ = glm::vec3(0.0f);
    } else if (dt <= 0) {
        return;  // paused
    } else if (pawn) {
        // The pawn's middle rather than its feet, so its head stays in the picture's middle.
        const glm::vec3 goal = lean_for(world_place(*pawn) + glm::vec3(0, 0.6f, 0)) - home_;
        if (dt != eased_.dt || ease != eased_.ease)
            eased_ = {dt, ease, ease > 0 ? 1 - std::exp(-dt / ease) : 1.0f};
        offset_ += (goal - offset_) * eased_.share;
        back_time_ = 0;
    } else {
        // Back in a set time, starting and stopping gently, so each roll shows the whole board.
        if (back_time_ == 0) back_from_ = offset_;
        back_time_ += dt;
        const float t = ease_back > 0 ? std::min(back_time_ / ease_back, 1.0f) : 1.0f;
        offset_ = t < 1 ? back_from_ * (1 - t * t * (3 - 2 * t)) : glm::vec3(0.0f);
    }
    if (offset_ == glm::vec3(0.0f)) back_time_ = 0;
    Object& eye = camera->object();
    eye.local_position = home_ + offset_;
    fitted_->place = place_of(eye);
}

// In line: it runs every frame, and a call copies the whole key out.
[[gnu::always_inline]] inline board_view::Basis board_view::basis(glm::vec2 screen) const {
    const Object& eye = camera->object();
    return {camera,
            screen,
            {camera->field_of_view, camera->min_horizontal_fov, camera->near_plane},
            {top, bottom, side},
            {top_wide, bottom_wide, side_wide},
            place_of(eye),
            turn_of(eye)};
}

bool board_view::settle(glm::vec2 screen) {
    const auto [lo, hi] = free_band(screen);
    if (hi.x - lo.x < 1 || hi.y - lo.y < 1) return true;  // no band to fit into
    Object& eye = camera->object();
    const glm::quat turn = eye.rotation();
    const glm::vec3 forward = turn * glm::vec3(0, 0, 1), right = turn * glm::vec3(1, 0, 0),
                    up = turn * glm::vec3(0, 1, 0);
    glm::vec3 middle(0.0f);
    for (glm::vec3 c : corners) middle += c;
    middle /= float(corners.size());
    const float tan_half = std::tan(glm::radians(camera->vertical_fov(screen.x / screen.y)) * 0.5f);
    // Zoom, then slide the picture's middle onto the band's middle, round after round until
    // a round moves it by less than a hundredth of a pixel.
    for (int round = 0; round < 64; ++round) {
        glm::vec2 a(1e9f), b(-1e9f);
        bool behind = false;
        for (glm::vec3 c : corners) {
            glm::vec3 p = camera->world_to_screen(c);
            if (p.z <= camera->near_plane) behind = true;
            a = glm::min(a, glm::vec2(p));
            b = glm::max(b, glm::vec2(p));
        }
        float depth = glm::dot(middle - eye.position(), forward);
        if (behind || depth <= 0) {
            eye.local_position -= forward;
            continue;
        }
        const glm::vec2 size = glm::max(b - a, glm::vec2(1.0f));
        const float k = std::min((hi.x - lo.x) / size.x, (hi.y - lo.y) / size.y);
        const float wanted = depth / k;
        const glm::vec2 off = (a + b) * 0.5f - (lo + hi) * 0.5f;
        const float per_pixel = 2 * wanted * tan_half / screen.y;  // world units at the board
        const glm::vec3 move =
            forward * (depth - wanted) + right * (off.x * per_pixel) - up * (off.y * per_pixel);
        // A move under a hundredth of a pixel is not made: fitting a fitted camera again
        // leaves it exactly where it is, so a resumed match frames the board as the
        // uninterrupted one did.
        if (glm::length(move) < 0.01f * per_pixel) return true;
        eye.local_position += move;
    }
    return false;
}

// The pawn whose walk is running: its model plays the run. It is looked for again only when
// the pawns or what could change an answer did: an object switched, made or moved, a flag of
// an animator changed or a reflected write. A model's animator is looked up again only when
// another pawn took its place in the list or the hierarchy changed.
const Object* board_view::walker() {
    const Walker& w = walker_;
    if (w.known) {
        const Scene& s = scene();
        if (w.hierarchy == s.hierarchy_changes() && w.activity == s.activity_changes() &&
            w.made == s.switches_on() && w.animators == s.animator_changes() &&
            w.reflected == s.text_changes() &&
            std::equal(pawns.begin(), pawns.end(), w.pawns.begin(), w.pawns.end()))
            return w.found;
    }
    return walker_again();
}

// Apart from the test above, which most frames pass.
const Object* board_view::walker_again() {
    const Scene& s = scene();
    Walker& w = walker_;
    w.known = true;
    w.pawns.assign(pawns.begin(), pawns.end());
    w.hierarchy = s.hierarchy_changes(), w.activity = s.activity_changes(),
    w.made = s.switches_on(), w.animators = s.animator_changes(), w.reflected = s.text_changes();
    w.found = find_walker();
    return w.found;
}

const Object* board_view::find_walker() {
    constexpr std::string_view run = "run";
    const uint64_t changes = scene().hierarchy_changes();
    if (animated_.size() != pawns.size() || animated_changes_ != changes) {
        animated_.assign(pawns.size(), {});
        animated_changes_ = changes;
    }
    // Walked by pointers: the entries' writes would have the lists read again every time.
    Animated* at = animated_.data();
    for (const Object* pawn : pawns) {
        Animated& a = *at++;
        if (a.pawn != pawn) a = {pawn, nullptr};
        if (!pawn) continue;
        if (!a.animator) {
            if (!pawn->active_in_hierarchy()) continue;
            a.animator = pawn_animator(*pawn);
        }
        // The run first: most pawns stand, and the flag is nearer than the chain above.
        if (a.animator->get_bool(run) && pawn->active_in_hierarchy()) return pawn;
    }
    return nullptr;
}

// The pawn's world position as Object::position() works it out, from the matrix of the stand it
// is under: the board's tiles never move during a match, so that matrix is read again only when
// the pawn stands under another or the hierarchy changed.
glm::vec3 board_view::world_place(const Object& pawn) {
    const Object* up = pawn.parent();
    if (!up) return pawn.local_position;
    const uint64_t changes = scene().hierarchy_changes();
    if (stand_.parent != up || stand_.changes != changes)
        stand_ = {up, changes, up->world_matrix()};
    return glm::vec3(stand_.matrix * glm::vec4(pawn.local_position, 1.0f));
}

// The pawn stops a moment here and there on its way: its lean is the one worked out last.
glm::vec3 board_view::lean_for(glm::vec3 target) {
    const Lean key{target, camera->screen_size(), lean, zoom, pull_back, {}};
    if (!lean_ || std::memcmp(&lean_->target, &key.target, offsetof(Lean, place)) != 0) {
        lean_ = key;
        lean_->place = leaned_place(target, key.screen);
    }
    return lean_->place;
}

board_view::Sight board_view::sight(glm::vec2 screen) const {
    const auto [lo, hi] = free_band(screen);
    const glm::quat turn = camera->object().rotation();
    const float tan_half = std::tan(glm::radians(camera->vertical_fov(screen.x / screen.y)) * 0.5f);
    Sight s{screen, turn, glm::inverse(turn), screen.y * 0.5f / tan_half};
    // A quarter of a pixel past the band: the fit leaves a corner within a hundredth of its
    // edge, so the whole board's own place always passes.
    const float slack = 0.25f;
    const glm::vec2 mid = screen * 0.5f;
    s.left = lo.x - slack - mid.x, s.right = hi.x + slack - mid.x;
    s.above = mid.y - lo.y + slack, s.below = mid.y - hi.y - slack;
    s.goal = (lo + hi) * 0.5f - mid;
    s.home = s.back * home_;
    s.edges = {glm::vec3(s.f, 0, -s.left), glm::vec3(-s.f, 0, s.right), glm::vec3(0, -s.f, s.above),
               glm::vec3(0, s.f, -s.below), glm::vec3(0, 0, 1)};
    s.least.fill(std::numeric_limits<float>::infinity());
    for (const glm::vec3& corner : corners) {
        const glm::vec3 c = s.back * corner;
        for (size_t e = 0; e < s.edges.size(); ++e)
            s.least[e] = std::min(s.least[e], glm::dot(s.edges[e], c));  // NaN passes over
    }
    s.least[4] -= camera->near_plane;
    return s;
}

// Where the lower and upper bounds on s first cross as the share grows: each bound's g1 is
// straight in the share, so two bounds meet where a straight line in the share turns positive.
int board_view::guess_step(float depth, glm::vec2 shown, const std::array<float, 5>& least,
                           int steps) const {
    const Sight& sg = *sight_;
    const glm::vec2 d = sg.goal - shown;
    // The edges' bounds, then the nearest and the farthest depth: g0 + s * (g1 + share * dg).
    const float g0[7] = {least[0],
                         least[1],
                         least[2],
                         least[3],
                         least[4],
                         -depth * (1 - zoom),
                         depth * (1 + pull_back)};
    const float g1[7] = {
        shown.x - sg.left, sg.right - shown.x, sg.above + shown.y, -shown.y - sg.below, 1, 1, -1};
    const float dg[7] = {d.x, -d.x, d.y, -d.y, 0, 0, 0};
    // The least share -a / b of the pairs of a lower and an upper bound with b > 0, kept as a
    // fraction: one division in all. The pairs go lower by lower, each with its uppers in order.
    float over = lean * 2, under = 1;  // past the whole lean: no bounds meet
    const auto meet = [&](int i, int j) {
        const float a = g0[i] * g1[j] - g0[j] * g1[i], b = g0[i] * dg[j] - g0[j] * dg[i];
        const bool sooner = b > 0 && -a * under < over * b;
        over = sooner ? -a : over;
        under = sooner ? b : under;
    };
    // The depths' bounds are a lower, a lower and an upper whatever the pawn, and two of them
    // never meet (their b is 0); the band's edges are mostly all lowers, the pawn inside it.
    int uppers = 0;
    for (int j = 0; j < 4; ++j) uppers |= g1[j] < 0 ? 1 << j : 0;
    if (uppers == 0) {
        for (int i = 0; i < 4; ++i)
            if (g1[i] > 0) meet(i, 6);
    } else {
        for (int i = 0; i < 6; ++i) {
            if (i < 4 && !(g1[i] > 0)) continue;
            for (int rest = uppers; rest; rest &= rest - 1)
                meet(i, std::countr_zero(unsigned(rest)));
            if (i < 4) meet(i, 6);
        }
    }
    const float step = lean > 0 ? over / under / lean * float(steps) : 0;
    return step >= 0 ? int(std::min(step, float(steps))) : 0;  // NaN: from the start
}

// The shares tried are the steps of 1/1024 of the lean, and the one taken is the last that
// fits before the first that does not, or the whole lean when it fits: what halving the lean
// ten times finds. Where the bounds meet is worked out from the bounds themselves, so the tries
// are usually that step and the next; a guess a rounding put a step or two out is walked, and
// halving is left for the rest. Negative when not even the whole board's place fits.
template <class Fits>
float board_view::widest_share(float depth, glm::vec2 shown, const std::array<float, 5>& least,
                               Fits fits, float& s) const {
    constexpr int steps = 1024;
    const auto share_at = [&](int k) { return k == steps ? lean : lean * (float(k) / steps); };
    int k = guess_step(depth, shown, least, steps);
    float at = 0, next = 0;
    for (int tries = 0; tries < 4; ++tries) {
        const bool here = fits(share_at(k), at);
        const bool above = here && k < steps && fits(share_at(k + 1), next);
        if (here && !above) {
            s = at;
            return share_at(k);
        }
        if (!here && k == 0) return -1;
        k += here ? 1 : -1;
    }
    if (fits(lean, s)) return lean;
    if (!fits(0, s)) return -1;
    int can = 0, cannot = steps;
    while (cannot - can > 1) {
        const int half = (can + cannot) / 2;
        const bool ok = fits(share_at(half), at);
        can = ok ? half : can;
        cannot = ok ? cannot : half;
        s = ok ? at : s;
    }
    return share_at(can);
}

// The camera keeps its turn, so a place is named by where the pawn shows on the screen and how
// deep it stands: the camera at target - turn * (dir * s) sees it at dir's screen point, s
// units deep. Every corner then stands at a + s * dir as the camera sees it, a its place from
// the pawn, and each edge of the band is a bound on s alone. The shares of the lean that leave
// some s run from 0 up to a largest one, which widest_share finds; s is then the nearest such.
glm::vec3 board_view::leaned_place(glm::vec3 target, glm::vec2 screen) {
    if (!sight_ || sight_->screen != screen) sight_ = sight(screen);
    const Sight& sg = *sight_;
    const float f = sg.f;  // pixels per unit of x or y over depth
    const float left = sg.left, right = sg.right, above = sg.above, below = sg.below;
    const glm::vec3 pawn = sg.back * target;  // camera-turned, as the corners in the sight
    const glm::vec3 seen = pawn - sg.home;    // the pawn from the whole board's place
    if (seen.z <= camera->near_plane) return home_;
    // Screen points from here on are pixels from the screen's middle.
    const glm::vec2 shown = glm::vec2(seen.x, -seen.y) * (f / seen.z), goal = sg.goal;
    // Each edge of the band bounds s by g0 + s * g1 >= 0, g0 from a corner and g1 from the
    // pawn's screen point alone; g0 is linear in the corner's place from the pawn, so the
    // tightest corner of each edge is the one the sight found for every pawn: its g0 less the
    // pawn's own. An edge's g0 as: left, right, above, below, near plane.
    std::array<float, 5> least;
    for (size_t e = 0; e < least.size(); ++e) least[e] = sg.least[e] - glm::dot(sg.edges[e], pawn);
    const auto point = [&](float share) { return shown + (goal - shown) * share; };
    // The nearest depth that keeps every corner in the band with the pawn shown at `p`. Written
    // as selections rather than branches: which way a bound goes is a toss-up from frame to
    // frame, and guessing it wrong cost more than the sums.
    const auto nearest = [&](glm::vec2 p, float& s) {
        float s_lo = seen.z * (1 - zoom), s_hi = seen.z * (1 + pull_back);
        const auto bound = [&](float g0, float g1) {  // g0 + s * g1 >= 0
            const float at = -g0 / g1;
            s_lo = g1 > 0 && s_lo < at ? at : s_lo;
            s_hi = g1 < 0 && at < s_hi ? at : s_hi;
            s_hi = g1 == 0 && g0 < 0 ? -std::numeric_limits<float>::infinity() : s_hi;
        };
        bound(least[0], p.x - left);
        bound(least[1], right - p.x);
        bound(least[2], above + p.y);
        bound(least[3], -p.y - below);
        bound(least[4], 1.0f);
        s = s_lo;
        return s_lo <= s_hi;
    };
    float s = 0;
    const float share = widest_share(
        seen.z, shown, least, [&](float at, float& depth) { return nearest(point(at), depth); }, s);
    if (share < 0) return home_;
    const glm::vec2 p = point(share);
    return target - sg.turn * (glm::vec3(p.x / f, -p.y / f, 1.0f) * s);
}

}  // namespace sky
