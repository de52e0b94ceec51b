#pragma once
// The tornado boost: one lap of the board from the human's tile, taking 50 hit points from every
// opponent standing on each tile it reaches, ending on the human's tile.
#include "platform/core/object.h"

namespace sky {

class main;
class stats;

class tornado final : public Behaviour<tornado> {
public:
    int number_moment = 0;  // the tile it last reached
    int number = 0;         // where its run ends: the human's tile
    float _speed = 0;       // distance per fixed step
    Object* player = nullptr;
    int krug_moment = 0;  // laps of the walking index
    int krug = 1;         // lap of the end tile: one lap ahead

private:
    main* jj = nullptr;  // the human's controller, for the board

public:
    Object* camer = nullptr;

private:
    stats* dd = nullptr;

public:
    static constexpr int hit_points = 50;

    void start() override;
    void fixed_update() override;

    void pl_set(Object* pl);
    void tornado_move();

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(tornado, number_moment),
        SKY_FIELD(tornado, number),
        SKY_FIELD(tornado, _speed),
        SKY_FIELD(tornado, player),
        SKY_FIELD(tornado, krug_moment),
        SKY_FIELD(tornado, krug),
        SKY_FIELD(tornado, jj),
        SKY_FIELD(tornado, camer),
        SKY_FIELD(tornado, dd));
    // clang-format on

private:
    void hit(int t);
};

}  // namespace sky
