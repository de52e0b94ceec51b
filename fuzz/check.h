#pragma once
// What every fuzz target stops on: a broken promise of the code under test, which libFuzzer
// then reports as a crash with the input that caused it.
#include <cstdio>
#include <cstdlib>

namespace sky::fuzz {

inline void check(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

}  // namespace sky::fuzz
