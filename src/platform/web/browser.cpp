#include "platform/web/browser.h"

#include <emscripten/emscripten.h>

#include <string>

#include "platform/posix/address.h"

namespace sky {
namespace {

EM_JS(void, sky_js_open, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener"); });

}  // namespace

void WebBrowser::open(std::string_view url) {
    // The desktop's rule: http or https, a host, nothing that could be read as something else.
    if (!openable_address(url)) {
        if (log_) log_->warning("browser: refused to open \"" + std::string(url) + "\"");
        return;
    }
    sky_js_open(std::string(url).c_str());
}

}  // namespace sky
