#pragma once
// Links open in the desktop's own browser through its opener program, started directly with the
// address as its one argument: no shell ever reads the address. Only http and https addresses
// are opened; anything else (files, scripts, other programs' schemes) is refused and logged.
#include <string>

#include "platform/services/services.h"

namespace sky {

class SystemBrowser final : public Browser {
public:
    explicit SystemBrowser(Log& log, std::string opener = "xdg-open")
        : log_(log), opener_(std::move(opener)) {}
    void open(std::string_view url) override;

private:
    Log& log_;
    std::string opener_;  // found on PATH
};

}  // namespace sky
