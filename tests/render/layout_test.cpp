// The parts of drawing that need no GL: UI layout, what a press reaches, rich text, generated
// meshes, textures and the font.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "content/scenes.h"
#include "platform/gl/font.h"
#include "platform/gl/icons.h"
#include "platform/gl/mesh_data.h"
#include "platform/gl/rich_text.h"
#include "platform/gl/texture_gen.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"
#include "scene_utils/ui_place.h"
#include "support/built_scene.h"

namespace sky {
namespace {

class clicker final : public Behaviour<clicker> {
public:
    int clicks = 0;
    void click() { ++clicks; }

    // clang-format off
    static constexpr auto fields = reflect(
        SKY_FIELD(clicker, clicks));
    static constexpr auto methods = reflect(
        SKY_METHOD(clicker, click));
    // clang-format on
};

struct UiScene : ::testing::Test, BuiltScene {};

TEST_F(UiScene, LayoutScalesOffsetsByTheReferenceOfTheShapeAndNestsInParents) {
    Object *panel = nullptr, *inner = nullptr;
    Scene& s = load([&](Scene& s) {
        panel = &s.create("panel");
        add_rect(*panel, {0, 0}, {1, 1}, {100, 200}, {-100, -200});  // stretched, with margins
        inner = &s.create("inner", panel);
        add_rect(*inner, {0.5f, 1}, {0.5f, 1}, {-200, -300},
                 {200, 0});  // centred on the bottom edge
    });
    struct Case {
        glm::vec2 screen;
        ScreenRect panel, inner;
    };
    const Case cases[] = {
        // The reference itself: offsets are pixels.
        {{1080, 1920}, {{100, 200}, {980, 1720}}, {{340, 1420}, {740, 1720}}},
        // Half the reference: everything halves.
        {{540, 960}, {{50, 100}, {490, 860}}, {{170, 710}, {370, 860}}},
        // A wide screen takes the wide reference, 1920x1080: offsets are pixels again.
        {{1920, 1080}, {{100, 200}, {1820, 880}}, {{760, 580}, {1160, 880}}},
        // Two thirds of it.
        {{1280, 720},
         {{66.6667f, 133.3333f}, {1213.3333f, 586.6667f}},
         {{506.6667f, 386.6667f}, {773.3333f, 586.6667f}}},
        // A square takes the upright one, and both rules give the same scale there.
        {{960, 960}, {{50, 100}, {910, 860}}, {{380, 710}, {580, 860}}},
    };
    for (const Case& c : cases) {
        auto ui = layout_ui(s, c.screen);
        ASSERT_EQ(ui.size(), 2u);
        EXPECT_EQ(ui[0].object, panel);
        for (auto [got, want] :
             {std::pair{ui[0].screen, c.panel}, std::pair{ui[1].screen, c.inner}}) {
            EXPECT_NEAR(got.min.x, want.min.x, 1e-3) << c.screen.x;
            EXPECT_NEAR(got.min.y, want.min.y, 1e-3) << c.screen.x;
            EXPECT_NEAR(got.max.x, want.max.x, 1e-3) << c.screen.x;
            EXPECT_NEAR(got.max.y, want.max.y, 1e-3) << c.screen.x;
        }
    }
    panel->set_active(false);
    EXPECT_TRUE(layout_ui(s, {1080, 1920}).empty());  // inactive parents hide their children
}

TEST_F(UiScene, PressesReachTheTopmostButtonUnlessAModalPanelIsOver) {
    clicker* target = nullptr;
    Object *start = nullptr, *label = nullptr, *shop = nullptr, *modal = nullptr,
           *modal_ok = nullptr;
    Scene& s = load([&](Scene& s) {
        Object& holder = s.create("holder");
        target = &holder.add<clicker>();
        auto button = [&](const char* name, Object* parent, glm::vec2 centre) {
            Object& b = s.create(name, parent);
            add_rect(b, {0, 0}, {0, 0}, centre - glm::vec2(100), centre + glm::vec2(100));
            auto& btn = b.add<Button>();
            btn.target = target;
            btn.method = "click";
            return &b;
        };
        start = button("start", nullptr, {200, 200});
        label = &s.create("label", start);  // a text over the button, no button of its own
        add_rect(*label, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        shop = button("shop", nullptr, {200, 1000});
        modal = &s.create("modal");
        add_rect(*modal, {0, 0}, {1, 0}, {0, 800}, {0, 1400}).blocks_pointer = true;
        modal_ok = button("ok", modal, {900, 300});  // 1100 on screen
        Object& hint = s.create("hint");  // a plain rectangle over the ok button: looked through
        add_rect(hint, {0, 0}, {0, 0}, {850, 1050}, {950, 1150});
    });
    (void)label;
    using K = PointerTarget::Kind;
    struct Case {
        glm::vec2 point;
        K kind;
        Object* button;
    };
    const Case cases[] = {
        {{150, 150}, K::button, start},      // on the label inside the button
        {{200, 1000}, K::blocked, nullptr},  // the shop button lies under the modal panel
        {{900, 1100}, K::button, modal_ok},  // the modal's own button, under a plain hint
        {{500, 1700}, K::world, nullptr},    // below everything
        {{500, 500}, K::world, nullptr},
    };
    for (const Case& c : cases) {
        PointerTarget t = pointer_target(layout_ui(s, {1080, 1920}), c.point);
        EXPECT_EQ(t.kind, c.kind) << c.point.x << "," << c.point.y;
        EXPECT_EQ(t.button, c.button) << c.point.x << "," << c.point.y;
    }
    modal->set_active(false);
    EXPECT_EQ(pointer_target(layout_ui(s, {1080, 1920}), {200, 1000}).button, shop);

    // Routing: a button press runs its method and is no world press; a miss is one.
    runtime->screen_size = {540, 960};
    EXPECT_EQ(route_press(*runtime, {100, 100}).kind, K::button);
    EXPECT_EQ(target->clicks, 1);
    runtime->frame(0.02);
    EXPECT_EQ(route_press(*runtime, {250, 400}).kind, K::world);
    EXPECT_TRUE(runtime->input().pointer_down());
    EXPECT_EQ(runtime->input().pointer_position(), glm::vec2(250, 400));
    EXPECT_EQ(target->clicks, 1);
    start->get<Button>()->interactable = false;  // a disabled button still takes the press
    EXPECT_EQ(route_press(*runtime, {100, 100}).kind, K::button);
    EXPECT_EQ(target->clicks, 1);
}

TEST(RichText, ColourTagsBecomeColoursAndNeverShow) {
    const glm::vec4 base(1, 1, 1, 0.5f);
    struct Case {
        const char* text;
        const char32_t* shown;
        std::vector<glm::vec4> colours;  // per shown character, when given
    };
    const glm::vec4 red(1, 0, 0, 0.5f), green(0, 1, 0, 128 / 255.0f * 0.5f);
    const Case cases[] = {
        {"a<color=#ff0000ff>b</color>c", U"abc", {base, red, base}},
        {"<color=#00ff0080>x<color=#ff0000>y</color>z</color>w",
         U"xyzw",
         {green, red, green, base}},
        {"<b>bold</b> <size=40>big</size>", U"bold big", {}},
        {"</color>stray", U"stray", {base, base, base, base, base}},
        {"<color=#12>bad</color>", U"<color=#12>bad", {}},  // a bad colour stays text
        {"1 < 2 > 0", U"1 < 2 > 0", {}},
        {"unclosed <color=#ff0000ff", U"unclosed <color=#ff0000ff", {}},
        {"Привет — <color=red>мир</color>", U"Привет — мир", {}},
    };
    for (const Case& c : cases) {
        auto out = parse_rich_text(c.text, base);
        std::u32string shown;
        for (auto& ch : out) shown.push_back(ch.code);
        EXPECT_EQ(shown, std::u32string(c.shown)) << c.text;
        if (c.colours.empty()) continue;
        ASSERT_EQ(out.size(), c.colours.size()) << c.text;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i].colour, c.colours[i]) << c.text << " @" << i;
    }
}

TEST(RichText, BadUtf8ReadsAsReplacementCharacters) {
    EXPECT_EQ(decode_utf8("a\xff"
                          "b"),
              U"a\uFFFDb");
    EXPECT_EQ(decode_utf8("\xd0"), U"\uFFFD");                      // cut short
    EXPECT_EQ(decode_utf8("\xc0\xaf"), U"\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(decode_utf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
    EXPECT_EQ(decode_utf8("Ж€😀"), U"Ж€😀");
}

// Faces wound counter-clockwise seen from the side their normals face: the renderer culls the
// others, so a face wound the other way would vanish.
TEST(Meshes, EveryNamedMeshIsClosedWoundOutwardsAndFitsItsBox) {
    // Height, width across X and the sum of the lowest and highest y; the rest fit the unit cube.
    struct Fit {
        std::string_view name;
        float height, width, lo_plus_hi;
    };
    const Fit fits[] = {{"plane", 0, 1, 0},
                        {"ground_meadow", 0, 1, 0},
                        {"ground_desert", 0, 1, 0},
                        {"ground_ocean", 0, 1, 0},
                        {"ground_snow", 0, 1, 0},
                        {"ground_night", 0, 1, 0},
                        {"ground_lava", 0, 1, 0},
                        {"capsule", 1, 0.5f, 0},
                        {"slab", 0.22f, 0.92f, -0.22f},
                        {"cap", 0.62941f, 1, 0.37059f},
                        {"limb", 1, 0.5f, 0}};
    for (std::string_view name : mesh_names()) {
        Fit fit{name, 1, 1, 0};
        for (const Fit& f : fits)
            if (f.name == name) fit = f;
        auto m = make_mesh(name);
        ASSERT_TRUE(m) << name;
        ASSERT_FALSE(m->indices.empty()) << name;
        EXPECT_EQ(m->indices.size() % 3, 0u) << name;
        for (uint16_t i : m->indices) ASSERT_LT(i, m->vertices.size()) << name;
        auto at = [&](size_t i) {
            const MeshVertex& v = m->vertices[m->indices[i]];
            return std::pair{glm::vec3(v.position[0], v.position[1], v.position[2]),
                             glm::vec3(v.normal[0], v.normal[1], v.normal[2])};
        };
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            auto [a, na] = at(i);
            auto [b, nb] = at(i + 1);
            auto [c, nc] = at(i + 2);
            glm::vec3 face = glm::cross(b - a, c - a);
            if (glm::length(face) < 1e-7f) continue;  // the poles of a sphere
            EXPECT_GT(glm::dot(face, na + nb + nc), 0) << name << " triangle " << i / 3;
        }
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m->vertices) {
            glm::vec3 p(v.position[0], v.position[1], v.position[2]);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            EXPECT_NEAR(glm::length(glm::vec3(v.normal[0], v.normal[1], v.normal[2])), 1.0f, 1e-4)
                << name;
        }
        EXPECT_NEAR(hi.y - lo.y, fit.height, 1e-4) << name;
        EXPECT_NEAR(hi.x - lo.x, fit.width, 1e-4) << name;
        EXPECT_NEAR(lo.y + hi.y, fit.lo_plus_hi, 1e-4) << name;
    }
    EXPECT_FALSE(make_mesh("teapot"));
}

