/*
 * Runs small scene behaviours through whole runtime frames and checks what they leave on their
 * objects: place and rotation, visibility, text and volume. Each test builds its scene inside the
 * callback given to load, keeps raw pointers to the objects made there, then alternates changes
 * with calls to runtime->frame. Labels and music take their state from services.prefs, so those
 * tests write a setting and look at the component a frame later. The table-driven tests run their
 * rows on one scene and one store, so a row starts from what the row before it left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>

#include "platform/core/runtime.h"
#include "platform/headless/doubles.h"
#include "scene_utils/button_close.h"
#include "scene_utils/camera_scr.h"
#include "scene_utils/create_lvl.h"
#include "scene_utils/lung.h"
#include "scene_utils/music_sound.h"
#include "scene_utils/remove_time.h"
#include "scene_utils/rotate_sc.h"
#include "support/built_scene.h"

namespace sky {
namespace {

struct SceneUtils : ::testing::Test, BuiltScene {};

// The tolerance holds for each axis on its own, not for the distance between the points.
bool near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

TEST_F(SceneUtils, CameraFollowLandsExactlyAndStopsWhilePaused) {
    Object *cam = nullptr, *target = nullptr;
    load([&](Scene& s) {
        target = &s.create("target");
        target->local_position = {0, 0, 1};
        target->local_rotation = euler({0, 90, 0});
        cam = &s.create("cam");
        auto& f = cam->add<camera_scr>();
        f.targer = target;
        f._speed = 0.3f;
        f._speed2 = 100;  // 2 degrees a fixed step
    });
    runtime->frame(0.02);
    // One step along the 1 unit to the target gives 0.3, and 2 of the 90 degrees are turned.
    EXPECT_TRUE(near(cam->position(), {0, 0, 0.3f}));
    EXPECT_NEAR(angle_between(cam->rotation(), euler({0, 2, 0})), 0, 0.01);
    runtime->time().set_time_scale(0);
    for (int i = 0; i < 10; ++i) runtime->frame(0.02);
    EXPECT_TRUE(near(cam->position(), {0, 0, 0.3f}));
    runtime->time().set_time_scale(1);
    // A speed of 5 is far more than the 0.7 left, so a step without a limit would overshoot. The
    // check below asks for exact equality, not nearness.
    cam->get<camera_scr>()->_speed = 5;
    runtime->frame(0.02);
    EXPECT_EQ(cam->position(), target->position());
}

TEST_F(SceneUtils, RotateSpinsPerFrameEvenWhilePausedOrFacesTheCamera) {
    Object *spinner = nullptr, *facer = nullptr;
    load([&](Scene& s) {
        Object& c = s.create("camera");
        c.tag = "camera_fr";
        c.local_position = {0, 0, -5};
        spinner = &s.create("spinner");
        auto& r = spinner->add<rotate_sc>();
        r.y = true;
        r._speed_rotate = 10;
        facer = &s.create("facer");
        facer->local_position = {5, 0, -5};
        facer->add<rotate_sc>().rotate = false;
    });
    // Set before the first frame, so the whole turn comes from paused frames: 3 frames of 10
    // degrees make 30, whatever the frame time.
    runtime->time().set_time_scale(0);
    for (int i = 0; i < 3; ++i) runtime->frame(0.02);
    EXPECT_NEAR(angle_between(spinner->rotation(), euler({0, 30, 0})), 0, 0.01);
    // From x = 5 to the camera at x = 0, with equal y and z, the direction is -x.
    EXPECT_TRUE(near(facer->forward(), {-1, 0, 0}));
}

TEST_F(SceneUtils, RemoveTimeCountsFrameTime) {
    Object *gone = nullptr, *hidden = nullptr, *at_once = nullptr;
    load([&](Scene& s) {
        gone = &s.create("gone");
        auto& a = gone->add<remove_time>();
        a.remove_t = 1;
        // With dest set the object leaves the scene, so it is looked up by path later and its
        // pointer is not used again. Without it, as for the next object, it is only switched off
        // and can be shown again.
        a.dest = true;
        hidden = &s.create("hidden");
        hidden->add<remove_time>().remove_t = 1;
        at_once = &s.create("at_once");
        at_once->add<remove_time>();
    });
    // Quarter seconds add up exactly in floats.
    runtime->frame(0.25);
    EXPECT_FALSE(at_once->active_self());  // remove_t 0: first frame
    runtime->frame(0.25);
    runtime->frame(0.25);
    // Three frames make 0.75 seconds, still short of remove_t.
    EXPECT_NE(runtime->scene()->find_path("/gone"), nullptr);
    runtime->frame(0.25);  // the fourth frame reaches one second
    EXPECT_EQ(runtime->scene()->find_path("/gone"), nullptr);
    EXPECT_FALSE(hidden->active_self());
    // Paused time counts nothing; shown again, it counts a fresh second.
    hidden->set_active(true);
    runtime->time().set_time_scale(0);
    for (int i = 0; i < 10; ++i) runtime->frame(0.25);
    runtime->time().set_time_scale(1);
    // A total kept from the first run would hide it in the first of these frames.
    for (int i = 0; i < 3; ++i) runtime->frame(0.25);
    EXPECT_TRUE(hidden->active_self());
    runtime->frame(0.25);
    EXPECT_FALSE(hidden->active_self());
}

// A label reading "Play" / "Играть" over a scene's own text.
Object& play_label(Scene& s) {
    Object& label = s.create("label");
    // Text that neither language gives, so a test can tell an untouched label from a written one.
    label.add<Text>().set_text("scene text");
    auto& l = label.add<lung>();
    l.rus = "Играть";
    l.eng = "Play";
    return label;
}

TEST_F(SceneUtils, LabelsAndMusicFollowTheProfileEveryFrame) {
    Object *label = nullptr, *music = nullptr;
    load([&](Scene& s) {
        label = &play_label(s);
        music = &s.create("music");
        music->add<AudioSource>();
        music->add<music_sound>();
    });
    // A null language or a music of -1 leaves that setting unwritten. The order matters: settings
    // stay from row to row, and the unknown "fr" comes before any known language, while the
    // scene's own text still stands. Only a music value of 1 silences the source.
    struct Case {
        const char* language;
        int music;
        const char* text;
        float volume;
    } cases[] = {{nullptr, -1, "scene text", 1},
                 {"fr", 0, "scene text", 1},
                 {"rus", 1, "Играть", 0},
                 {"usa", 2, "Play", 1}};
    for (const Case& c : cases) {
        if (c.language) services.prefs.set_string("lunguage", c.language);
        if (c.music >= 0) services.prefs.set_int("music", c.music);
        runtime->frame(0.02);
        EXPECT_EQ(label->get<Text>()->text(), c.text) << (c.language ? c.language : "none");
        EXPECT_EQ(music->get<AudioSource>()->volume, c.volume);
    }
}

// A label leaves its frame steps out while its text stands: whatever could change the text it
// owes still shows in it by the next frame.
TEST_F(SceneUtils, ASettledLabelFollowsEveryChangeItsTextOwes) {
    Object* label = nullptr;
    load([&](Scene& s) { label = &play_label(s); });
    services.prefs.set_string("lunguage", "usa");
    for (int i = 0; i < 3; ++i) runtime->frame(0.02);
    Text& text = *label->get<Text>();
    lung& l = *label->get<lung>();
    // The second row switches to Russian for good, so each later row expects the Russian text.
    // Reordering the rows changes what they should expect.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* text;
    } cases[] = {
        {"another writer", [&] { text.set_text("typed over"); }, "Play"},
        {"the language", [&] { services.prefs.set_string("lunguage", "rus"); }, "Играть"},
        {"an unrelated setting", [&] { services.prefs.set_int("music", 0); }, "Играть"},
        {"its own texts", [&] { l.set_texts("Go", "Вперёд"); }, "Вперёд"},
        {"its text written through reflection",
         [&] {
             std::string why;
             // A failed ASSERT inside a lambda leaves only the lambda; the loop below still goes
             // on to its checks.
             ASSERT_TRUE(class_info<Text>().field("text")->set(text, "reflected", why)) << why;
         },
         "Вперёд"},
        {"switched off and on",
         [&] {
             label->set_active(false);
             // Written while the label is off, so the label has to put its text back once it is on
             // again.
             text.set_text("typed while off");
             label->set_active(true);
         },
         "Вперёд"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        runtime->frame(0.02);
        EXPECT_EQ(text.text(), c.text);
        // The second frame shows that the right text stays, and was not just passing through.
        runtime->frame(0.02);
        EXPECT_EQ(text.text(), c.text);
    }
}

// Music left alone stops being re-applied, yet each write that could change its volume is
// answered by the next frame: the switch, and a write to the volume through reflection.
TEST_F(SceneUtils, SettledMusicFollowsEveryChangeItsVolumeOwes) {
    AudioSource* source = nullptr;
    load([&](Scene& s) {
        Object& music = s.create("music");
        source = &music.add<AudioSource>();
        music.add<music_sound>();
    });
    // Starts silent, so that the first row has a real change to make.
    services.prefs.set_int("music", 1);
    for (int i = 0; i < 3; ++i) runtime->frame(0.02);
    struct Case {
        const char* what;
        std::function<void()> change;
        float volume;
    } cases[] = {
        {"switched on", [&] { services.prefs.set_int("music", 0); }, 1},
        {"a written volume",
         [&] {
             std::string why;
             // The switch still says on, so the written 0.5 must give way to 1.
             ASSERT_TRUE(class_info<AudioSource>().field("volume")->set(*source, 0.5f, why)) << why;
         },
         1},
        {"switched off", [&] { services.prefs.set_int("music", 1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        runtime->frame(0.02);
        EXPECT_EQ(source->volume, c.volume);
        runtime->frame(0.02);
        EXPECT_EQ(source->volume, c.volume);
    }
}

TEST_F(SceneUtils, CloseButtonHidesItsPanel) {
    Object* panel = nullptr;
    load([&](Scene& s) {
        panel = &s.create("panel");
        auto& close = panel->add<button_close>();
        auto& b = s.create("close", panel).add<Button>();
        b.target = &close;
        // The handler is found by this string, so renaming the method means changing it here as
        // well.
        b.method = "button_close_";
    });
    EXPECT_TRUE(press(*panel->child(0)));
    EXPECT_FALSE(panel->active_self());
}

TEST_F(SceneUtils, LevelPointsSnapAboveTheirTerrainPieces) {
    Object *point = nullptr, *loose = nullptr, *holder = nullptr;
    load([&](Scene& s) {
        holder = &s.create("points");
        Object& terrain = s.create("terrain");
        terrain.local_position = {4, 1, 0};
        point = &s.create("p0");
        point->local_position = {7, 3, 0};  // 2 above and 3 beside the piece
        loose = &s.create("p1");
        loose->local_position = {9, 9, 9};
        auto& c = s.create("builder").add<create_lvl>();
        c.points = {point, loose};
        // The second point has no piece at its index: it must stay where it is, and the shorter
        // list must not be read past its end.
        c.terrains = {&terrain};  // fewer pieces than points
        c.all_points = holder;
    });
    runtime->frame(0.02);
    // x moves from 7 to the piece's 4, while the height stays at 3, which is 2 above the piece.
    EXPECT_TRUE(near(point->position(), {4, 3, 0}));
    EXPECT_EQ(point->parent(), holder);
    EXPECT_TRUE(near(loose->position(), {9, 9, 9}));
}

}  // namespace
}  // namespace sky
