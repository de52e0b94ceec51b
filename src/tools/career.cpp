// Careers played headless: a player model's days in the menu and its matches, on the real scenes.
#include "tools/career.h"

#include <algorithm>

#include "content/scenes.h"
#include "content/store_prices.h"
#include "match/main.h"
#include "match/stats.h"
#include "menu/menu.h"
#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "platform/posix/house_adverts.h"
#include "platform/services/profile_keys.h"
#include "platform/ui/widgets.h"

namespace sky {

const std::vector<PlayerModel>& player_models() {
    using S = MatchBot::Style;
    // name, style, adverts a day, waits for them, daily claim %, diamond reserve, buys boosts,
    // biggest case only, losses a day on one level, matches a day
    static const std::vector<PlayerModel> models = {
        {"casual", S::casual, 1, false, 60, 0, true, false, 5, 8},
        {"thrifty", S::thrifty, 3, false, 90, 40, false, true, 5, 10},
        {"skilled", S::skilled, 2, false, 90, 0, false, true, 5, 12},
        {"grinder", S::grinder, 30, true, 100, 0, true, false, 10, 20},
    };
    return models;
}

const PlayerModel* player_model(const std::string& name) {
    for (const PlayerModel& m : player_models())
        if (name == m.name) return &m;
    return nullptr;
}

namespace {

uint64_t mix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr int64_t frame_us = 16667;  // 60 frames a second, as the phone runs
constexpr int64_t hour_ms = 3600 * 1000;
constexpr int scene_change_frames = 600;  // the clouds take one second; ten is generous

// The first object named `name` under `root`, depth first.
Object* find_named(Object* root, std::string_view name) {
    if (!root) return nullptr;
    for (int i = 0; i < root->child_count(); ++i) {
        Object* c = root->child(i);
        if (c->name == name) return c;
        if (Object* deeper = find_named(c, name)) return deeper;
    }
    return nullptr;
}

// A career never resumes a match, so its runtime keeps no save: that spares a snapshot of the
// whole scene at every turn hand-over.
Services without_save(Services s) {
    s.save = nullptr;
    return s;
}

class Career {
public:
    Career(const PlayerModel& model, uint64_t seed, const CareerLimits& limits,
           const std::function<void()>& on_match)
        : model_(model),
          limits_(limits),
          on_match_(on_match),
          adverts_(hs_.clock, advert_settings_),
          rt_(without_save(view()), game_scenes()),
          choices_(mix(seed ^ 0x6c8e9cf570932bd5ULL)) {
        rt_.random().reseed(seed);
        adverts_.keep_count_in(hs_.prefs);
    }

    CareerResult run() {
        if (!go_menu(true) || !tutorial()) return finish();
        int best_day = 0;
        // `day_` stays on the last day played, so the days counted are the days played.
        for (day_ = 0;; ++day_) {
            int cleared = result_.cleared;
            play_day();
            if (result_.cleared > cleared) best_day = day_;
            if (over() || day_ - best_day >= limits_.stall_days) break;
        }
        return finish();
    }

private:
    bool over() const {
        return result_.stuck || result_.cleared >= limits_.levels ||
               int(result_.matches.size()) >= limits_.max_matches;
    }

    CareerResult finish() {
        result_.days = day_ + 1;
        if (result_.cleared < limits_.levels) result_.stalled = result_.cleared + 1;
        return std::move(result_);
    }

    void stuck(std::string why) {
        if (result_.stuck) return;
        result_.stuck = true;
        result_.why = std::move(why);
    }

    // The doubles, but the advert provider the game ships, on the simulated clock.
    Services view() {
        Services v = hs_.view();
        v.adverts = &adverts_;
        return v;
    }

    ProfileStore& prefs() { return hs_.prefs; }
    int cases_owned() {
        int n = 0;
        for (int k = 1; k <= 4; ++k) n += prefs().get_int(profile_key::box_lvl(k));
        return n;
    }

    // One frame of the menu or of a scene change, the device clock moving with it.
    void frame() {
        rt_.frame_us(frame_us);
        clock_us_ += frame_us;
        hs_.clock.advance_ms(clock_us_ / 1000);
        clock_us_ %= 1000;
    }

    bool press(Object* o) { return o && sky::press(*o); }

    template <class Done>
    bool wait_for(Done done, const char* what) {
        for (int i = 0; i < scene_change_frames; ++i) {
            if (done()) return true;
            frame();
        }
        if (done()) return true;
        stuck(what);
        return false;
    }

    menu* the_menu() {
        Object* eye = rt_.scene() ? rt_.scene()->find_with_tag("MainCamera") : nullptr;
        return eye && rt_.scene()->build_index() == 0 ? eye->get<menu>() : nullptr;
    }

    // The menu, loaded by hand at the start of a day (the player opens the game), then two
    // frames: the network time answers the daily reward's request in the first.
    bool go_menu(bool open_game) {
        if (open_game) rt_.load(0);
        if (!wait_for([&] { return the_menu() != nullptr; }, "the menu never loaded")) return false;
        frame();
        frame();
        return true;
    }

