/*
 * Gets the time from the page's server with one request at a time and carries it forward on the
 * monotonic clock. start() launches the fetch, whose callbacks only fill Module.skyTime; poll()
 * must be called to pick up the result, store it and tell the handlers.
 */
#include "platform/web/date_header_time.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <string>

namespace sky {
namespace {

// Module.skyTime: {done, ok, ms (server time at `at`), at (performance.now())}.
EM_JS(void, sky_js_time_ask, (), {
    var t = Module.skyTime = {done : false, ok : false, ms : 0, at : 0};
    var sent = performance.now();
    var fail = function(why) {
        console.warn("time: " + why);
        t.done = true;
    };
    if (typeof fetch != "function" || location.protocol != "http:" && location.protocol != "https:")
        return fail("the page has no server to ask");
    fetch(location.href, {method : "HEAD", cache : "no-store"})
        .then(
            function(r) {
                var date = Date.parse(r.headers.get("Date") || "");
                if (isNaN(date)) return fail("the reply has no readable Date");
                t.at = performance.now();
                // With a request sent at 1000 ms and answered at 1200, this is Date plus 500 for
                // the middle of its second plus 100 for half the round trip.
                t.ms = date + 500 + (t.at - sent) / 2;
                t.ok = true;
                t.done = true;
            },
            function(e) { fail(String(e)); });
});

// 0 while asking, 1 on success, 2 on failure.
EM_JS(int, sky_js_time_state, (), {
    var t = Module.skyTime;
    return !t || !t.done ? 0 : t.ok ? 1 : 2;
});

// The server's time now, by the reply and the time since it arrived.
EM_JS(double, sky_js_time_now, (), {
    var t = Module.skyTime;
    return t.ms + (performance.now() - t.at);
});

}  // namespace

DateHeaderTime::DateHeaderTime(const Clock& clock, Log& log) : clock_(clock), log_(log) {}

void DateHeaderTime::start() {
    if (asking_) return;
    asking_ = true;
    sky_js_time_ask();
}

int DateHeaderTime::subscribe(std::function<void(bool ok, uint64_t ms)> handler) {
    handlers_[next_handle_] = std::move(handler);
    return next_handle_++;
}

void DateHeaderTime::unsubscribe(int handle) { handlers_.erase(handle); }

int64_t DateHeaderTime::now_utc_ms() const {
    if (!synced_) return clock_.utc_ms();
    return synced_network_ms_ + (clock_.monotonic_us() - synced_mono_us_) / 1000;
}

void DateHeaderTime::poll() {
    if (!asking_) return;
    int state = sky_js_time_state();
    if (state == 0) return;
    // Cleared before the handlers run, so one of them may call start() again at once.
    asking_ = false;
    bool ok = state == 1;
    if (ok) {
        synced_ = true;
        // Includes the wait between the reply and this poll, so it pairs with the monotonic
        // reading taken next. A failed request leaves the earlier pair in use.
        synced_network_ms_ = int64_t(std::llround(sky_js_time_now()));
        synced_mono_us_ = clock_.monotonic_us();
    } else {
        log_.warning("network time: the page's server gave no time");
    }
    // A handler may unsubscribe itself, or another.
    auto handlers = handlers_;
    // Walks the copy but checks the live map: a handler removed during the round is skipped, and
    // one added waits for the next result.
    for (auto& [handle, handler] : handlers)
        if (handlers_.count(handle)) handler(ok, ok ? uint64_t(synced_network_ms_) : 0);
}

}  // namespace sky
