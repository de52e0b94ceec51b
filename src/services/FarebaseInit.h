#pragma once
#include "platform/core/component.h"
#include "platform/services/services.h"

namespace sky {

// Starts analytics: asks the service to check its dependencies, then enables collection whatever
// the check found. Events logged meanwhile are the service's to keep; logging never waits.
class FarebaseInit final : public Behaviour<FarebaseInit> {
public:
    void start() override {
        // The handler holds the service, not this component: the check may end after the scene.
        Analytics* analytics = services().analytics;
        analytics->check_and_fix_dependencies(
            [analytics](bool) { analytics->set_collection_enabled(true); });
    }
};

}  // namespace sky
