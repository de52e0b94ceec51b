/*
 * Picks the data folder from the command line, then the environment, and creates a folder along
 * with its missing parents. An empty result means no folder was found, and ensure_dir answers it
 * with false.
 */
#include "platform/posix/data_dir.h"

#include <sys/stat.h>

#include <string_view>

namespace sky {

std::string resolve_data_dir(int argc, const char* const* argv, const GetEnv& getenv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--data-dir") return i + 1 < argc ? argv[i + 1] : "";
    auto set = [&](const char* name) -> std::string {
        const char* v = getenv(name);
        return v ? v : "";
    };
    if (auto dir = set("SKYLOOP_DATA_DIR"); !dir.empty()) return dir;
    if (auto xdg = set("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/') return xdg + "/skyloop";
    if (auto home = set("HOME"); !home.empty()) return home + "/.local/share/skyloop";
    return "";
}

bool ensure_dir(const std::string& path) {
    if (path.empty()) return false;
    auto is_dir = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    // Each prefix ending before a '/' is a parent; the whole path is the last one.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        // For "/a/b" this tries "/a", then "/a/b"; prefixes ending in a slash, as from "a//b", are
        // skipped. A failed mkdir is fine where the folder already exists.
        std::string part = path.substr(0, end);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 &&
            !is_dir(part))
            return false;
        if (end == std::string::npos) break;
    }
    return is_dir(path);
}

}  // namespace sky
