#pragma once
// Headless doubles of every service: in memory, scripted and recording, for tests and tools.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/services/services.h"

namespace sky {

class MemoryProfileStore : public ProfileStore {
public:
    using Stored = std::variant<int32_t, std::string>;
    bool has(std::string_view key) const override;
    int32_t get_int(std::string_view key) const override;
    std::string get_string(std::string_view key) const override;
    void set_int(std::string_view key, int32_t value) override;
    void set_string(std::string_view key, std::string_view value) override;
    std::vector<std::string> keys() const override;
    void clear() override {
        values_.clear();
        note_change();
    }
    bool flush() override { return true; }

    // The stored value with its kind, or nullptr for a missing key (tools that must tell an
    // int 0 from a string "").
    const Stored* find(std::string_view key) const;

    int writes = 0;  // how many set_int / set_string calls were made

protected:
    std::map<std::string, Stored, std::less<>> values_;
};

class RecordingAnalytics final : public Analytics {
public:
    void check_and_fix_dependencies(std::function<void(bool)> done) override;
    void set_collection_enabled(bool enabled) override { collection_enabled = enabled; }
    void log_event(std::string_view name) override { events.emplace_back(name); }
    void poll() override {
        if (!pending_.empty()) run_pending();  // most frames have nothing to move
    }

    std::vector<std::string> events;  // every name logged, enabled or not
    bool collection_enabled = false;
    bool dependencies_ok = true;  // the outcome the next check reports

private:
    [[gnu::noinline]] void run_pending();  // poll's work, apart so an idle poll stays short
    std::vector<std::function<void(bool)>> pending_;
};

class ScriptedAdverts final : public Adverts {
public:
    bool is_initialized() const override { return initialized_; }
    void initialize() override {
        initialized_ = true;
        ++initialize_calls;
    }
    bool rewarded_ready() const override { return ready; }
    void show_rewarded() override {
        ++shows;
        showing = true;
    }
    int subscribe_completed(std::function<void()> handler) override;
    void unsubscribe_completed(int handle) override;

    // Test side: the advert being shown ends, watched to the end or closed early.
    void complete();
    void close_early() { showing = false; }
    size_t subscribers() const { return handlers_.size(); }

    bool ready = false;
    bool showing = false;
    int shows = 0;
    int initialize_calls = 0;

private:
    bool initialized_ = false;
    int next_ = 1;
    std::map<int, std::function<void()>> handlers_;
};

class RecordingNotifications final : public Notifications {
public:
    bool available() const override { return supported; }
    void initialize(const std::vector<NotificationChannel>& c) override { channels = c; }
    bool schedule(const Notification& n) override {
        if (!supported) return false;
        scheduled.push_back(n);
        return true;
    }
    bool supported = true;
    std::vector<NotificationChannel> channels;
    std::vector<Notification> scheduled;
};

// A device clock set by hand.
class ManualClock final : public Clock {
public:
    int64_t utc_ms() const override { return utc_ms_; }
    int local_offset_minutes() const override { return offset_minutes; }
    int64_t monotonic_us() const override { return monotonic_us_; }
    void set_utc_ms(int64_t ms) { utc_ms_ = ms; }
    void advance_ms(int64_t ms) {
        utc_ms_ += ms;
        monotonic_us_ += ms * 1000;
    }
    int offset_minutes = 0;

private:
    int64_t utc_ms_ = 1766397600000;  // 2025-12-22T10:00:00Z
    int64_t monotonic_us_ = 0;
};

// Network time that follows a device clock unless set apart; requests end at the next poll
// with the scripted outcome.
class ScriptedNetworkTime final : public NetworkTime {
public:
    explicit ScriptedNetworkTime(const Clock& clock) : clock_(&clock) {}
    void start() override { ++starts, request_pending_ = true; }
    int subscribe(std::function<void(bool, uint64_t)> handler) override;
    void unsubscribe(int handle) override { handlers_.erase(handle); }
    int64_t now_utc_ms() const override { return clock_->utc_ms() + offset_ms_; }
    void poll() override;

    // Test side.
    void report_now(bool ok);  // ends a request at once with this outcome
    void set_trusted_utc_ms(int64_t ms) { offset_ms_ = ms - clock_->utc_ms(); }
    bool succeed = true;  // outcome of the requests start() begins
    int starts = 0;
    size_t subscribers() const { return handlers_.size(); }

private:
    const Clock* clock_;
    int64_t offset_ms_ = 0;
    bool request_pending_ = false;
    int next_ = 1;
    std::map<int, std::function<void(bool, uint64_t)>> handlers_;
};

class RecordingBrowser final : public Browser {
public:
    void open(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
};

class MemoryLog final : public Log {
public:
    void write(Level level, std::string_view line) override;
    struct Line {
        Level level;
        std::string text;
    };
    std::vector<Line> lines;
    bool echo = false;  // also print to stderr
};

// A save slot in memory.
class MemorySaveSlot final : public SaveSlot {
public:
    bool write(std::string_view bytes) override {
        ++writes;
        if (fail) return false;
        bytes_ = std::string(bytes);
        return true;
    }
    bool read(std::string& out) const override {
        if (!bytes_) return false;
        out = *bytes_;
        return true;
    }
    void remove() override { bytes_.reset(); }
    bool has() const { return bytes_.has_value(); }

    int writes = 0;
    bool fail = false;  // writes fail and keep the last save

private:
    std::optional<std::string> bytes_;
};

// One of each, wired together.
struct HeadlessServices {
    MemoryProfileStore prefs;
    RecordingAnalytics analytics;
    ScriptedAdverts adverts;
    RecordingNotifications notifications;
    ManualClock clock;
    ScriptedNetworkTime network_time{clock};
    RecordingBrowser browser;
    MemoryLog log;
    MemorySaveSlot save;

    Services view() {
        return {&prefs,   &analytics, &adverts, &notifications, &network_time,
                &browser, &clock,     &log,     &save};
    }
};

// Doubles for the services a caller did not give, made on first need and owned here: what a
// Runtime stands in with. The network time double follows the clock in use, given or not.
class FallbackServices {
public:
    // `given` with every null service replaced by a double.
    Services fill(Services given);

private:
    HeadlessServices& doubles();
    std::unique_ptr<HeadlessServices> doubles_;
    std::unique_ptr<ScriptedNetworkTime> network_time_;
};

}  // namespace sky
