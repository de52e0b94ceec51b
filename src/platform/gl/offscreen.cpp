// Offscreen targets, pixels and PNG files.
#include "platform/gl/offscreen.h"

#include <GLES3/gl3.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace sky {

// Draws a scene into a framebuffer of its own and turns the result into tightly packed RGBA bytes
// that go to and from PNG files. render_scene runs the whole path: it makes a target, binds it,
// renders, then reads back before unbinding, because read_pixels takes whatever framebuffer is
// current. The constructor leaves its framebuffer bound, and both it and the destructor need the
// GL context current.
OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
}

void OffscreenTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

Pixels read_pixels(int width, int height) {
    Pixels px;
    read_pixels(width, height, px);
    return px;
}

void read_pixels(int width, int height, Pixels& px) {
    px.width = width;
    px.height = height;
    px.rgba.resize(size_t(width) * size_t(height) * 4);
    // Rows must be packed tight to fit the buffer: at an alignment of 8, an odd width would pad
    // each row by 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
    // GL's rows start at the bottom.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends inwards; with height 5, rows 0 and 4 then 1 and 3 trade places and
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &px.rgba[size_t(y) * row];
        uint8_t* b = &px.rgba[size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

bool write_png(const std::string& path, const Pixels& px) {
    return stbi_write_png(path.c_str(), px.width, px.height, 4, px.rgba.data(), px.width * 4) != 0;
}

Pixels read_png(const std::string& path) {
    Pixels px;
    int channels = 0;
    // The final 4 makes stb expand any file to RGBA; channels receives the file's own count, which
    // the size below must not use.
    unsigned char* data = stbi_load(path.c_str(), &px.width, &px.height, &channels, 4);
    if (!data) return {};
    px.rgba.assign(data, data + size_t(px.width) * size_t(px.height) * 4);
    stbi_image_free(data);
    return px;
}

Pixels render_scene(Renderer& renderer, Runtime& runtime, int width, int height,
                    const Object* pressed) {
    OffscreenTarget target(width, height);
    target.bind();
    runtime.screen_size = {float(width), float(height)};
    renderer.render(runtime.scene(), {width, height, pressed});
    Pixels px = read_pixels(width, height);
    // Leaves the default framebuffer bound, whichever one was bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return px;
}

}  // namespace sky
