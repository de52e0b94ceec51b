#pragma once
// The outside services the game reaches, each behind an interface. Real backends live beside
// the platform code; headless/ holds a double of each for tests and tools.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/saturating.h"

namespace sky {

// Whether the profile's changes reach durable storage.
enum class ProfileSaving {
    working,  // every change so far is saved, or nothing has failed yet
    failing,  // the last save failed: the changes are kept in memory and the save is retried
    off,      // the stored profile could not be read, so this run writes nothing over it
};

// Told of each change to a profile right after it is made.
class ProfileWatcher {
public:
    virtual void profile_changed() = 0;

protected:
    ~ProfileWatcher() = default;
};

// The persistent key-value profile. A missing int reads 0, a missing string "". Reads are
// served from memory; `flush` makes every change so far durable (called at the end of frames).
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual bool has(std::string_view key) const = 0;
    virtual int32_t get_int(std::string_view key) const = 0;
    virtual std::string get_string(std::string_view key) const = 0;
    virtual void set_int(std::string_view key, int32_t value) = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    virtual std::vector<std::string> keys() const = 0;  // sorted
    virtual void clear() = 0;  // tools and tests only: the game never deletes a key
    virtual bool flush() = 0;  // true when everything written so far is durable
    // Stores that keep nothing on a device never fail to save.
    virtual ProfileSaving saving() const { return ProfileSaving::working; }
    // Goes up with every change: a reader may keep what it read while this stays the same.
    // Not virtual: readers ask every frame.
    uint64_t revision() const { return revision_; }
    // A watcher stays until removed; each is told once per change.
    void add_watcher(ProfileWatcher& w) { watchers_.push_back(&w); }
    void remove_watcher(ProfileWatcher& w) { std::erase(watchers_, &w); }

protected:
    void note_change() {
        ++revision_;
        for (ProfileWatcher* w : watchers_) w->profile_changed();
    }

private:
    uint64_t revision_ = 0;
    std::vector<ProfileWatcher*> watchers_;
};

// Read-modify-write of a profile counter: adds `delta` to the stored integer, stopping at the
// 32-bit limits. Every counter the game changes in place goes through here.
inline void add_saturated(ProfileStore& prefs, std::string_view key, int32_t delta) {
    prefs.set_int(key, add_saturated(prefs.get_int(key), delta));
}

// Analytics: event names only.
class Analytics {
public:
    virtual ~Analytics() = default;
    // Starts an asynchronous check; `done(ok)` is called once, later, from the frame loop.
    virtual void check_and_fix_dependencies(std::function<void(bool ok)> done) = 0;
    virtual void set_collection_enabled(bool enabled) = 0;
    virtual void log_event(std::string_view name) = 0;  // never waits
    virtual void poll() {}
};

// Rewarded adverts.
class Adverts {
public:
    virtual ~Adverts() = default;
    virtual bool is_initialized() const = 0;
    virtual void initialize() = 0;
    virtual bool rewarded_ready() const = 0;
    virtual void show_rewarded() = 0;
    // The handler runs once for every advert watched to its end.
    virtual int subscribe_completed(std::function<void()> handler) = 0;
    virtual void unsubscribe_completed(int handle) = 0;
    virtual void poll() {}
};

struct NotificationChannel {
    std::string id, name, description;
};
struct Notification {
    std::string title, body, large_icon, channel;
    int64_t deliver_local_ms = 0;  // device-local time, milliseconds since 1970-01-01 00:00
};

// Local reminders, shown by the device at their time even when the game is not running.
class Notifications {
public:
    virtual ~Notifications() = default;
    virtual bool available() const = 0;  // false: the device offers no notifications
    virtual void initialize(const std::vector<NotificationChannel>& channels) = 0;
    virtual bool schedule(const Notification& n) = 0;
    virtual void poll() {}
};

// Trusted time from the network, independent of the device clock.
class NetworkTime {
public:
    virtual ~NetworkTime() = default;
    virtual void start() = 0;  // begins (or continues) asking for the time
    // The handler runs whenever a request ends: (success, network time in ms since 1970 UTC).
    virtual int subscribe(std::function<void(bool ok, uint64_t ms)> handler) = 0;
    virtual void unsubscribe(int handle) = 0;
    virtual int64_t now_utc_ms() const = 0;  // trusted now
    virtual void poll() {}
};

class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(std::string_view url) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t utc_ms() const = 0;            // the device's own idea of now
    virtual int local_offset_minutes() const = 0;  // local time = UTC + offset
    virtual int64_t monotonic_us() const = 0;      // never goes back
};

class Log {
public:
    virtual ~Log() = default;
    enum class Level { debug, warning, error };
    virtual void write(Level level, std::string_view line) = 0;
    void debug(std::string_view line) { write(Level::debug, line); }
    void warning(std::string_view line) { write(Level::warning, line); }
    void error(std::string_view line) { write(Level::error, line); }
};

// One durable slot for a match in progress: the file beside the profile, or its IndexedDB
// folder in the page. A write is whole or not at all; a failed write leaves the last save.
class SaveSlot {
public:
    virtual ~SaveSlot() = default;
    virtual bool write(std::string_view bytes) = 0;  // true once the bytes are durable
    virtual bool read(std::string& out) const = 0;   // false: no save (or none readable)
    virtual void remove() = 0;
};

// Non-owning view of one set of services. Whoever builds a Runtime owns the services it gives;
// one left null is filled by the Runtime from a headless double of its own, so the view a Runtime
// hands out has every service present.
struct Services {
    ProfileStore* prefs = nullptr;
    Analytics* analytics = nullptr;
    Adverts* adverts = nullptr;
    Notifications* notifications = nullptr;
    NetworkTime* network_time = nullptr;
    Browser* browser = nullptr;
    Clock* clock = nullptr;
    Log* log = nullptr;
    SaveSlot* save = nullptr;
};

}  // namespace sky
