// The progress line of the long commands (balance, soak).
#include "app/cli/progress.h"

#include <unistd.h>

namespace sky::cli {

ProgressLine::ProgressLine(std::string what, bool forced) : what_(std::move(what)) {
    // A forced line goes to standard error even when only standard output is a terminal.
    if (isatty(STDERR_FILENO) || forced)
        to_ = stderr;
    else if (isatty(STDOUT_FILENO))
        to_ = stdout;
}

void ProgressLine::show(int64_t done, int64_t total, int64_t matches) {
    if (!to_) return;
    auto now = std::chrono::steady_clock::now();
    // The first drawing and one with done at total skip the half-second wait, so callers may call
    // this in a tight loop.
    if (drawn_ && now - last_ < std::chrono::milliseconds(500) && done < total) return;
    last_ = now;
    double elapsed = std::chrono::duration<double>(now - start_).count();
    double rate = elapsed > 0 ? double(matches) / elapsed : 0;
    // Assumes the average pace so far holds: 20 of 100 done in 30 s gives 30 * 80 / 20 = 120,
    // shown as 2m00s. With nothing done, -1 keeps the "?".
    long left = done > 0 ? long(elapsed * double(total - done) / double(done) + 0.5) : -1;
    char eta[32] = "?";
    if (left >= 0) std::snprintf(eta, sizeof eta, "%ldm%02lds", left / 60, left % 60);
    std::fprintf(to_, "\r\033[K%s %lld/%lld, %.0f matches/s, %s left", what_.c_str(),
                 (long long)done, (long long)total, rate, eta);
    std::fflush(to_);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (!to_ || !drawn_) return;
    std::fprintf(to_, "\r\033[K");
    std::fflush(to_);
    drawn_ = false;
}

}  // namespace sky::cli
