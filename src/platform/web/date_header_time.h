#pragma once
// Trusted time from the page's own server: `start()` sends a HEAD request for the page, never
// answered from a cache, and the reply's Date header gives the time. Date counts whole seconds,
// so the reply is taken to mean the middle of its second, at half the round trip before it
// arrived. Between replies the time runs on the monotonic clock, so setting the device clock
// changes nothing; until the first reply it is the device's clock.
//
// The request never blocks: `poll()` hands its end to the handlers, a network fault, a refusal
// or a reply without a readable Date as a failure. A `start()` while one is on its way waits for
// that one.
#include <functional>
#include <map>

#include "platform/services/services.h"

namespace sky {

class DateHeaderTime final : public NetworkTime {
public:
    DateHeaderTime(const Clock& clock, Log& log);

    void start() override;
    int subscribe(std::function<void(bool ok, uint64_t ms)> handler) override;
    void unsubscribe(int handle) override;
    int64_t now_utc_ms() const override;
    void poll() override;

private:
    const Clock& clock_;
    Log& log_;
    bool asking_ = false;
    bool synced_ = false;
    int64_t synced_network_ms_ = 0;  // the server's time at the moment of the last reply
    int64_t synced_mono_us_ = 0;     // the monotonic clock at that moment
    int next_handle_ = 1;
    std::map<int, std::function<void(bool, uint64_t)>> handlers_;
};

}  // namespace sky
