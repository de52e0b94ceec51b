#pragma once
// The human's pawn controller: the human's walk, the board tile list, the human's buttons, the
// boosts and the tutorial.
#include <string>
#include <string_view>
#include <vector>

#include "match/board.h"
#include "match/stats.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace sky {

class main final : public Behaviour<main> {
public:
    static constexpr int ice_hit_points = 30;  // taken from every pawn on the struck tile

    bool lossons = false;                        // this match is the tutorial
    std::vector<int> hod = std::vector<int>(1);  // the tutorial's scripted rolls
    int number_hodes = 0;                        // index of the next scripted roll
    int hod_lessons = 0;                         // lesson stage of the tutorial
    int item_count = 0;                          // captures and upgrades by the human
    std::vector<Object*> lessons_text = std::vector<Object*>(1);
    std::vector<Object*> lessons_kursor = std::vector<Object*>(1);
    Object* windows_lessons = nullptr;
    Object* button_lessons = nullptr;
    Object* continue_butt = nullptr;
    std::vector<bool> lessons_stats = std::vector<bool>(11);
    Object* _targetPoint = nullptr;
    std::vector<Object*> obj = std::vector<Object*>(1);  // the board tiles in path order
    float _speed = 0;                                    // walking distance per fixed step
    float _speed_rotate = 0;                             // spin, degrees per fixed step
    float _speed_rotate2 = 0;
    int number_moment = 0;     // tile index the pawn has reached
    int number = 0;            // destination tile index
    int krug_moment = 0;       // laps completed by the walk
    int krug = 0;              // lap of the destination
    Object* weapon = nullptr;  // weapon holder: weapon w shows child 17 - w
    Object* skin = nullptr;    // skin holder: skin s shows child s
    int type = 0;              // the human's player index
    std::vector<Texture> txtures = std::vector<Texture>(1);  // owner textures, 4 = free
    Object* cam = nullptr;                                   // the object carrying `stats`
    Camera* camer = nullptr;                                 // picks tiles for the ice strike

private:
    stats* jj = nullptr;

public:
    Object* butt_buy = nullptr;
    std::vector<Object*> butt_upgrade = std::vector<Object*>(3);  // for levels 0, 1, 2
    Object* start_but = nullptr;
    Object* continue_but = nullptr;

private:
    int a = 0;                // number of earlier occupants to hit
    int b = 0;                // index of the next occupant to hit
    float time_t = 2;         // fight timer, seconds
    bool raschet_go = false;  // a landing resolution is running

public:
    bool vibor_ice = false;       // the human is choosing an ice-strike target
    bool create_tornado = false;  // a tornado is to be spawned
    Object* tornado_prefab = nullptr;

private:
    std::vector<int> boost = std::vector<int>(3);  // cooldown counters: tornado, ice, coins

public:
    std::vector<Object*> damage = std::vector<Object*>(2);  // hit-sound templates
    Object* audio_dmg = nullptr;
    Object* audio_ship = nullptr;
    Object* audio_health = nullptr;
    Object* audio_money = nullptr;
    std::vector<Object*> music = std::vector<Object*>(2);  // the two tracks, inactive

    void start() override;
    void fixed_update() override;

    // Buttons.
    void button_start();
    void button_continue();
    void button_buy();
    void button_update();
    void tornado_but();
    void ice_but();
    void money_but();

    // Fixed steps, in their order.
    void lessons_void();
    void count_boost_cooldowns();
    void ice_sprice();
    void create_tornado_void();
    void wrap_laps();
    void spin();
    void show_buy_buttons();
    void MovePers();

