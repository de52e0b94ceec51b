/*
 * Runs a scene holding just a FarebaseInit for one frame, then switches to an empty scene,
 * expecting collection off before the switch and on a frame after it.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "services/FarebaseInit.h"

namespace sky {
namespace {

TEST(FarebaseInit, CollectionIsEnabledAfterTheCheckWhateverItsOutcome) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Fresh services each pass, so collection enabled by the first cannot satisfy the second.
        HeadlessServices hs;
        hs.analytics.dependencies_ok = ok;
        SceneRegistry registry;
        registry.add(0, "menu", [](Scene& s, std::string&) {
            s.create("analytics").add<FarebaseInit>();
            return true;
        });
        registry.add(SceneRegistry::no_index, "empty", [](Scene&, std::string&) { return true; });
        Runtime rt(hs.view(), registry);
        rt.load(0);
        rt.frame(1.0 / 60);  // start-up asks for the check
        hs.analytics.log_event("early");
        EXPECT_FALSE(hs.analytics.collection_enabled);
        // The check may end after its scene did.
        rt.load("empty");
        rt.frame(1.0 / 60);
        EXPECT_TRUE(hs.analytics.collection_enabled);
        // Exact equality: the event logged while collection was off is kept, and start-up adds
        // none.
        EXPECT_EQ(hs.analytics.events, std::vector<std::string>{"early"});
    }
}

}  // namespace
}  // namespace sky
