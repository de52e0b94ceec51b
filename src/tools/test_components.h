#pragma once
// Components of the engine's test scene ("engine_test"): one of each kind of field, button
// methods, a fixed-step dice, a pointer reader and a user of every service, so that scenario
// files can exercise every command against a scene that stays put while the game changes.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/runtime.h"
#include "platform/ui/widgets.h"

namespace sky {

class probe_stats;

// A small holder of a level, pointing back at the stats.
class probe_helper final : public Behaviour<probe_helper> {
public:
    int level = 1;
    probe_stats* owner = nullptr;

    void button_level_up() { ++level; }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(probe_helper, level),
        SKY_FIELD(probe_helper, owner));
    static constexpr auto methods = reflect(
        SKY_METHOD(probe_helper, button_level_up));
    // clang-format on
};

// Fields of every reflected kind, and the buttons of the test scene's UI.
class probe_stats final : public Behaviour<probe_stats> {
public:
    int clicks = 0;                           // presses of the click button
    float speed = 1.5f;                       //
    double total = 0;                         // sum of every amount added
    bool paused = false;                      // whether button_pause stopped time
    std::string title = "probe";              //
    std::vector<int> scores{1, 2, 3};         //
    std::vector<float> weights{0.5f, 0.25f};  //
    std::vector<bool> flags{true, false};     //
    Object* stand = nullptr;                  // the stand the renderer's skin goes on
    std::vector<Object*> markers;             // the board's objects, in order
    probe_helper* helper = nullptr;           // the first helper
    std::vector<probe_helper*> helpers;       // every helper of the board
    Text* caption = nullptr;                  // shows `clicks`
    Animator* animator = nullptr;             // the dice's animation
    Object* coin = nullptr;                   // template copied by button_spawn
    Object* coins = nullptr;                  // parent of the copies
    std::vector<Texture> skins{{"wood"}, {"stone"}};

    void button_click() {
        ++clicks;
        caption->set_text(format_number(clicks));
    }
    void button_add(int amount) {
        clicks += amount;
        total += amount;
        caption->set_text(format_number(clicks));
    }
    void button_spawn() { scene().instantiate(*coin, *coins); }
    void button_clear_coins() {
        for (int i = 0; i < coins->child_count(); ++i) destroy(*coins->child(i));
    }
    void button_skin(int i) { stand->get<MeshRenderer>()->texture = skins[size_t(i)]; }
    void button_open() { animator->set_bool("open", !animator->get_bool("open")); }
    void button_pause() {
        paused = !paused;
        set_time_scale(paused ? 0.0f : 1.0f);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(probe_stats, clicks),
        SKY_FIELD(probe_stats, speed),
        SKY_FIELD(probe_stats, total),
        SKY_FIELD(probe_stats, paused),
        SKY_FIELD(probe_stats, title),
        SKY_FIELD(probe_stats, scores),
        SKY_FIELD(probe_stats, weights),
        SKY_FIELD(probe_stats, flags),
        SKY_FIELD(probe_stats, stand),
        SKY_FIELD(probe_stats, markers),
        SKY_FIELD(probe_stats, helper),
        SKY_FIELD(probe_stats, helpers),
        SKY_FIELD(probe_stats, caption),
        SKY_FIELD(probe_stats, animator),
        SKY_FIELD(probe_stats, coin),
        SKY_FIELD(probe_stats, coins),
        SKY_FIELD(probe_stats, skins));
    static constexpr auto methods = reflect(
        SKY_METHOD(probe_stats, button_click),
        SKY_METHOD(probe_stats, button_add),
        SKY_METHOD(probe_stats, button_spawn),
        SKY_METHOD(probe_stats, button_clear_coins),
        SKY_METHOD(probe_stats, button_skin),
        SKY_METHOD(probe_stats, button_open),
        SKY_METHOD(probe_stats, button_pause));
    // clang-format on
};

// Rolls a die in the fixed step, one roll a step while rolls are owed.
class probe_dice final : public Behaviour<probe_dice> {
public:
    int lo = 1;
    int hi = 6;
    int rolls_left = 0;        // rolls owed
    int last = 0;              // the latest roll
    std::vector<int> history;  // every roll, in order

