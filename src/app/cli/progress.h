#pragma once
// A progress line for long runs, shown only on a terminal: work done out of the total, matches
// a second and the time left, rewritten in place at most twice a second.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sky::cli {

class ProgressLine {
public:
    // `what` names the work counted ("careers", "matches"). Shown when standard error or
    // standard output is a terminal, or when `forced` (a script whose output goes through a
    // pipe but that runs on a terminal itself).
    ProgressLine(std::string what, bool forced);
    ~ProgressLine() { finish(); }

    void show(int64_t done, int64_t total, int64_t matches);
    // Clears the line, so what follows starts on a clean one.
    void finish();
    bool shown() const { return to_ != nullptr; }

private:
    std::string what_;
    std::FILE* to_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
    bool drawn_ = false;
};

}  // namespace sky::cli
