#pragma once
// Runs a shell command with an X server of its own and returns the command's exit code, kept
// apart from xvfb-run's: on a loaded machine xvfb-run can fail to clean up after a command that
// ended well, and say so with a code of its own. -1 when the command never ran.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sky {

// `command` must not hold a single quote; `scratch` is a folder the code is written into.
inline int run_under_xvfb(const std::string& command, const std::filesystem::path& scratch) {
    const std::filesystem::path code = scratch / "exit_code";
    std::filesystem::remove(code);
    const std::string wrapped = "xvfb-run -a -s '-screen 0 1280x1024x24' sh -c '" + command +
                                "; echo $? >" + code.string() + "'";
    [[maybe_unused]] const int ran = std::system(wrapped.c_str());
    int rc = -1;
    std::ifstream in(code);
    return in >> rc ? rc : -1;
}

}  // namespace sky