    // The language window and the tutorial, until the tutorial is won.
    bool tutorial() {
        for (int attempt = 1; prefs().get_int(profile_key::lessons) == 0; ++attempt) {
            menu* m = the_menu();
            if (!m || !m->windows_language || !m->windows_language->active_self() || attempt > 5)
                return stuck("the tutorial is never won"), false;
            press(find_named(m->windows_language, "english"));
            if (!wait_for([&] { return rt_.scene()->name() == "lessons"; },
                          "the tutorial never loaded"))
                return false;
            play_match(0, attempt);
            if (result_.stuck) return false;
        }
        return true;
    }

    // A day: the game opened, the menu's chores, then levels until the model stops.
    void play_day() {
        if (day_ > 0) {
            // The next session starts a day after the last one, and never before the daily case
            // claimed in it is due again.
            int64_t next = std::max(day_start_ + 24 * hour_ms, last_claim_ + 24 * hour_ms + 60000);
            hs_.clock.advance_ms(std::max<int64_t>(0, next - hs_.clock.utc_ms()));
            if (!go_menu(true)) return;
        }
        day_start_ = hs_.clock.utc_ms();
        adverts_today_ = 0;
        claim_daily();
        int matches = 0, losses = 0;
        while (!over() && matches < model_.matches_per_day && losses < model_.losses_per_day) {
            chores();
            int level = result_.cleared + 1;
            bool won = start_level(level) && play_match(level, ++attempts_[size_t(level)]);
            if (result_.stuck) return;
            ++matches;
            if (won)
                result_.cleared = level, losses = 0;
            else
                ++losses;
        }
    }

    void claim_daily() {
        menu* m = the_menu();
        if (!m || int(choices_.range(1, 100)) > model_.daily_claim_percent) return;
        Object* claim = find_named(m->main_menu, "claim");
        int before = cases_owned();
        press(claim);
        frame();
        if (cases_owned() > before) last_claim_ = hs_.clock.utc_ms();
        // The reminder question after the first claim: no reminders.
        Object* ask = find_named(m->main_menu, "panel_notif");
        if (ask && ask->active_self()) press(find_named(ask, "cancel"));
    }

    // Between matches in the menu: the rating panel, adverts, the store, the cases, the gear.
    void chores() {
        menu* m = the_menu();
        if (!m) return;
        if (m->rating_panel && m->rating_panel->active_self()) {
            press(find_named(m->rating_panel, "star_4"));
            press(find_named(m->rating_panel, "confirm"));
        }
        watch_adverts(*m);
        shop(*m);
        choose_gear(*m);
    }

    // Each advert is watched through its countdown and closed; a model that waits sits through
    // the pause before the next, until the provider's daily cap says none is coming today.
    void watch_adverts(menu& m) {
        const int64_t watch_ms = advert_settings_.countdown_us / 1000 + 1000;
        while (adverts_today_ < model_.adverts_per_day) {
            if (!adverts_.rewarded_ready()) {
                if (!model_.waits_for_adverts) return;
                hs_.clock.advance_ms(advert_settings_.pause_us / 1000);
                frame();  // the provider decides; the advert manager shows its button
                if (!adverts_.rewarded_ready()) return;
            }
            if (!press(find_named(m.main_menu, "ads_button")) || !adverts_.card()) return;
            hs_.clock.advance_ms(watch_ms);
            adverts_.close();
            ++adverts_today_;
            ++result_.adverts;
            frame();  // the provider pays at its poll
        }
    }

    Object* store_row(menu& m, const std::string& row, const char* button) {
        return find_named(find_named(m.store, row), button);
    }

    void shop(menu& m) {
        press(find_named(m.main_menu, "store"));
        // A purchase counts only once the diamonds are taken, so a button that takes none never
        // holds the career in a loop.
        auto buy = [&](const std::string& row, int price) {
            const int before = m.almaz;
            return m.almaz - price >= model_.diamond_reserve && press(store_row(m, row, "buy")) &&
                   m.almaz < before;
        };
        if (model_.buys_boosts) {
            const int owned[3] = {m.tornado, m.ice, m.coins};
            for (int k = 0; k < 3; ++k)
                if (owned[k] == 0) buy("boost_" + std::to_string(k + 1), store_prices::boosts[k]);
        }
        for (int k = 3; k >= (model_.best_case_only ? 3 : 0); --k)
            while (buy("case_" + std::to_string(k + 1), store_prices::cases[k])) {
            }
        for (int k = 1; k <= 4; ++k)
            while (prefs().get_int(profile_key::box_lvl(k)) > 0 && open_case(m, k)) {
            }
        press(find_named(m.store, "close"));
    }

    bool open_case(menu& m, int kind) {
        if (!press(store_row(m, "case_" + std::to_string(kind), "open")) || !m.case_open)
            return false;
        frame();  // the case panel counts its cards
        Object* card = find_named(m.panel_case, "card_button");
        for (int i = 0; i < 20 && m.case_open; ++i) press(card);
        return !m.case_open;
    }

