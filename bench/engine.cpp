// One frame of a scene of 1,000 objects with a component each, with its fixed step.
#include <benchmark/benchmark.h>

#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {
namespace {

class spinner final : public Behaviour<spinner> {
public:
    float speed = 1;
    int frames = 0;
    void fixed_update() override { object().rotate({0, speed, 0}); }
    void update() override { ++frames; }
    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(spinner, speed),
        SKY_FIELD(spinner, frames));
    // clang-format on
};

void frame_of_1000_objects(benchmark::State& state) {
    HeadlessServices services;
    SceneRegistry registry;
    registry.add(0, "bench", [](Scene& s, std::string&) {
        for (int i = 0; i < 100; ++i) {
            Object& group = s.create("group");
            for (int k = 0; k < 9; ++k) s.create("item", &group).add<spinner>();
            group.add<spinner>();
        }
        return true;
    });
    Runtime runtime(services.view(), registry);
    runtime.load(0);
    for (auto _ : state) runtime.frame_us(20000);  // one frame, one fixed step
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(frame_of_1000_objects);

}  // namespace
}  // namespace sky
