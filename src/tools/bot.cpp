// The match bot: a player's presses in a headless match, and its account of the board.
#include "tools/bot.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "match/AI.h"
#include "match/board.h"
#include "match/main.h"
#include "match/stats.h"

namespace sky {

namespace {

// Joins the parts of a line by appending, each to the one text.
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string s;
    ((s += parts), ...);
    return s;
}

std::string num(int i) { return std::to_string(i); }

}  // namespace

MatchBot::MatchBot(Runtime& rt, Style style, Sink say, bool boosts)
    : rt_(&rt), style_(style), say_(std::move(say)), boosts_(boosts) {
    Object* eye = rt.scene() ? rt.scene()->find_with_tag("MainCamera") : nullptr;
    st_ = eye ? eye->get<stats>() : nullptr;
    scene_loads_ = rt.scene_loads();
    if (!st_) return;
    human_ = st_->pers ? st_->pers->get<main>() : nullptr;
    for (int p = 0; p < 4; ++p)
        if (Object* pawn = st_->all_players[size_t(p)]) ai_[p] = pawn->get<AI>();
    last_ = look();
    line(cat(who(st_->id_pers), " is the human; the board has ",
             std::to_string(human_ ? human_->obj.size() - 1 : 0), " tiles"));
}

bool MatchBot::style_named(const std::string& name, Style& out) {
    const std::pair<const char*, Style> names[] = {{"casual", Style::casual},
                                                   {"thrifty", Style::thrifty},
                                                   {"skilled", Style::skilled},
                                                   {"grinder", Style::grinder},
                                                   {"greedy", Style::greedy}};
    for (auto& [n, s] : names)
        if (name == n) return out = s, true;
    return false;
}

std::string MatchBot::who(int p) const { return cat("P", num(p)); }

void MatchBot::line(const std::string& text) {
    if (!say_) return;
    char at[32];
    std::snprintf(at, sizeof at, "[%8.2f] ", time_);
    say_(at + text);
}

MatchBot::Snapshot MatchBot::look() const {
    Snapshot s;
    for (int p = 0; p < 4; ++p) {
        Walk& w = s.walk[p];
        if (ai_[p]) {
            w = {ai_[p]->number, ai_[p]->number_moment, ai_[p]->krug, ai_[p]->krug_moment};
        } else if (human_ && p == st_->id_pers) {
            w = {human_->number, human_->number_moment, human_->krug, human_->krug_moment};
        }
        Object* pawn = st_->all_players[size_t(p)];
        Animator* anim = pawn ? pawn_animator(*pawn) : nullptr;
        if (anim) {
            s.attacks[p] = anim->trigger_count("attack");
            s.hurts[p] = anim->trigger_count("damage");
        }
    }
    s.hp = st_->players_hp;
    s.money = st_->players_money;
    s.owner = st_->zahvat_type;
    s.level = st_->zahvat_lvl;
    s.death = st_->players_death;
    return s;
}

void MatchBot::tell(const Snapshot& before, const Snapshot& after) {
    const int span = human_ ? int(human_->obj.size()) - 1 : 1;  // destination tiles
    auto hp = [&](int p) { return format_number(after.hp[size_t(p)]); };
    std::vector<int> landed;
    for (int p = 0; p < 4; ++p) {
        const Walk &a = before.walk[p], &b = after.walk[p];
        int from = a.krug * span + a.number, to = b.krug * span + b.number;
        if (to > from && a.standing()) {
            int dest = to % span;
            line(cat(who(p), " rolls ", num(to - from), ": tile ", num(a.number), " -> tile ",
                     num(dest), dest < a.number ? " (over the start)" : ""));
        }
        if (!a.standing() && b.standing()) landed.push_back(p);
    }
    for (int p : landed) {
        int t = after.walk[p].number;
        // What the tile was before any purchase in this same frame.
        int o = t < int(before.owner.size()) ? before.owner[size_t(t)] : 0;
        int v = t < int(before.level.size()) ? before.level[size_t(t)] : 0;
        std::string what = o == 0       ? std::string("a free tile")
                           : o == p + 1 ? cat("its own tile, level ", num(v))
                                        : cat(who(o - 1), "'s tile, level ", num(v));
        float dh = after.hp[size_t(p)] - before.hp[size_t(p)];
        std::string effect =
            dh == 0 ? "" : cat(": ", dh > 0 ? "+" : "", format_number(dh), " hp (", hp(p), ")");
        line(cat(who(p), " lands on tile ", num(t), ", ", what, effect));
    }
    for (size_t t = 0; t < after.owner.size() && t < before.owner.size(); ++t) {
        int o = after.owner[t];
        if (before.owner[t] == 0 && o != 0)
            line(cat(who(o - 1), " captures tile ", num(int(t)), " for 15 (coins ",
                     num(after.money[size_t(o - 1)]), ")"));
        if (o != 0 && after.level[t] > before.level[t])
            line(cat(who(o - 1), " upgrades tile ", num(int(t)), " to level ", num(after.level[t]),
                     " for ", num(upgrade_price(after.level[t] - 1)), " (coins ",
                     num(after.money[size_t(o - 1)]), ")"));
    }
    std::vector<int> attackers, targets;
    for (int p = 0; p < 4; ++p) {
        for (int i = before.attacks[p]; i < after.attacks[p]; ++i) attackers.push_back(p);
        for (int i = before.hurts[p]; i < after.hurts[p]; ++i) targets.push_back(p);
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        int t = targets[i];
        float dh = before.hp[size_t(t)] - after.hp[size_t(t)];
        std::string by = i < attackers.size() ? who(attackers[i]) : "someone";
        line(cat(by, " hits ", who(t), " for ", format_number(dh > 0 ? dh : 0.0f), " (hp ", hp(t),
                 ")"));
    }
    for (size_t p = 0; p < after.death.size() && p < before.death.size(); ++p)
        if (after.death[p] && !before.death[p]) line(cat(who(int(p)), " is knocked out"));
}