    void fixed_update() override {
        // 1. nothing owed: the die rests.
        Animator* anim = object().get<Animator>();
        anim->set_bool("rolling", rolls_left > 0);
        if (rolls_left == 0) return;
        // 2. one roll.
        last = random().range(lo, hi);
        history.push_back(last);
        --rolls_left;
        anim->set_trigger("roll");
    }
    void button_roll() { ++rolls_left; }
    void button_roll_many(int n) { rolls_left += n; }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(probe_dice, lo),
        SKY_FIELD(probe_dice, hi),
        SKY_FIELD(probe_dice, rolls_left),
        SKY_FIELD(probe_dice, last),
        SKY_FIELD(probe_dice, history));
    static constexpr auto methods = reflect(
        SKY_METHOD(probe_dice, button_roll),
        SKY_METHOD(probe_dice, button_roll_many));
    // clang-format on
};

// Reads pointer presses in the fixed step and casts them through the main camera.
class probe_pointer final : public Behaviour<probe_pointer> {
public:
    int taps = 0;                // presses seen
    Object* last_hit = nullptr;  // what the latest press hit, if anything
    std::string last_tag;        // its tag

    void fixed_update() override {
        if (!scene().input().pointer_down()) return;
        ++taps;
        Object* eye = scene().find_with_tag("MainCamera");
        Ray ray = eye->get<Camera>()->screen_point_to_ray(scene().input().pointer_position());
        RaycastHit hit = scene().raycast(ray, 100);
        last_hit = hit.object;
        last_tag = hit.tag();
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(probe_pointer, taps),
        SKY_FIELD(probe_pointer, last_hit),
        SKY_FIELD(probe_pointer, last_tag));
    // clang-format on
};

// Uses every service: profile keys, analytics, the browser, adverts, reminders, network time.
class probe_services final : public Behaviour<probe_services> {
public:
    int coins = 0;       // read from the profile's "coins" at start
    std::string player;  // read from the profile's "player" at start
    std::string url = "https://example.com/skyloop";
    int rewards = 0;            // adverts watched to the end
    int time_reports = 0;       // network time answers received
    bool time_ok = false;       // the latest answer's outcome
    double time_ms = 0;         // the latest answer's trusted time, ms since 1970 UTC
    int time_subscription = 0;  //
    int advert_subscription = 0;

    void on_enable() override {
        time_subscription = services().network_time->subscribe([this](bool ok, uint64_t ms) {
            ++time_reports;
            time_ok = ok;
            time_ms = double(ms);
        });
        advert_subscription = services().adverts->subscribe_completed([this] { ++rewards; });
    }
    void on_disable() override { unsubscribe(); }
    void on_destroy() override { unsubscribe(); }  // unloading a scene runs no on_disable
    void start() override {
        coins = services().prefs->get_int("coins");
        player = services().prefs->get_string("player");
    }

    void unsubscribe() {
        if (time_subscription) services().network_time->unsubscribe(time_subscription);
        if (advert_subscription) services().adverts->unsubscribe_completed(advert_subscription);
        time_subscription = advert_subscription = 0;
    }

    void button_save() {
        services().prefs->set_int("coins", coins);
        services().prefs->set_string("player", player);
        services().log->debug("saved " + format_number(coins) + " coins");
    }
    void button_event() { services().analytics->log_event("probe_pressed"); }
    void button_level_event(int level) {
        services().analytics->log_event("probe_level_" + std::to_string(level));
    }
    void button_open_url() { services().browser->open(url); }
    void button_watch() {
        if (services().adverts->rewarded_ready()) services().adverts->show_rewarded();
    }
    // A reminder a day from now, in device-local time.
    void button_remind() {
        Clock& c = *services().clock;
        Notification n;
        n.title = "Skyloop";
        n.body = "Your daily bonus is waiting";
        n.deliver_local_ms = c.utc_ms() + int64_t(c.local_offset_minutes()) * 60000 + 86400000;
        services().notifications->schedule(n);
    }
    void button_ask_time() { services().network_time->start(); }
    void button_reload() { scene().load_scene("engine_test"); }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(probe_services, coins),
        SKY_FIELD(probe_services, player),
        SKY_FIELD(probe_services, url),
        SKY_FIELD(probe_services, rewards),
        SKY_FIELD(probe_services, time_reports),
        SKY_FIELD(probe_services, time_ok),
        SKY_FIELD(probe_services, time_ms),
        SKY_FIELD(probe_services, time_subscription),
        SKY_FIELD(probe_services, advert_subscription));
    static constexpr auto methods = reflect(
        SKY_METHOD(probe_services, button_save),
        SKY_METHOD(probe_services, button_event),
        SKY_METHOD(probe_services, button_level_event),
        SKY_METHOD(probe_services, button_open_url),
        SKY_METHOD(probe_services, button_watch),
        SKY_METHOD(probe_services, button_remind),
        SKY_METHOD(probe_services, button_ask_time),
        SKY_METHOD(probe_services, button_reload));
    // clang-format on
};

}  // namespace sky
