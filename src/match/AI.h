#pragma once
// An opponent's pawn controller: rolls when the token reaches it, walks, lands, buys and fights.
#include <vector>

#include "match/board.h"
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
    pawn_walk walk_;

public:
    void start() override;
    // Most steps the opponent waits for its turn, standing: they are told apart in line and
    // leave out the steps below, which would find nothing to do.
    void fixed_update() override {
        if (jj && dd && !waiting()) take_steps();
    }

    // Fixed steps, in their order.
    void wrap_laps();
    void spin();
    void GetNumber();
    void MovePers();

    // The buying rule, run once per landing.
    void AI_buy();

private:
    // Exactly when the steps above would change nothing: no lap to wrap, no spin, no roll due,
    // standing at the destination as last said, and no landing being resolved.
    bool waiting() const {
        const int L = int(dd->obj.size());
        return number < L - 1 && number_moment < L - 1 && _speed_rotate == 0 &&
               !(jj->who_go == id_player && have_step && jj->hodit_mojet) &&
               !(krug_moment < krug && !jj->dice_change) && number_moment >= number &&
               !raschet_go && walk_.standing(object());
    }
    [[gnu::noinline]] void take_steps();

public:
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(AI, cam),
        SKY_FIELD(AI, jj),
        SKY_FIELD(AI, number_moment),
        SKY_FIELD(AI, number),
        SKY_FIELD(AI, krug_moment),
        SKY_FIELD(AI, krug),
        SKY_FIELD(AI, _speed_rotate),
        SKY_FIELD(AI, _speed),
        SKY_FIELD(AI, dd),
        SKY_FIELD(AI, main_pl),
        SKY_FIELD(AI, id_player),
        SKY_FIELD(AI, have_step),
        SKY_FIELD(AI, damage),
        SKY_FIELD(AI, audio_dmg),
        SKY_FIELD(AI, audio_health),
        SKY_FIELD(AI, a),
        SKY_FIELD(AI, b),
        SKY_FIELD(AI, time_t),
        SKY_FIELD(AI, raschet_go));
    // clang-format on
};

}  // namespace sky