bool MatchBot::press(Object* button) {
    if (!button || !sky::press(*button)) return false;
    ++presses_;
    return true;
}

// Taps a tile with opponents still in the match: skilled aims where most of them stand, the
// others at the first opponent they see.
void MatchBot::aim_ice() {
    main& m = *human_;
    int64_t step = rt_->time().fixed_step_count();
    if (!m.camer || step == ice_aimed_) return;
    Object* best = nullptr;
    int most = 0;
    for (size_t t = 0; t + 1 < m.obj.size(); ++t) {
        Object* node = m.obj[t]->child(tile_part::occupants);
        int here = 0;
        for (int i = 0; node && i < node->child_count(); ++i)
            if (AI* ai = node->child(i)->get<AI>();
                ai && !st_->players_death[size_t(ai->id_player)])
                ++here;
        if (here > most && (most == 0 || style_ == Style::skilled)) best = m.obj[t], most = here;
    }
    // With nobody left to hit, any tile uses the strike up.
    if (!best) best = m.obj[0];
    glm::vec3 at = m.camer->world_to_screen(best->position());
    rt_->pointer_press({at.x, at.y});
    ice_aimed_ = step;
    line(cat(who(m.type), " strikes ", best->name, " with ice"));
}

// Losing: below half of its hit points, or a quarter of the way behind the healthiest opponent.
bool MatchBot::losing() const {
    auto share = [&](int p) {
        float max = st_->players_hp_max[size_t(p)];
        return max > 0 ? st_->players_hp[size_t(p)] / max : 0.0f;
    };
    float own = share(human_->type), best = 0;
    for (int p = 0; p < 4; ++p)
        if (p != human_->type && !st_->players_death[size_t(p)]) best = std::max(best, share(p));
    return own < 0.5f || own < best - 0.25f;
}

// The boosts while their buttons show, as the style wants them: casual and grinder use the
// tornado and the ice for as long as a rival stands and the coins whenever they are ready;
// thrifty only while losing; skilled the ice on two opponents or more on one tile (or on the
// last one), the tornado once no two stand together, the coins whenever they are ready. In the
// tutorial every style follows the lessons.
bool MatchBot::use_boosts() {
    main& m = *human_;
    if (m.vibor_ice) {
        aim_ice();
        return true;
    }
    if (st_->tornado_have) return true;
    // Out of every boost, as most turns are once the stock is spent: nothing to weigh.
    if (st_->tornado_count <= 0 && st_->ice_count <= 0 && st_->money_boost <= 0) return false;
    struct Boost {
        Object* widget;
        int stock;
        const char* what;
        bool ready = false;  // its button shows, not cooling down, with some in stock
    } boosts[3] = {{st_->UI_tornado, st_->tornado_count, "a tornado"},
                   {st_->UI_ice, st_->ice_count, "an ice strike"},
                   {st_->UI_money_boost, st_->money_boost, "the coin bonus"}};
    bool any = false;
    for (Boost& b : boosts) {
        Object* marker = b.widget ? b.widget->child(1) : nullptr;
        b.ready = b.stock > 0 && b.widget && b.widget->active_in_hierarchy() &&
                  !(marker && marker->active_self());
        any = any || b.ready;
    }
    if (!any) return false;  // as on every opponent's turn: nothing to weigh
    int rivals = 0, together = 0;
    int tile_of[4];
    const int tiles = int(st_->zahvat_type.size());
    for (int p = 0; p < 4; ++p) {
        if (p == m.type || st_->players_death[size_t(p)] || !ai_[p]) continue;
        const int t = ai_[p]->number_moment;
        tile_of[rivals++] = t;
        if (t < 0 || t > tiles) continue;
        int here = 1;
        for (int q = 0; q + 1 < rivals; ++q) here += tile_of[q] == t;
        together = std::max(together, here);
    }
    bool tornado = rivals > 0, ice = rivals > 0, coins = true;
    // The lessons ask for every boost in turn, whatever the style.
    const Style style = m.lossons ? Style::casual : style_;
    if (style == Style::thrifty) {
        bool behind = losing();
        tornado = tornado && behind, ice = ice && behind, coins = behind;
    } else if (style == Style::skilled) {
        ice = ice && (together >= 2 || rivals == 1);
        tornado = tornado && together <= 1;
    }
    const bool wanted[3] = {tornado, ice, coins};
    for (size_t i = 0; i < 3; ++i) {
        const Boost& b = boosts[i];
        if (!wanted[i] || !b.ready) continue;
        if (press(b.widget)) {
            ++boosts_used_;
            line(cat(who(m.type), " uses ", b.what));
            return true;
        }
    }
    return false;
}

