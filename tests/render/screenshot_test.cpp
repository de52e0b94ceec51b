// Pictures rendered headless through EGL and compared with stored ones within a tolerance
// (golden.h).
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "gl_suite.h"
#include "golden.h"
#include "platform/desktop/headless_gl.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"
#include "platform/ui/widgets.h"
#include "scene_utils/screen_shape.h"
#include "support/built_scene.h"

// Mesa's own allocations live as long as the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function by its fixed name. Each "leak:" line is a pattern, and a
    // leak is ignored when a frame of its allocation stack matches one in its function, source
    // file or module name.
    return "leak:libEGL_mesa\nleak:libGLX_mesa\nleak:swrast_dri\nleak:libLLVM\nleak:libgallium\n"
           "leak:libglapi\nleak:dri_\n";
}

namespace sky {
namespace {

struct Rendering : GlSuite {
    // Draws the suite's current scene; pressed names the object to show as held down, and null
    // means none.
    Pixels render(int w, int h, const Object* pressed = nullptr) {
        return render_scene(*renderer, *runtime, w, h, pressed);
    }
};

// The colour at a point in pixels, as 0 to 1 without alpha. Fractions are cut off, and the point
// must lie inside the picture. In a picture 200 wide, (10, 2) starts at byte (2 * 200 + 10) * 4 =
// 1640.
glm::vec3 pixel(const Pixels& p, glm::vec2 at) {
    size_t i = (size_t(at.y) * size_t(p.width) + size_t(at.x)) * 4;
    return glm::vec3(p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]) / 255.0f;
}

// The tag is what lets a test find this camera again with find_with_tag. It is placed before it is
// aimed, since the direction depends on where it stands.
Object& camera(Scene& s, glm::vec3 at, glm::vec3 look) {
    Object& cam = s.create("camera");
    cam.tag = "MainCamera";
    cam.add<Camera>();
    cam.set_position(at);
    cam.look_at(look);
    return cam;
}

// The kind serves both as the object's name and as the name of the mesh to draw.
Object& mesh(Scene& s, const char* kind, glm::vec3 at, glm::vec3 scale, glm::vec3 colour,
             const char* texture = "") {
    Object& o = s.create(kind);
    auto& r = o.add<MeshRenderer>();
    r.mesh = kind;
    r.color = colour;
    r.texture.name = texture;
    o.set_position(at);
    o.local_scale = scale;
    return o;
}

// The anchors amin and amax are fractions of the parent, and omin and omax are offsets from them,
// with y running down. Anchors of (0.5, 1) with offsets (-300, -500) to (300, -340) give a box 600
// by 160, centred across, its lower edge 340 above the parent's foot.
Object& ui(Scene& s, const char* name, Object* parent, glm::vec2 amin, glm::vec2 amax,
           glm::vec2 omin, glm::vec2 omax, glm::vec4 fill = glm::vec4(0.0f)) {
    Object& o = s.create(name, parent);
    add_rect(o, amin, amax, omin, omax, fill);
    return o;
}

Text& text(Object& o, const char* t, float size, glm::vec4 colour = glm::vec4(1.0f)) {
    auto& x = o.add<Text>();
    x.set_text(t);
    x.font_size = size;
    x.color = colour;
    return x;
}

void board(Scene& s) {
    camera(s, {0, 5, -7}, {0, 0, 0});
    mesh(s, "plane", {0, -0.5f, 0}, {12, 1, 12}, {0.45f, 0.7f, 0.4f});
    const char* owners[] = {"red_stripes", "blue_dots", "green_checks", "yellow_plain", "neutral"};
    // The tiles are centred at x = -3, -1.5, 0, 1.5 and 3; each is 1.3 wide, which leaves gaps of
    // 0.2.
    for (int i = 0; i < 5; ++i)
        mesh(s, "box", {-3.0f + 1.5f * i, -0.4f, 1.5f}, {1.3f, 0.2f, 1.3f}, glm::vec3(1.0f),
             owners[i]);
    mesh(s, "sphere", {-3, 0.2f, -1}, glm::vec3(1.0f), {0.9f, 0.3f, 0.3f});
    mesh(s, "cylinder", {-1.5f, 0.2f, -1}, glm::vec3(1.0f), {0.3f, 0.5f, 0.9f});
    mesh(s, "capsule", {0, 0.2f, -1}, glm::vec3(1.0f), {0.9f, 0.8f, 0.2f});
    mesh(s, "cone", {1.5f, 0.2f, -1}, glm::vec3(1.0f), {0.7f, 0.4f, 0.9f});
    // An inactive object must leave no trace: its magenta appears nowhere else on the board, so
    // drawing it would stand out against the stored picture.
    Object& hidden = mesh(s, "box", {3, 0.2f, -1}, glm::vec3(1.0f), {1, 0, 1});
    hidden.set_active(false);
    Object& number = s.create("floating number");
    number.add<Text3D>().text = "<color=#ffdd33ff>+25</color>";
    number.get<Text3D>()->font_size = 0.8f;
    number.set_position({0, 1.6f, -1});
}

TEST_F(Rendering, BoardOfMeshesWithOwnerTexturesAndAFloatingNumber) {
    load(board);
    expect_like_golden(render(320, 240), "board");
}

TEST_F(Rendering, WhatIsDrawnWhereTheCameraProjectsIsWhatAPressPicks) {
    // Filled in while the scene is built and used afterwards; the box belongs to the scene.
    Object* box = nullptr;
    Scene& s = load([&](Scene& s) {
        camera(s, {1, 3, -6}, {0, 0, 0}).get<Camera>()->field_of_view = 50;
        box = &mesh(s, "box", {0.8f, 0.3f, 0.5f}, glm::vec3(0.6f), {1, 0, 0});
        box->add<BoxCollider>();
    });
    Camera& cam = *s.find_with_tag("MainCamera")->get<Camera>();
    // With a minimum across, an upright screen widens the view: drawing and picking alike.
    for (float across : {0.0f, 80.0f})
        for (glm::ivec2 size : {glm::ivec2(200, 300), glm::ivec2(300, 150)}) {
            cam.min_horizontal_fov = across;
            Pixels p = render(size.x, size.y);
            glm::vec2 centre = glm::vec2(cam.world_to_screen(box->position()));
            // The box is 0.6 wide, so its side lies 0.3 from the centre and this point 0.3 beyond
            // it, where sky is expected.
            glm::vec2 beside =
                glm::vec2(cam.world_to_screen(box->position() + glm::vec3(0.6f, 0, 0)));
            glm::vec3 on = pixel(p, centre), off = pixel(p, beside);
            EXPECT_GT(on.r, 0.4f) << size.x << " " << across;
            EXPECT_LT(on.g + on.b, 0.2f) << size.x << " " << across;
            EXPECT_GT(off.b, 0.5f) << size.x << " " << across;  // the sky
            // The same two screen points go back through the camera as rays: the one drawn red
            // must hit the collider and the one drawn as sky must miss it.
            EXPECT_TRUE(s.raycast(cam.screen_point_to_ray(centre), 100)) << size.x << " " << across;
            EXPECT_FALSE(s.raycast(cam.screen_point_to_ray(beside), 100))
                << size.x << " " << across;
        }
    // The minimum across is still 80 from the loop's last round. At aspect 2 a vertical 50 already
    // spans about 86 across, so it stays. At 200 by 300 spanning 80 across takes about 103
    // vertically, hence more than 90.
    EXPECT_FLOAT_EQ(cam.vertical_fov(2), 50);
    EXPECT_GT(cam.vertical_fov(200.0f / 300), 90);
}

// Builds the panel both menu tests share and hands back its two buttons, so that a test can hold
// one down or look up where they are laid out.
void menu_panel(Scene& s, Object** button, Object** disabled) {
    Object& panel =
        ui(s, "panel", nullptr, {0, 0}, {1, 1}, {60, 200}, {-60, -200}, {0.1f, 0.12f, 0.2f, 0.85f});
    text(ui(s, "title", &panel, {0, 0}, {1, 0}, {40, 40}, {-40, 200}), "Skyloop", 110);
    text(ui(s, "ru", &panel, {0, 0}, {1, 0}, {40, 220}, {-40, 420}),
         "Привет, игрок — уровень 1 «Старт»", 64);
    text(ui(s, "tag", &panel, {0, 0}, {1, 0}, {40, 440}, {-40, 560}),
         "Gold: <color=#ffd700ff>120</color> <color=#ff4040ff>-5</color>", 64);
    Object& hp = ui(s, "hp", &panel, {0, 0}, {1, 0}, {80, 620}, {-80, 680});
    hp.add<Slider>().value = 0.6f;
    Object& icon = ui(s, "icon", &panel, {0.5f, 0}, {0.5f, 0}, {-80, 720}, {80, 880}, {1, 1, 1, 1});
    icon.add<Image>().sprite = "yellow_dots";
    *button = &ui(s, "start", &panel, {0.5f, 1}, {0.5f, 1}, {-300, -500}, {300, -340},
                  {0.2f, 0.6f, 0.95f, 1});
    (*button)->add<Button>();
    // The label is a child stretched over the whole button, so it moves along when the button is
    // rearranged.
    text(ui(s, "label", *button, {0, 0}, {1, 1}, {0, 0}, {0, 0}), "START / СТАРТ", 70);
    *disabled = &ui(s, "locked", &panel, {0.5f, 1}, {0.5f, 1}, {-300, -300}, {300, -140},
                    {0.2f, 0.6f, 0.95f, 1});
    (*disabled)->add<Button>().interactable = false;
    text(ui(s, "label", *disabled, {0, 0}, {1, 1}, {0, 0}, {0, 0}), "Locked", 70);
    // On a wide screen: the buttons side by side at the foot, the picture beside the texts.
    auto& shape = panel.add<screen_shape>();
    shape.wide(panel, {0, 0}, {1, 1}, {60, 60}, {-60, -60});
    shape.wide(icon, {0.5f, 0}, {0.5f, 0}, {700, 440}, {860, 600});
    // Upright, the buttons are stacked with 40 between them (-340 to -300). Here they keep their
    // 600 by 160 size and stand side by side, again 40 apart (-20 to 20).
    shape.wide(**button, {0.5f, 1}, {0.5f, 1}, {-620, -200}, {-20, -40});
    shape.wide(**disabled, {0.5f, 1}, {0.5f, 1}, {20, -200}, {620, -40});
}

TEST_F(Rendering, MenuPanelWithCyrillicColourTagsSliderAndButtons) {
    Object *button = nullptr, *disabled = nullptr;
    load([&](Scene& s) { menu_panel(s, &button, &disabled); });
    expect_like_golden(render(270, 480), "menu_portrait");
    runtime->screen_size = {480, 270};
    runtime->frame(0.02);  // the panel takes its wide arrangement
    expect_like_golden(render(480, 270), "menu_landscape");
}

TEST_F(Rendering, HeldButtonsDarkenAndDisabledOnesFade) {
    Object *button = nullptr, *disabled = nullptr;
    load([&](Scene& s) { menu_panel(s, &button, &disabled); });
    // The rectangle the layout gives an object at the size these pictures are drawn in, or a
    // default one when the object is not laid out.
    auto ui_of = [&](Object* o) {
        for (const UiElement& e : layout_ui(*runtime->scene(), {270, 480}))
            if (e.object == o) return e.screen;
        return ScreenRect{};
    };
    Pixels up = render(270, 480), down = render(270, 480, button);
    // A corner of each button: the label leaves it alone.
    glm::vec2 b = ui_of(button).min + glm::vec2(3), d = ui_of(disabled).min + glm::vec2(3);
    // The length of the colour stands for brightness. The held button is compared with itself
    // released; the disabled one is compared with the enabled one in the same picture, as both
    // have the same fill.
    EXPECT_LT(glm::length(pixel(down, b)), glm::length(pixel(up, b)) * 0.85f);
    EXPECT_LT(glm::length(pixel(up, d)), glm::length(pixel(up, b)) * 0.9f);
}

TEST_F(Rendering, ColourMarkupDrawsExactlyLikeAColouredText) {
    Text* t = nullptr;
    load([&](Scene& s) {
        t = &text(ui(s, "t", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0}), "", 200);
    });
    t->set_text("<color=#ff3030ff>Жук</color>");
    Pixels tagged = render(200, 120);
    t->set_text("Жук");
    // The same colour as the tag's ff3030: hexadecimal 30 is 48, and the text's colour runs from 0
    // to 1.
    t->color = glm::vec4(1.0f, 48 / 255.0f, 48 / 255.0f, 1);
    Pixels plain = render(200, 120);
    // Compared byte for byte, without the tolerance of the stored pictures.
    EXPECT_EQ(tagged.rgba, plain.rgba);
    t->color = glm::vec4(1.0f);
    // White must look different; otherwise two pictures with no text at all would pass the
    // comparison above.
    EXPECT_NE(render(200, 120).rgba, plain.rgba);
}

}  // namespace
}  // namespace sky
