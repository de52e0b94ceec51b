#pragma once
// Says what the match waits for while a boost holds the turn, so the wait never looks like a
// freeze: while the ice strike waits for its tile, a prompt and its key hint show, the
// highlighted tiles pulse and a cursor the keys move marks one of them; while the tornado runs,
// its hint shows; during either, the roll and continue buttons wear a waiting look. The rules
// stay the match's own: the buttons keep refusing as they did, and Enter strikes by a tap on the
// marked tile's centre, which the ice strike's ray then takes as any other tap.
#include <cstdint>
#include <optional>
#include <vector>

#include "match/main.h"
#include "match/stats.h"
#include "platform/core/scene.h"
#include "platform/ui/widgets.h"

namespace sky {

class boost_wait final : public Behaviour<boost_wait> {
public:
    main* human = nullptr;               // the human's controller: the tiles and the ice strike
    stats* match = nullptr;              // the match controller: the running tornado
    Object* ice_prompt = nullptr;        // "Tap a highlighted tile" and the key hint
    Object* tornado_hint = nullptr;      // "Tornado!"
    std::vector<Object*> waiting_looks;  // one over each of the roll and continue buttons
    Object* aim = nullptr;               // the keyboard's cursor, a world marker over a tile
    float pulse_per_second = 1.5f;       // highlight pulses
    float pulse_depth = 0.12f;           // of the highlight's scale
    float highlight_scale = 1.05f;       // the highlight's own scale at rest

    void update() override {
        if (!human || !match) return;
        const bool ice = human->vibor_ice;
        const bool waiting = ice || match->tornado_have;
        if (!waiting && shown_idle_ == idle_key()) return;
        show(ice, waiting);
    }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(boost_wait, human),
        SKY_FIELD(boost_wait, match),
        SKY_FIELD(boost_wait, ice_prompt),
        SKY_FIELD(boost_wait, tornado_hint),
        SKY_FIELD(boost_wait, aim),
        SKY_FIELD(boost_wait, pulse_per_second),
        SKY_FIELD(boost_wait, pulse_depth),
        SKY_FIELD(boost_wait, highlight_scale));
    // clang-format on

private:
    // With no boost waiting every look is switched off, and stays so while nobody switched an
    // object on, moved or removed one, or wrote through reflection: most frames have nothing to
    // do. Unset while a boost waits.
    struct Idle {
        uint64_t switches_on = 0, hierarchy = 0, writes = 0;
        bool operator==(const Idle&) const = default;
    };
    std::optional<Idle> shown_idle_;
    Idle idle_key() const {
        const Scene& s = scene();
        return {s.switches_on(), s.hierarchy_changes(), s.text_changes()};
    }
    void show(bool ice, bool waiting);
    std::vector<int> highlighted() const;  // tiles whose highlight shows, in path order
    void pulse_highlights(const std::vector<int>& tiles);
    void move_aim(const std::vector<int>& tiles);
    void strike_with_keys();

    float clock_ = 0;  // seconds of the current ice wait, for the pulse
    int aimed_ = -1;   // tile index under the cursor, -1 for none
};

}  // namespace sky
