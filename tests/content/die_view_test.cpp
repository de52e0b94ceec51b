// The die in the world: it tumbles above its rest while the match rolls, then lies on the rolled
// face at its rest, and goes back there in the next frame whatever moved it.
#include <gtest/gtest.h>

#include <string>

#include "content/die_view.h"
#include "match/main.h"
#include "platform/core/runtime.h"
#include "support/built_scene.h"

namespace sky {
namespace {

struct DieView : ::testing::Test, BuiltScene {
    Object* die = nullptr;
    stats* match = nullptr;  // on an inactive object: only the die reads it

    void SetUp() override {
        load([&](Scene& s) {
            Object& rules = s.create("rules");
            rules.set_active(false);
            match = &rules.add<stats>();
            die = &s.create("die");
            die->local_position = {1, 0.12f, -2};
            die->add<die_view>().match = match;
        });
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) runtime->frame(0.02);
    }
    bool at_rest_on(int face) const {
        return die->local_position == glm::vec3(1, 0.12f, -2) &&
               die->local_rotation == die_view::face_up(face);
    }
};

TEST_F(DieView, ARollTumblesAboveTheRestAndEndsOnTheRolledFace) {
    for (int face : {4, 6, 2}) {
        SCOPED_TRACE("face " + std::to_string(face));
        match->dice_change = true;
        run(0.5f);
        EXPECT_GT(die->local_position.y, 0.12f + 0.5f) << "not in the air while rolling";
        match->dice_change = false;
        match->number = face;
        run(1);
        EXPECT_TRUE(at_rest_on(face));
    }
}

// Resting frames do nothing while the die lies as they left it; knocked aside or turned, or
// given another face without a roll, it is put right in that very frame.
TEST_F(DieView, AtRestItIsPutBackInTheNextFrame) {
    const struct {
        const char* name;
        void (*change)(Object& die, stats& match);
        int face;
    } cases[] = {
        {"moved", [](Object& d, stats&) { d.local_position.x += 3; }, 1},
        {"turned", [](Object& d, stats&) { d.local_rotation = die_view::face_up(5); }, 1},
        {"another face", [](Object&, stats& m) { m.number = 3; }, 3},
    };
    run(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(at_rest_on(match->number >= 1 ? match->number : 1));
        c.change(*die, *match);
        runtime->frame(0.02);
        EXPECT_TRUE(at_rest_on(c.face));
    }
}

}  // namespace
}  // namespace sky