TEST(Textures, AnyNameGivesATextureAndOwnerColoursDifferInPattern) {
    auto distinct_colours = [](const Pixels& p) {
        std::set<uint32_t> seen;
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            seen.insert(uint32_t(p.rgba[i]) << 16 | uint32_t(p.rgba[i + 1]) << 8 | p.rgba[i + 2]);
        return seen.size();
    };
    for (const char* name : {"", "red_stripes", "blue_dots", "???", "tile of player 7"}) {
        Pixels p = make_texture(name);
        EXPECT_EQ(p.width, texture_size) << name;
        EXPECT_EQ(p.rgba.size(), size_t(texture_size * texture_size * 4)) << name;
    }
    EXPECT_EQ(distinct_colours(make_texture("neutral_plain")), 1u);
    EXPECT_EQ(distinct_colours(make_texture("green_checks")), 2u);
    // The same name always gives the same picture; names differ in colour or pattern.
    EXPECT_EQ(make_texture("whatever").rgba, make_texture("whatever").rgba);
    EXPECT_NE(make_texture("red_stripes").rgba, make_texture("red_dots").rgba);
    EXPECT_NE(make_texture("red_stripes").rgba, make_texture("blue_stripes").rgba);
    EXPECT_NE(make_texture("a").rgba, make_texture("b").rgba);
    Pixels red = make_texture("Red");
    EXPECT_GT(red.rgba[0], 2 * red.rgba[2]);
}

