#pragma once
// Runs the built skyloop-cli as a player's shell would and keeps what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace sky {

struct CliRun {
    int code = -1;    // the exit status; -1 when it did not exit by itself
    std::string out;  // stdout and stderr together
};

// `args` go through the shell: tests pass only their own temporary paths, free of its characters.
inline CliRun run_cli(const std::string& args) {
    CliRun r;
    std::FILE* p = popen((std::string(SKYLOOP_CLI) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace sky
