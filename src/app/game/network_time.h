#pragma once
// Two kinds of network time the window puts in front of the game: one that holds back the
// first request until the menu is on screen, and the computer's own clock for --local-time.
#include <functional>
#include <map>

#include "platform/services/services.h"

namespace sky {

// Network time whose first start() waits until the menu is on screen: asking resolves the
// servers' names, which may block for as long as the network takes.
class StartAfterFirstFrame final : public NetworkTime {
public:
    explicit StartAfterFirstFrame(NetworkTime& inner) : inner_(inner) {}
    void start() override;
    int subscribe(std::function<void(bool, uint64_t)> h) override;
    void unsubscribe(int handle) override;
    int64_t now_utc_ms() const override;
    void poll() override;
    void first_frame_shown();

private:
    NetworkTime& inner_;
    bool shown_ = false, wanted_ = false;
};

// The computer's own clock taken as trusted time: every request succeeds at its next poll.
class LocalTime final : public NetworkTime {
public:
    explicit LocalTime(const Clock& clock) : clock_(clock) {}
    void start() override;
    int subscribe(std::function<void(bool, uint64_t)> h) override;
    void unsubscribe(int handle) override;
    int64_t now_utc_ms() const override;
    void poll() override;

private:
    const Clock& clock_;
    bool pending_ = false;
    int next_ = 1;
    std::map<int, std::function<void(bool, uint64_t)>> handlers_;
};

}  // namespace sky