// What the effects aim at: one element's place, worked out on its own, is where the layout puts
// it, for every element of the game's scenes on an upright and a wide screen.
TEST(UiPlace, OneElementsPlaceIsWhereTheLayoutPutsIt) {
    HeadlessServices services;
    Runtime rt(services.view(), game_scenes());
    for (glm::vec2 screen : {glm::vec2(1080, 1920), glm::vec2(1920, 1080)})
        for (const char* scene : {"menu", "level_01", "lessons"}) {
            SCOPED_TRACE(scene);
            rt.screen_size = screen;
            ASSERT_TRUE(rt.load(scene));
            rt.frame(0.02);  // the screen's arrangement is applied
            const std::vector<UiElement> laid = layout_ui(*rt.scene(), screen);
            ASSERT_GT(laid.size(), 20u);
            for (const UiElement& e : laid) {
                const ui_place p = ui_place_of(*e.object, screen);
                EXPECT_NEAR(p.min.x, e.screen.min.x, 0.01f) << e.object->name;
                EXPECT_NEAR(p.min.y, e.screen.min.y, 0.01f) << e.object->name;
                EXPECT_NEAR(p.max.x, e.screen.max.x, 0.01f) << e.object->name;
                EXPECT_NEAR(p.max.y, e.screen.max.y, 0.01f) << e.object->name;
            }
        }
}

