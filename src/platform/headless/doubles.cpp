// The headless doubles of every service, and the fallbacks a Runtime fills missing services with.
#include "platform/headless/doubles.h"

#include <cstdio>

namespace sky {

bool MemoryProfileStore::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int32_t MemoryProfileStore::get_int(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // get_if gives null for a value of the other kind, where std::get would throw, so a string
    // read as an int yields 0.
    auto i = std::get_if<int32_t>(&it->second);
    return i ? *i : 0;
}

std::string MemoryProfileStore::get_string(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    auto s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string{};
}

void MemoryProfileStore::set_int(std::string_view key, int32_t value) {
    // Counts calls, not changes: storing an equal value counts too.
    ++writes;
    note_change();
    // Replaces the whole variant, so a key may change kind.
    values_.insert_or_assign(std::string(key), value);
}

void MemoryProfileStore::set_string(std::string_view key, std::string_view value) {
    ++writes;
    note_change();
    values_.insert_or_assign(std::string(key), std::string(value));
}

// The pointer leads into the map, so it dangles once clear() drops the entry.
const MemoryProfileStore::Stored* MemoryProfileStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// Keys come out sorted, as the map keeps them.
std::vector<std::string> MemoryProfileStore::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

void RecordingAnalytics::check_and_fix_dependencies(std::function<void(bool)> done) {
    pending_.push_back(std::move(done));
}

void RecordingAnalytics::run_pending() {
    // Taken out before any call, so a callback that asks for another check queues it for the next
    // poll and does not disturb this loop.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& done : pending) done(dependencies_ok);
}

int ScriptedAdverts::subscribe_completed(std::function<void()> handler) {
    // Handles count up from 1 and are not reused after an unsubscribe.
    handlers_[next_] = std::move(handler);
    return next_++;
}

void ScriptedAdverts::unsubscribe_completed(int handle) { handlers_.erase(handle); }

void ScriptedAdverts::complete() {
    // Cleared before the handlers run, so one that shows the next advert leaves showing true.
    showing = false;
    // Iterates over a copy, so handlers may subscribe or unsubscribe while it runs; such changes
    // take effect from the next completion.
    auto handlers = handlers_;
    for (auto& [id, h] : handlers) h();
}

int ScriptedNetworkTime::subscribe(std::function<void(bool, uint64_t)> handler) {
    handlers_[next_] = std::move(handler);
    return next_++;
}

void ScriptedNetworkTime::report_now(bool ok) {
    auto handlers = handlers_;
    // A failed report carries time 0, so handlers must look at the flag first.
    for (auto& [id, h] : handlers) h(ok, ok ? uint64_t(now_utc_ms()) : 0);
}

void ScriptedNetworkTime::poll() {
    if (!request_pending_) return;
    // Reset before reporting, so a handler that calls start() gets its answer at the next poll.
    // Several starts before one poll share a single report.
    request_pending_ = false;
    report_now(succeed);
}

HeadlessServices& FallbackServices::doubles() {
    if (!doubles_) doubles_ = std::make_unique<HeadlessServices>();
    return *doubles_;
}

Services FallbackServices::fill(Services s) {
    if (!s.prefs) s.prefs = &doubles().prefs;
    if (!s.analytics) s.analytics = &doubles().analytics;
    if (!s.adverts) s.adverts = &doubles().adverts;
    if (!s.notifications) s.notifications = &doubles().notifications;
    if (!s.browser) s.browser = &doubles().browser;
    if (!s.clock) s.clock = &doubles().clock;
    if (!s.log) s.log = &doubles().log;
    if (!s.network_time) {
        // Must come after the clock is filled in, since it dereferences s.clock. The network time
        // inside doubles() would follow that set's own clock, not one the caller gave.
        network_time_ = std::make_unique<ScriptedNetworkTime>(*s.clock);
        s.network_time = network_time_.get();
    }
    return s;
}

void MemoryLog::write(Level level, std::string_view line) {
    lines.push_back({level, std::string(line)});
    if (echo) {
        const char* tag = level == Level::debug     ? "debug"
                          : level == Level::warning ? "warning"
                                                    : "error";
        // The precision bounds the print, since a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%s] %.*s\n", tag, int(line.size()), line.data());
    }
}

}  // namespace sky
