#pragma once
#include <cstdio>

#include "platform/services/services.h"

namespace sky {

// The game's log on a desktop: one line per message on standard error.
class ConsoleLog final : public Log {
public:
    // Lines below `lowest` are dropped: a release page keeps the browser's console clean.
    explicit ConsoleLog(Level lowest = Level::debug) : lowest_(lowest) {}
    void write(Level level, std::string_view line) override {
        if (level < lowest_) return;
        const char* tag = level == Level::debug     ? "debug"
                          : level == Level::warning ? "warning"
                                                    : "error";
        std::fprintf(stderr, "[%s] %.*s\n", tag, int(line.size()), line.data());
    }

private:
    Level lowest_;
};

}  // namespace sky