// Every picture the game's own scenes name is painted as an icon (a name without one would
// show as a flat square): a shape on a clear ground, except the clouds, which must hide the
// scene behind them. Surface textures keep their patterns.
// A name no mesh has draws nothing: a skin would lose the part quietly.
TEST(Meshes, EveryMeshTheGameScenesNameIsMade) {
    HeadlessServices services;
    Runtime rt(services.view(), game_scenes());
    std::set<std::string> names;
    for (const char* scene : {"menu", "level_01", "lessons"}) {
        ASSERT_TRUE(rt.load(scene)) << scene;
        rt.scene()->for_each_object([&](Object& o) {
            if (const MeshRenderer* r = o.get<MeshRenderer>()) names.insert(r->mesh);
        });
    }
    for (const char* character : {"torso", "eye", "cap", "crown", "ball", "limb"})
        EXPECT_TRUE(names.count(character)) << character;
    names.erase("blob");  // the shadows: quads of the renderer's own
    for (const std::string& name : names) EXPECT_TRUE(make_mesh(name)) << name;
}

TEST(Icons, EveryImageOfTheGameScenesHasItsOwnPicture) {
    HeadlessServices services;
    Runtime rt(services.view(), game_scenes());
    std::set<std::string> sprites;
    for (const char* scene : {"menu", "level_01", "lessons"}) {
        ASSERT_TRUE(rt.load(scene)) << scene;
        rt.scene()->for_each_object([&](Object& o) {
            if (const Image* img = o.get<Image>()) sprites.insert(img->sprite);
        });
    }
    ASSERT_GT(sprites.size(), 10u);
    for (const std::string& name : sprites) {
        std::optional<Pixels> icon = make_icon(name);
        ASSERT_TRUE(icon) << name;
        ASSERT_EQ(icon->rgba.size(), size_t(icon_size * icon_size * 4)) << name;
        const uint8_t corner_alpha = icon->rgba[3];
        EXPECT_EQ(corner_alpha, name == "clouds" ? 255 : 0) << name;
        size_t opaque = 0;
        for (size_t i = 3; i < icon->rgba.size(); i += 4) opaque += icon->rgba[i] == 255;
        EXPECT_GT(opaque, icon->rgba.size() / 4 / 8) << name << " is nearly empty";
    }
    // Kinds a player tells apart look apart.
    auto differ = [](const char* a, const char* b) {
        EXPECT_NE(make_icon(a)->rgba, make_icon(b)->rgba) << a << " and " << b;
    };
    differ("star_full", "star_empty");
    differ("level_open", "level_locked");
    differ("case_1", "case_4");
    differ("boost_tornado", "boost_ice");
    differ("card_skin", "card_weapon");
    for (const char* surface : {"owner_green_checks", "owner_red_stripes", "wood", "dice"})
        EXPECT_FALSE(make_icon(surface)) << surface;
}

TEST(Fonts, LatinCyrillicAndPunctuationAreBakedAndLinesWrapOnlyAtSpaces) {
    Font font;
    std::string why;
    ASSERT_TRUE(font.load(default_font_path, why)) << why;
    for (char32_t c : std::u32string(U"Az09Жжёї—…«»№€₽"))
        EXPECT_TRUE(font.has_glyph(c)) << uint32_t(c);
    auto text = parse_rich_text("один два три", glm::vec4(1.0f));
    TextBlock one = font.layout(text, 40, 0);
    TextBlock wrapped = font.layout(text, 40, one.size.x * 0.6f);
    EXPECT_EQ(one.glyphs.size(), 10u);  // spaces draw nothing
    EXPECT_EQ(wrapped.glyphs.size(), 10u);
    EXPECT_NEAR(wrapped.size.y, 2 * one.size.y, 1e-3);
    EXPECT_LE(wrapped.size.x, one.size.x * 0.6f);
    EXPECT_NEAR(font.layout(parse_rich_text("a\nb\n", glm::vec4(1.0f)), 40, 0).size.y,
                3 * one.size.y, 1e-3);
    // A word wider than the line is never cut: "11.5" stays one line, and so does each word.
    auto figure = parse_rich_text("11.5", glm::vec4(1.0f));
    EXPECT_NEAR(font.layout(figure, 40, font.layout(figure, 40, 0).size.x / 2).size.y, one.size.y,
                1e-3);
    EXPECT_NEAR(font.layout(text, 40, 1).size.y, 3 * one.size.y, 1e-3);
    Font missing;
    EXPECT_FALSE(missing.load("/nonexistent/font.ttf", why));
    EXPECT_NE(why.find("/nonexistent/font.ttf"), std::string::npos) << why;
    EXPECT_FALSE(missing.loaded());
}

}  // namespace
}  // namespace sky