    // The owned skin and weapon of the highest level, chosen in the inventory.
    void choose_gear(menu& m) {
        // Score turns into levels one level a frame.
        auto pending = [&] {
            for (int i = 0; i < menu::skin_count; ++i)
                if (m.skins_score[size_t(i)] >= score_to_next(m.skins_lvl[size_t(i)])) return true;
            for (int i = 0; i < menu::stored_weapons; ++i)
                if (m.weapon_score[size_t(i)] >= score_to_next(m.weapon_lvl[size_t(i)]))
                    return true;
            return false;
        };
        for (int i = 0; i < 100 && pending(); ++i) frame();
        auto best = [](const std::vector<int>& levels, int count) {
            int b = 0;
            for (int i = 1; i < count; ++i)
                if (levels[size_t(i)] > levels[size_t(b)]) b = i;
            return b;
        };
        int skin = best(m.skins_lvl, menu::skin_count);
        int weapon = best(m.weapon_lvl, menu::weapon_count);
        if (skin == m.chosen_skin() && weapon == m.chosen_weapon()) return;
        press(find_named(m.main_menu, "inventory"));
        struct Side {
            const char* browser;
            int target;
            const int& browsed;
            int count;
        } sides[2] = {{"skin_browser", skin, m.skin_this_monet, menu::skin_count},
                      {"weapon_browser", weapon, m.weapon_this_monet, menu::weapon_count}};
        for (const Side& s : sides) {
            Object* browser = find_named(m.inventory, s.browser);
            for (int i = 0; i < s.count && s.browsed != s.target; ++i)
                press(find_named(browser, "next"));
            frame();  // the controls follow the browsed item
            press(find_named(browser, "choose"));
        }
        press(find_named(m.inventory, "close"));
    }

    // The level list (which saves the profile) and the level's button.
    bool start_level(int level) {
        menu* m = the_menu();
        if (!m) return stuck("no menu before a level"), false;
        press(find_named(m->main_menu, "play"));
        Object* icon = find_named(m->lvl_list, "level_" + std::to_string(level));
        if (!press(find_named(icon, "open")) && !press(find_named(icon, "won")))
            return stuck("level " + std::to_string(level) + " is locked in the list"), false;
        return wait_for([&] { return rt_.scene()->build_index() == level; },
                        "a level never loaded");
    }

    // Plays the loaded match to its end, records it and goes home from its panel.
    bool play_match(int level, int attempt) {
        int diamonds = prefs().get_int(profile_key::almaz), cases = cases_owned();
        MatchRecord r;
        r.held_diamonds = diamonds;
        r.held_boosts[0] = prefs().get_int(profile_key::tornado);
        r.held_boosts[1] = prefs().get_int(profile_key::ice);
        r.held_boosts[2] = prefs().get_int(profile_key::coins);
        r.health = prefs().get_int(profile_key::health);
        r.damage = prefs().get_int(profile_key::damage);
        r.defense = prefs().get_int(profile_key::defense);
        MatchBot bot(rt_, model_.style);
        MatchBot::Outcome end = bot.play(limits_.match_seconds, double(frame_us) / 1e6);
        hs_.clock.advance_ms(int64_t(end.seconds * 1000));
        r.level = level;
        r.attempt = attempt;
        r.day = day_;
        r.won = end.won;
        r.stars = end.stars;
        r.turns = end.turns;
        r.boosts = end.boosts;
        r.seconds = end.seconds;
        r.diamonds = prefs().get_int(profile_key::almaz) - diamonds;
        r.cases = cases_owned() - cases;
        result_.matches.push_back(r);
        if (on_match_) on_match_();
        if (!end.over())
            return stuck("level " + std::to_string(level) + " did not end within the limit"), false;
        Object* eye = rt_.scene()->find_with_tag("MainCamera");
        stats* st = eye ? eye->get<stats>() : nullptr;
        Object* panel = st ? (end.won ? st->win_panel : st->lose_panel) : nullptr;
        if (!press(find_named(panel, "home"))) return stuck("no way home from a match"), false;
        if (!go_menu(false)) return false;
        return end.won;
    }

    const PlayerModel& model_;
    CareerLimits limits_;
    const std::function<void()>& on_match_;
    HeadlessServices hs_;
    HouseAdvertSettings advert_settings_;  // as the game builds its provider
    HouseAdverts adverts_;
    Runtime rt_;
    Random choices_;  // the model's own decisions, apart from the game's draws
    CareerResult result_;
    std::vector<int> attempts_ = std::vector<int>(64);
    int day_ = 0;
    int adverts_today_ = 0;
    int64_t clock_us_ = 0;
    int64_t day_start_ = 0;
    int64_t last_claim_ = 0;
};

}  // namespace

uint64_t career_seed(uint64_t seed, int model_index, int index) {
    return mix(mix(seed) ^ (uint64_t(model_index) << 40) ^ uint64_t(index));
}

CareerResult play_career(const PlayerModel& model, uint64_t seed, const CareerLimits& limits,
                         const std::function<void()>& on_match) {
    return Career(model, seed, limits, on_match).run();
}

}  // namespace sky
