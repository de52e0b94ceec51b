#pragma once
// Rendering without a window: an OpenGL ES 3.0 context on Mesa's surfaceless EGL platform, for
// screenshots in tests, benchmarks and the window's own tools.
#include <string>

namespace sky {

class HeadlessGl {
public:
    // Makes a context current on this thread; on failure error() says why and ok() is false.
    HeadlessGl();
    ~HeadlessGl();
    HeadlessGl(const HeadlessGl&) = delete;
    HeadlessGl& operator=(const HeadlessGl&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
};

}  // namespace sky