    bool standing_at_destination() const { return krug_moment == krug && number_moment == number; }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(main, lossons),
        SKY_FIELD(main, hod),
        SKY_FIELD(main, number_hodes),
        SKY_FIELD(main, hod_lessons),
        SKY_FIELD(main, item_count),
        SKY_FIELD(main, lessons_text),
        SKY_FIELD(main, lessons_kursor),
        SKY_FIELD(main, windows_lessons),
        SKY_FIELD(main, button_lessons),
        SKY_FIELD(main, continue_butt),
        SKY_FIELD(main, lessons_stats),
        SKY_FIELD(main, _targetPoint),
        SKY_FIELD(main, obj),
        SKY_FIELD(main, _speed),
        SKY_FIELD(main, _speed_rotate),
        SKY_FIELD(main, _speed_rotate2),
        SKY_FIELD(main, number_moment),
        SKY_FIELD(main, number),
        SKY_FIELD(main, krug_moment),
        SKY_FIELD(main, krug),
        SKY_FIELD(main, weapon),
        SKY_FIELD(main, skin),
        SKY_FIELD(main, type),
        SKY_FIELD(main, txtures),
        SKY_FIELD(main, cam),
        SKY_FIELD(main, camer),
        SKY_FIELD(main, jj),
        SKY_FIELD(main, butt_buy),
        SKY_FIELD(main, butt_upgrade),
        SKY_FIELD(main, start_but),
        SKY_FIELD(main, continue_but),
        SKY_FIELD(main, a),
        SKY_FIELD(main, b),
        SKY_FIELD(main, time_t),
        SKY_FIELD(main, raschet_go),
        SKY_FIELD(main, vibor_ice),
        SKY_FIELD(main, create_tornado),
        SKY_FIELD(main, tornado_prefab),
        SKY_FIELD(main, boost),
        SKY_FIELD(main, damage),
        SKY_FIELD(main, audio_dmg),
        SKY_FIELD(main, audio_ship),
        SKY_FIELD(main, audio_health),
        SKY_FIELD(main, audio_money),
        SKY_FIELD(main, music));
    static constexpr auto methods = reflect(
        SKY_METHOD(main, button_start),
        SKY_METHOD(main, button_continue),
        SKY_METHOD(main, button_buy),
        SKY_METHOD(main, button_update),
        SKY_METHOD(main, tornado_but),
        SKY_METHOD(main, ice_but),
        SKY_METHOD(main, money_but));
    // clang-format on

private:
    // The cooldown marker of boost i (0 tornado, 1 ice, 2 coins): child 1 of its widget.
    Object* boost_marker(int i) const;
    // A boost's button: refused while cooling down or out of stock; else spends one.
    bool spend_boost(int i, int& stock, std::string_view key);
    void hide_ice_targets();

    // The board as the last pass hid every ice target on it, and the scene's counts then: while
    // the board and the first two stand, every target is hidden still.
    std::vector<Object*> ice_hidden_board_;
    uint64_t ice_hidden_switches_ = 0;
    uint64_t ice_hidden_hierarchy_ = 0;
    uint64_t ice_hidden_texts_ = 0;  // the texts' changes when the board was seen as above
    bool ice_hidden_ = false;
    std::vector<Object*> ice_targets_;  // the board's ice targets, as the last pass found them
    bool ice_targets_whole_ = false;    // and every tile had one
    pawn_walk walk_;                    // the walk's lookups, kept between steps

    // Off the human's turn his pawn stands, and step after step finds nothing to do: the scene's
    // counts and the pawn's tile as a step found them that began and ended so, with none of them
    // moving meanwhile. While they stand (every target and button seen hidden stays hidden, the
    // board and the pawn's parent stand) and the fields still say so, a step would do nothing.
    struct Quiet {
        uint64_t switches = 0;
        uint64_t hierarchy = 0;
        uint64_t texts = 0;
        int number_moment = 0;
        bool operator==(const Quiet&) const = default;
    };
    Quiet quiet_;
    bool quiet_known_ = false;
    Quiet quiet_now() const;
    [[gnu::noinline]] void take_steps();  // the fixed steps above, in their order
    // The fields' part: no lesson, no cooldown to end, no ice or tornado pending, no lap to wrap,
    // no spin, nobody landed, standing at the destination and no landing being resolved.
    bool idle() const;
};

}  // namespace sky
