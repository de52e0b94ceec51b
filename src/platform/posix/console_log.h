#pragma once
#include <cstdio>

#include "platform/services/services.h"

namespace sky {

// The game's log on a desktop: one line per message on standard error.
class ConsoleLog final : public Log {
public:
    void write(Level level, std::string_view line) override {
        const char* tag = level == Level::debug     ? "debug"
                          : level == Level::warning ? "warning"
                                                    : "error";
        std::fprintf(stderr, "[%s] %.*s\n", tag, int(line.size()), line.data());
    }
};

}  // namespace sky
