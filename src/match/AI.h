#pragma once
// An opponent's pawn controller: rolls when the token reaches it, walks, lands, buys and fights.
#include <vector>

#include "match/main.h"
#include "match/stats.h"
#include "platform/core/object.h"

namespace sky {

class AI final : public Behaviour<AI> {
public:
    Object* cam = nullptr;  // the object carrying `stats`

private:
    stats* jj = nullptr;

public:
    int number_moment = 0;  // tile index the pawn has reached
    int number = 0;         // destination tile index
    int krug_moment = 0;    // laps completed by the walk
    int krug = 0;           // lap of the destination
    float _speed_rotate = 0;
    float _speed = 0;

private:
    main* dd = nullptr;  // the human's pawn controller

public:
    Object* main_pl = nullptr;                              // the human's pawn
    int id_player = 0;                                      // this opponent's player index
    bool have_step = true;                                  // this opponent may roll
    std::vector<Object*> damage = std::vector<Object*>(2);  // hit-sound templates
    Object* audio_dmg = nullptr;
    Object* audio_health = nullptr;

private:
    int a = 0;
    int b = 0;
    float time_t = 2;
    bool raschet_go = false;

public:
    void start() override;
    void fixed_update() override;

    // Fixed steps, in their order.
    void wrap_laps();
    void spin();
    void GetNumber();
    void MovePers();

    // The buying rule, run once per landing.
    void AI_buy();

    static constexpr auto fields =
        reflect(&AI::cam, "cam", &AI::jj, "jj", &AI::number_moment, "number_moment", &AI::number,
                "number", &AI::krug_moment, "krug_moment", &AI::krug, "krug", &AI::_speed_rotate,
                "_speed_rotate", &AI::_speed, "_speed", &AI::dd, "dd", &AI::main_pl, "main_pl",
                &AI::id_player, "id_player", &AI::have_step, "have_step", &AI::damage, "damage",
                &AI::audio_dmg, "audio_dmg", &AI::audio_health, "audio_health", &AI::a, "a", &AI::b,
                "b", &AI::time_t, "time_t", &AI::raschet_go, "raschet_go");
};

}  // namespace sky
