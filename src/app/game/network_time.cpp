// The window's network time adapters: the first request after the first frame, and the local
// clock taken as trusted.
#include "app/game/network_time.h"

namespace sky {

void StartAfterFirstFrame::start() {
    if (shown_)
        inner_.start();
    else
        wanted_ = true;
}

int StartAfterFirstFrame::subscribe(std::function<void(bool, uint64_t)> h) {
    return inner_.subscribe(std::move(h));
}

void StartAfterFirstFrame::unsubscribe(int handle) { inner_.unsubscribe(handle); }

int64_t StartAfterFirstFrame::now_utc_ms() const { return inner_.now_utc_ms(); }

void StartAfterFirstFrame::poll() {
    if (shown_) inner_.poll();
}

void StartAfterFirstFrame::first_frame_shown() {
    shown_ = true;
    if (wanted_) inner_.start();
}

void LocalTime::start() { pending_ = true; }

int LocalTime::subscribe(std::function<void(bool, uint64_t)> h) {
    handlers_[next_] = std::move(h);
    return next_++;
}

void LocalTime::unsubscribe(int handle) { handlers_.erase(handle); }

int64_t LocalTime::now_utc_ms() const { return clock_.utc_ms(); }

void LocalTime::poll() {
    if (!pending_) return;
    pending_ = false;
    auto handlers = handlers_;  // a handler may unsubscribe
    for (auto& [id, h] : handlers) h(true, uint64_t(now_utc_ms()));
}

}  // namespace sky
