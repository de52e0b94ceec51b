#include "platform/web/browser.h"

#include <emscripten/emscripten.h>

#include <string>

namespace sky {
namespace {

EM_JS(void, sky_js_open, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener"); });

}  // namespace

void WebBrowser::open(std::string_view url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        if (log_) log_->warning("browser: not a web address: " + std::string(url));
        return;
    }
    sky_js_open(std::string(url).c_str());
}

}  // namespace sky
