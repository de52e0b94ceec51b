#pragma once
// The engine core's tests share one probe component, which writes every engine call it gets
// into a journal, and one fixture: a runtime on headless services whose menu scene (index 0)
// is built by the test's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky {

using Journal = std::vector<std::string>;

class probe final : public Behaviour<probe> {
public:
    Journal* journal = nullptr;
    std::string label;
    int fixed = 0;
    int frames = 0;
    Object* other = nullptr;
    std::vector<Object*> others;
    probe* peer = nullptr;
    std::vector<probe*> peers;

    void say(const std::string& what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void awake() override { say("awake"); }
    void on_enable() override { say("enable"); }
    void start() override { say("start"); }
    void fixed_update() override {
        ++fixed;
        say("fixed");
    }
    void update() override {
        ++frames;
        say("update");
    }
    void on_disable() override { say("disable"); }
    void on_destroy() override { say("destroy"); }
    void poke() { say("poke"); }
    void poke_n(int n) { say("poke" + std::to_string(n)); }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(probe, label),
        SKY_FIELD(probe, fixed),
        SKY_FIELD(probe, frames),
        SKY_FIELD(probe, other),
        SKY_FIELD(probe, others),
        SKY_FIELD(probe, peer),
        SKY_FIELD(probe, peers));
    static constexpr auto methods = reflect(
        SKY_METHOD(probe, poke),
        SKY_METHOD(probe, poke_n));
    // clang-format on
};

struct EngineTest : ::testing::Test {
    Journal journal;  // before the runtime: its scene writes here when unloaded
    std::function<void(Scene&)> content;
    HeadlessServices services;
    SceneRegistry registry;
    std::unique_ptr<Runtime> runtime;

    void SetUp() override {
        registry.add(0, "menu", [this](Scene& s, std::string&) {
            if (content) content(s);
            return true;
        });
        runtime = std::make_unique<Runtime>(services.view(), registry);
    }
    Scene& load(std::function<void(Scene&)> build) {
        content = std::move(build);
        EXPECT_TRUE(runtime->load(0));
        return *runtime->scene();
    }
    Scene& scene() { return *runtime->scene(); }
    // Attached with its journal set, so that the calls attaching makes are written down too.
    probe& add_probe(Object& o, std::string label) {
        auto p = std::make_unique<probe>();
        p->journal = &journal;
        p->label = std::move(label);
        return static_cast<probe&>(o.attach(std::move(p)));
    }
    // The journal's lines since the last call.
    Journal take() { return std::exchange(journal, {}); }
    long count(const std::string& line) const {
        return std::count(journal.begin(), journal.end(), line);
    }
};

}  // namespace sky
