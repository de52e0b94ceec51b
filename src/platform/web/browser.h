#pragma once
// Links open in a new tab. Only http and https addresses are opened: a link is never a way to
// run script in the game's page.
#include "platform/services/services.h"

namespace sky {

class WebBrowser final : public Browser {
public:
    explicit WebBrowser(Log& log) : log_(log) {}
    void open(std::string_view url) override;

private:
    Log& log_;
};

}  // namespace sky
