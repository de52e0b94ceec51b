#include "platform/desktop/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>

extern char** environ;

namespace sky {

bool SystemBrowser::openable(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    size_t host = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (host == 0 || host >= url.size() || url[host] == '/') return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

void SystemBrowser::open(std::string_view url) {
    if (!openable(url)) {
        if (log_) log_->warning("browser: refused to open \"" + std::string(url) + "\"");
        return;
    }
    std::string address(url);
    char* argv[] = {opener_.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (int e = posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv, environ); e != 0) {
        if (log_) log_->warning("browser: cannot start " + opener_ + ": " + std::strerror(e));
        return;
    }
    // The opener hands the address on and exits; wait for it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace sky
