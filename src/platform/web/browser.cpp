// Links opened in a new tab of the page's browser.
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
    if (std::string why; !openable_address(url, why)) {
        log_.warning(refused_address_line(url, why));
        return;
    }
    sky_js_open(std::string(url).c_str());
}

}  // namespace sky
