#pragma once
// Draws a scene with OpenGL ES 3.0 into the bound framebuffer; it only reads the scene.
//
// 1. The world (multisampled when the frame asks for anti-aliasing): the sky (the camera's Sky,
// else a plain colour), then every MeshRenderer
//    active in hierarchy, its mesh with its world matrix, colour times its main texture, lit by
//    one directional light over a sky/ground ambient, nearest first, seen by the Camera on the
//    object tagged "MainCamera" (none: the sky alone); then the soft "blob" shadows over them.
// 2. 3D texts as camera-facing glyph quads at their objects, a line height of font_size world
//    units times the object's scale, behind whatever is nearer.
// 3. The UI over everything, laid out as ui_layout.h says: fills, images, sliders, buttons
//    (darker while held, faded when not interactable or dimmed) and texts with colour markup.
// 4. A modal card over all of it, when the frame has one (the house advert).
// 5. A notice over everything, when the frame has one (the profile is not being saved).
//
// Pawns move as their Animator says, at draw time only: "run" bobs and leans the model, "dead"
// lays it down and greys it, an "attack" trigger swings it forward and a "damage" trigger
// flashes it red and shakes it.
// The motion applies to the Animator's object and everything under it; the scene is never
// changed, the renderer keeps each animator's pose itself.
//
// The projection is the one Camera::world_to_screen uses, so what the player sees is what a
// press picks, provided the runtime's screen_size is the framebuffer's size.
#include <map>
#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/gl/font.h"
#include "platform/gl/notice_layer.h"
#include "platform/gl/ui_layout.h"
#include "platform/services/services.h"

namespace sky {

class Renderer {
public:
    // Needs a current OpenGL ES 3.0 context. A font that cannot be read is logged and texts
    // then draw nothing.
    explicit Renderer(Log& log, const std::string& font_path = default_font_path);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    struct Frame {
        int width = 0, height = 0;        // framebuffer pixels
        const Object* pressed = nullptr;  // the button held down, drawn pressed
        float dt = 0;                     // game seconds since the last frame drawn
        int64_t scene_loads = 0;          // Runtime::scene_loads: poses start afresh on a change
        const ModalCard* card = nullptr;  // drawn over everything
        const Notice* notice = nullptr;   // drawn over everything, the card too
        float world_scale = 1;            // the world's share of the resolution; the UI is whole
        bool antialias = false;           // the world multisampled, at a world scale of 1
    };
    void render(const Scene* scene, const Frame& frame);

    // The GL's own name for its renderer (a browser may only say "WebKit WebGL").
    std::string gl_renderer() const;

    // Draw calls of the last frame, for benchmarks.
    int draw_calls() const { return draw_calls_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int draw_calls_ = 0;
};

}  // namespace sky
