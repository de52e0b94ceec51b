#pragma once
// What a running scenario works on: the runtime with the headless services, and why a line
// cannot go on.
#include <string>

#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"

namespace sky::scenario {

struct Session {
    explicit Session(const SceneRegistry& scenes) : runtime(services.view(), scenes) {}
    HeadlessServices services;
    Runtime runtime;
    bool trusted_time_apart = false;  // `nettime set` pinned trusted time; `clock set` leaves it
};

// The script is wrong at this line (exit 2). `absent` marks a well-formed path that names
// nothing now, which `present` / `missing` read as missing.
struct ScriptError {
    std::string why;
    bool absent = false;
};

// An expectation did not hold (exit 1); `what` ends the FAIL line.
struct Failure {
    std::string what;
};

}  // namespace sky::scenario
