#pragma once
// SKY_ASSERT(cond, "message"): a promise only a programmer can break, such as a scene object
// lacking the component or child its scene's contract gives it. When asserts are on (the debug
// and sanitizer builds define SKYLOOP_ASSERTS), a broken promise prints the message, the file and
// the line and aborts; otherwise the condition is not evaluated. Data that can be damaged (a
// profile value, a level file) is never asserted: it is tolerated and logged.
#include <cstdio>
#include <cstdlib>

namespace sky::detail {

[[noreturn]] inline void assert_failed(const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace sky::detail

#ifdef SKYLOOP_ASSERTS
#define SKY_ASSERT(cond, message) \
    ((cond) ? void(0) : ::sky::detail::assert_failed(message, __FILE__, __LINE__))
#else
#define SKY_ASSERT(cond, message) void(sizeof(!(cond)))
#endif