void MatchBot::act() {
    main& m = *human_;
    // One lesson at a time: a press is read by the next fixed step.
    int64_t step = rt_->time().fixed_step_count();
    if (m.button_lessons && step != lesson_read_ && press(m.button_lessons)) {
        lesson_read_ = step;
        return;
    }
    if (boosts_ && use_boosts()) return;
    int coins = st_->players_money[size_t(m.type)];
    // In the tutorial the first three lessons are read before the first roll.
    if (m.lossons && m.hod_lessons < 3) return;
    if (m.start_but && m.start_but->active_in_hierarchy()) {
        turns_ += press(m.start_but);
        return;
    }
    if (!m.continue_but || !m.continue_but->active_in_hierarchy()) {
        continue_seen_ = -1;
        return;
    }
    // The buy and upgrade buttons follow the landing by one fixed step: look before leaving.
    if (continue_seen_ < 0) continue_seen_ = step;
    if (step == continue_seen_) return;
    // The lessons ask for two purchases before the turn may end.
    int keep = style_ == Style::thrifty && !(m.lossons && m.item_count < 2) ? thrifty_reserve : 0;
    if (m.butt_buy && m.butt_buy->active_in_hierarchy() && coins - capture_price >= keep) {
        press(m.butt_buy);
        return;
    }
    for (size_t k = 0; k < m.butt_upgrade.size(); ++k) {
        Object* b = m.butt_upgrade[k];
        if (b && b->active_in_hierarchy() && coins - upgrade_price(int(k)) >= keep) {
            press(b);
            return;
        }
    }
    if (!say_) {
        press(m.continue_but);
        return;
    }
    std::vector<int> before = st_->players_money;
    if (!press(m.continue_but)) return;
    std::string income, health;
    for (size_t p = 0; p < before.size(); ++p) {
        int d = st_->players_money[p] - before[p];
        if (d) income += cat(" ", who(int(p)), " +", num(d));
        health += cat(p ? ", " : "", who(int(p)), " ", format_number(st_->players_hp[p]), " hp ",
                      num(st_->players_money[p]), " coins");
    }
    line(cat(who(m.type), " ends the turn", income.empty() ? "" : "; income:", income));
    line(cat("  ", health));
}

void MatchBot::frame(double dt) {
    if (!st_ || !human_) return;
    rt_->frame(dt);
    time_ += dt;
    // The scene may have changed under us (a refused or finished match): a new one may stand
    // where the old one stood, so the count of loads tells, not the addresses.
    if (rt_->scene_loads() != scene_loads_) {
        st_ = nullptr;
        return;
    }
    if (!say_) return act();
    Snapshot now = look();
    tell(last_, now);
    last_ = std::move(now);
    act();
    Snapshot pressed = look();
    tell(last_, pressed);
    last_ = std::move(pressed);
}

MatchBot::Outcome MatchBot::outcome() const {
    Outcome o;
    o.seconds = time_;
    o.turns = turns_;
    o.boosts = boosts_used_;
    if (!st_) return o;
    o.steps = st_->steps_all;
    o.lost = st_->lose_panel && st_->lose_panel->active_self();
    o.won = !o.lost && st_->win_panel && st_->win_panel->active_self();
    for (Object* star : st_->win_stars) o.stars += o.won && star && star->active_self();
    return o;
}

MatchBot::Outcome MatchBot::play(double seconds, double dt) {
    while (st_ && time_ + dt * 0.5 < seconds && !outcome().over()) frame(dt);
    return outcome();
}

void MatchBot::summary() {
    if (!st_) return;
    for (int p = 0; p < 4; ++p) {
        int tiles = 0, levels = 0;
        for (size_t t = 0; t < st_->zahvat_type.size(); ++t)
            if (st_->zahvat_type[t] == p + 1) ++tiles, levels += st_->zahvat_lvl[t];
        line(cat(who(p), p == st_->id_pers ? " (human)" : "", ": ",
                 format_number(st_->players_hp[size_t(p)]), " hp, ",
                 num(st_->players_money[size_t(p)]), " coins, ", num(tiles), " tiles with ",
                 num(levels), " upgrades"));
    }
}

}  // namespace sky
