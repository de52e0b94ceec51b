#pragma once
// Handles of the service subscriptions one component holds. Copying a component (a template
// copy) must not copy them: a handle belongs to the instance that subscribed, and a copy that
// unsubscribed it would cut the original off.
#include <functional>
#include <vector>

namespace sky {

class SubscriptionHandles {
public:
    SubscriptionHandles() = default;
    SubscriptionHandles(const SubscriptionHandles&) {}
    SubscriptionHandles& operator=(const SubscriptionHandles&) = delete;

    void add(int handle) { handles_.push_back(handle); }
    bool empty() const { return handles_.empty(); }
    // Hands every handle to `unsubscribe` once and forgets them.
    void release(const std::function<void(int)>& unsubscribe) {
        auto handles = std::move(handles_);
        handles_.clear();
        for (int h : handles) unsubscribe(h);
    }

private:
    std::vector<int> handles_;
};

}  // namespace sky
