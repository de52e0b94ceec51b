// Links opened with the desktop's own opener program, started without a shell.
#include "platform/desktop/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "platform/posix/address.h"

extern char** environ;

namespace sky {

void SystemBrowser::open(std::string_view url) {
    if (std::string why; !openable_address(url, why)) {
        log_.warning(refused_address_line(url, why));
        return;
    }
    std::string address(url);
    char* argv[] = {opener_.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (int e = posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv, environ); e != 0) {
        log_.warning("browser: cannot start " + opener_ + ": " + std::strerror(e));
        return;
    }
    // The opener hands the address on and exits; wait for it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace sky
