// The engine's test scene, by name only: what scenario files of the engine itself run against.
#include "content/scenes.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "tools/test_components.h"
#include "tools/tool_scenes.h"

namespace sky {

namespace {

// Builds the "engine_test" scene in code and registers it beside the game's scenes.
// build_engine_test creates the objects and keeps references to the components that others need,
// such as the stats and the services, which become the targets of buttons. The stats' own pointers
// are filled last, when everything they point at exists. tool_scenes() copies the game's registry
// on its first call and adds this builder to the copy.
Object& world_box(Scene& s, const char* name, Object* parent, glm::vec3 at, const char* mesh,
                  glm::vec3 color) {
    Object& o = s.create(name, parent);
    o.local_position = at;
    auto& r = o.add<MeshRenderer>();
    r.mesh = mesh;
    r.color = color;
    return o;
}

Object& ui(Scene& s, const char* name, Object* parent, glm::vec2 anchor, glm::vec2 size) {
    Object& o = s.create(name, parent);
    auto& rect = o.add<UiRect>();
    // Equal anchors pin the rectangle to one point of the parent, and the offsets spread its size
    // evenly around it: a 400 by 120 button reaches from (-200, -60) to (200, 60).
    rect.anchor_min = rect.anchor_max = anchor;
    rect.offset_min = -size * 0.5f;
    rect.offset_max = size * 0.5f;
    return o;
}

// The method is given by name, so it has to match one that the target lists in its reflected
// `methods`. The button keeps the target's address and does not own it.
Object& button(Scene& s, const char* name, Object* parent, glm::vec2 anchor, Component& target,
               const char* method, const char* label) {
    Object& o = ui(s, name, parent, anchor, {400, 120});
    o.get<UiRect>()->color = {0.2f, 0.4f, 0.8f, 1.0f};
    auto& b = o.add<Button>();
    b.target = &target;
    b.method = method;
    o.add<Text>().set_text(label);
    return o;
}

bool build_engine_test(Scene& s, std::string&) {
    // Camera above and behind the board, looking at its middle.
    Object& eye = s.create("Main Camera");
    // probe_pointer finds the camera by this tag and uses it at once, so the tag must stay on an
    // object that has a Camera.
    eye.tag = "MainCamera";
    eye.local_position = {0, 6, -8};
    eye.look_at({0, 0, 0});
    eye.add<Camera>();
    auto& stats = eye.add<probe_stats>();

    Object& board = s.create("Board");
    Object& stand = world_box(s, "Stand", &board, {-2, 0, 0}, "box", {0.6f, 0.4f, 0.2f});
    stand.tag = "stand";
    stand.add<BoxCollider>();
    // The same texture as skins[0] of the stats, so button_skin(0) brings back the starting look
    // and button_skin(1) changes it.
    stand.get<MeshRenderer>()->texture = {"wood"};
    Object& rock = world_box(s, "Rock", &board, {2, 0, 0}, "sphere", {0.5f, 0.5f, 0.5f});
    rock.tag = "rock";
    rock.add<BoxCollider>();
    Object& sign = s.create("Sign", &board);
    sign.local_position = {0, 2, 0};
    sign.add<Text3D>().text = "Welcome";
    Object& first = s.create("Helper", &board);
    auto& h1 = first.add<probe_helper>();
    Object& second = s.create("Helper 2", &board);
    auto& h2 = second.add<probe_helper>();
    h2.level = 2;
    h1.owner = h2.owner = &stats;

    Object& coins = s.create("Coins");
    Object& coin = s.create_template("Coin");
    coin.add<MeshRenderer>().mesh = "cylinder";
    // The owner lies outside the template, unlike the child below, so a copy made by button_spawn
    // meets both kinds of link.
    coin.add<probe_helper>().owner = &stats;
    s.create("Shine", &coin).add<MeshRenderer>().mesh = "plane";

    Object& dice = world_box(s, "Dice", nullptr, {0, 0.5f, -2}, "box", {1, 1, 1});
    // probe_dice fetches the Animator from its own object in every fixed step and uses it
    // unconditionally, so both belong together here.
    dice.add<Animator>();
    dice.add<probe_dice>();

    s.create("Pointer").add<probe_pointer>();
    auto& services = s.create("Services").add<probe_services>();

    Object& canvas = ui(s, "Canvas", nullptr, {0.5f, 0.5f}, {1080, 1920});
    // Overrides the centred rectangle from ui(): anchors at opposite corners with zero offsets
    // make the canvas fill its whole area.
    canvas.get<UiRect>()->anchor_min = {0, 0};
    canvas.get<UiRect>()->anchor_max = {1, 1};
    canvas.get<UiRect>()->offset_min = canvas.get<UiRect>()->offset_max = {0, 0};
    button(s, "Click button", &canvas, {0.5f, 0.7f}, stats, "button_click", "Click");
    Object& add = button(s, "Add button", &canvas, {0.5f, 0.8f}, stats, "button_add", "+5");
    add.get<Button>()->has_argument = true;
    add.get<Button>()->argument = 5;
    // Shares button_click with the Click button, so a press that got through would show in the
    // same counter.
    button(s, "Locked button", &canvas, {0.5f, 0.9f}, stats, "button_click", "Locked")
        .get<Button>()
        ->interactable = false;
    button(s, "Event button", &canvas, {0.5f, 0.6f}, services, "button_event", "Event");
    Object& caption = ui(s, "Caption", &canvas, {0.5f, 0.1f}, {600, 100});
    auto& caption_text = caption.add<Text>();
    caption_text.set_text("0");
    ui(s, "Volume", &canvas, {0.5f, 0.2f}, {600, 60}).add<Slider>().value = 0.5f;
    Object& panel = ui(s, "Panel", &canvas, {0.5f, 0.5f}, {800, 600});
    panel.get<UiRect>()->blocks_pointer = true;
    panel.set_active(false);
    button(s, "Spawn button", &panel, {0.5f, 0.5f}, stats, "button_spawn", "Spawn");

    stats.stand = &stand;
    stats.markers = {&stand, &rock, &sign};
    stats.helper = &h1;
    stats.helpers = {&h1, &h2};
    stats.caption = &caption_text;
    stats.animator = dice.get<Animator>();
    stats.coin = &coin;
    stats.coins = &coins;
    return true;
}

}  // namespace

const SceneRegistry& tool_scenes() {
    // Built once, on the first call; later calls return a reference to the same registry.
    static const SceneRegistry registry = [] {
        SceneRegistry r = game_scenes();
        r.add(SceneRegistry::no_index, "engine_test", build_engine_test);
        return r;
    }();
    return registry;
}

}  // namespace sky
