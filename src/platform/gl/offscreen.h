#pragma once
// Drawing into a framebuffer object of its own, and the pixels read back and written as PNG;
// with a context from desktop/headless_gl.h it renders without any window.
#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "platform/gl/renderer.h"
#include "platform/gl/texture_gen.h"

namespace sky {

// A colour and depth target of a fixed size; bind() makes it the draw target.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    void bind() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
};

// The bound framebuffer's pixels, rows from the top; the second form reuses `into`'s memory
// (a phone's frame is 8 MB).
Pixels read_pixels(int width, int height);
void read_pixels(int width, int height, Pixels& into);
bool write_png(const std::string& path, const Pixels& px);
// Pixels of a PNG file; empty when it cannot be read.
Pixels read_png(const std::string& path);

// The runtime's scene drawn at a size: the runtime's screen_size becomes that size, so
// cameras and UI presses agree with the picture.
Pixels render_scene(Renderer& renderer, Runtime& runtime, int width, int height,
                    const Object* pressed = nullptr);

}  // namespace sky
