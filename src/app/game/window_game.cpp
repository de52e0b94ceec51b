// The game in the window: presses routed as the player makes them, frames run and drawn.
#include "app/game/window_game.h"

#include <unistd.h>

#include <cstdlib>

#include "content/game_speed.h"
#include "content/scenes.h"
#include "platform/gl/advert_layer.h"
#include "platform/gl/notice_layer.h"
#include "platform/gl/shortcuts.h"
#include "platform/ui/widgets.h"

namespace sky {

namespace {

using steady = std::chrono::steady_clock;

// A name that is a whole number is an index: "3" loads scene 3, while "3b" and an empty text are
// looked up as names.
bool load(Runtime& rt, const std::string& scene) {
    char* end = nullptr;
    long index = std::strtol(scene.c_str(), &end, 10);
    return !scene.empty() && !*end ? rt.load(int(index)) : rt.load(scene);
}

}  // namespace

// Members are initialised in the order the header declares them, so there window must come before
// fb, services before rt, and renderer before quality, which asks it for the GL renderer's name.
// Mixing the process id into the seed keeps two games started at the same instant apart.
WindowGame::WindowGame(Window& w, DesktopServices& s, const std::string& scene,
                       std::optional<uint64_t> seed)
    : window(w),
      services(s),
      rt(services.view(), game_scenes()),
      renderer(services.log),
      quality(RenderScale::Settings{.antialias = !software_rasteriser(renderer.gl_renderer())}),
      fb(window.framebuffer_size()) {
    // A new match each run: the generator's fixed default would deal every player the same dice.
    rt.random().reseed(seed ? *seed
                            : uint64_t(steady::now().time_since_epoch().count()) ^
                                  (uint64_t(getpid()) << 32));
    // Set before loading, so that whatever reads the size during the load finds the window's.
    rt.screen_size = fb;
    load(rt, scene);
    pressed_scene = rt.scene_loads();
}

void WindowGame::take_input(const ScheduledInput& tester) {
    window.poll();
    // The size is refreshed before any press is routed, because a press is matched against a
    // layout of this size.
    fb = window.framebuffer_size();
    rt.screen_size = fb;
    // Handled in the order they came, so a press and release within one frame leave no button
    // held.
    for (const PointerEvent& e : window.take_pointer_events()) {
        if (e.kind == PointerEvent::Kind::move) rt.input().move(e.position);
        if (e.kind == PointerEvent::Kind::up) pressed = nullptr;
        if (e.kind == PointerEvent::Kind::down) press_at(e.position);
    }
    // The tester's clicks and keys follow the player's and take the same path through press_at and
    // press_key.
    for (glm::vec2 at : tester.clicks) click(at);
    std::vector<std::string> keys = window.take_keys();
    keys.insert(keys.end(), tester.keys.begin(), tester.keys.end());
    for (const std::string& key : keys) press_key(key);
}

void WindowGame::frame(std::optional<double> fixed_s) {
    // Saves only when focus has just been lost. Going from true to false, the values differ and
    // had_focus becomes false, so the save runs; on regaining focus the assignment gives true and
    // nothing is saved.
    if (bool focused = window.focused(); focused != had_focus && !(had_focus = focused))
        rt.save_match();
    auto now = steady::now();
    const std::chrono::duration<double> since = now - last;
    run_shown_frame(rt, fixed_s ? *fixed_s : since.count());
    // Frames with a fixed step are not reported, so a replayed run's drawing quality doesn't
    // depend on how fast the machine is.
    if (!fixed_s) quality.add_frame(since.count() * 1000);
    last = now;
    // A newly loaded scene means the held button's object may be gone, so the pointer is dropped
    // before the renderer can use it.
    if (rt.scene_loads() != pressed_scene) pressed = nullptr;
    // Ends a tester's click, which has no release event. The 6 set by click falls to 5 in the same
    // turn, so the button is drawn held for five frames and let go on the sixth.
    if (held_frames > 0 && --held_frames == 0) pressed = nullptr;
    // Empty until the first frame has been shown, so that frame runs without sound.
    if (mixer) {
        mixer->effects_volume = effects_volume(*rt.services().prefs);
        mixer->sync(rt);
    }
    // The card and notice are kept in locals because the renderer receives pointers to them, which
    // must stay valid until render returns.
    std::optional<ModalCard> shown = card();
    std::optional<Notice> notice = notice_layer(*rt.services().prefs, fb);
    renderer.render(rt.scene(), {fb.x, fb.y, pressed, rt.time().frame_time(), rt.scene_loads(),
                                 shown ? &*shown : nullptr, notice ? &*notice : nullptr,
                                 quality.world_scale(), quality.antialias()});
}

void WindowGame::first_frame_shown() {
    // Opened only now, so that setting up sound can't delay the first picture.
    mixer = AudioMixer::open(services.log);
    services.first_frame_shown();
}

std::string WindowGame::press_at(glm::vec2 at) {
    // The advert's card gets the press first; if it takes it, nothing reaches the scene and the
    // held button stays as it was.
    if (press_advert_layer(services.adverts, fb, at)) return "the advert's card";
    PointerTarget t = route_press(rt, at);
    pressed = t.button;
    // Kept with the pointer, so frame can tell when the scene it points into has been replaced.
    pressed_scene = rt.scene_loads();
    if (t.kind == PointerTarget::Kind::blocked) return "nothing (a panel takes it)";
    if (t.kind == PointerTarget::Kind::world) return "the board";
    // With blocked and world ruled out, the target is a button and t.button is set.
    const Button* b = t.button->get<Button>();
    return "button " + b->method + " (" + t.button->name + ")";
}

std::string WindowGame::click(glm::vec2 at) {
    std::string reached = press_at(at);
    held_frames = 6;
    return reached;
}

std::string WindowGame::press_key(const std::string& key) {
    if (services.adverts.card()) return "nothing (the advert's card is up)";
    // The button is pressed but not marked as held, so unlike a click it isn't drawn pressed down.
    const Object* o = press_shortcut(rt, key);
    return o ? "button " + o->get<Button>()->method + " (" + o->name + ")" : "nothing";
}

std::optional<ModalCard> WindowGame::card() {
    return advert_layer(services.adverts, services.russian(), fb);
}

}  // namespace sky
