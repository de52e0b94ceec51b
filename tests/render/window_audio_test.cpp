// The game binary in a real window under Xvfb and without any display, and sound through an
// OpenAL loopback device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/scenes.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/ui_layout.h"
#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "support/built_scene.h"
#include "support/xvfb.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const char* name) {
    fs::path p = fs::temp_directory_path() / ("skyloop-render-" + std::to_string(getpid())) / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(GameWindow, WithoutADisplayItSaysSoInOneLineAndExitsCleanly) {
    fs::path dir = scratch("nodisplay");
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(SKYLOOP_GAME) +
                      " --frames 1 --data-dir " + (dir / "data").string() + " >" +
                      (dir / "out").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::string out = read_all(dir / "out");
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
    EXPECT_NE(out.find("scripts/cli play"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST(GameWindow, OpensUnderXvfbAndDrawsFrames) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing (scripts/setup installs it)";
    fs::path dir = scratch("xvfb");
    fs::path shot = dir / "shot.png";
    // Leak checks stay off in the game itself: the X, GLX and ALSA libraries it loads are
    // unloaded at exit, leaving their lifelong allocations unattributable.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(SKYLOOP_GAME) +
                      " --step 20 --frames 20 --size 270x480 --screenshot " + shot.string() +
                      " --data-dir " + (dir / "data").string() + " >" + (dir / "out").string() +
                      " 2>&1";
    int rc = run_under_xvfb(cmd, dir);
    ASSERT_EQ(rc, 0) << read_all(dir / "out");
    Pixels p = read_png(shot.string());
    ASSERT_EQ(p.width, 270);
    ASSERT_EQ(p.height, 480);
    // Something was drawn: the picture is not the black of an untouched framebuffer.
    size_t lit = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4)
        lit += p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2] > 60;
    EXPECT_GT(lit, p.rgba.size() / 8);
}

// The game under Xvfb with these options after the size and the data folder; what it printed.
// Every frame counts 20 ms of game time: Xvfb has no vsync, so wall-clock frames would be
// 2.5 ms on a fast machine and 16 ms on a loaded one.
std::string run_game(const fs::path& dir, const std::string& options) {
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(SKYLOOP_GAME) +
                      " --step 20 --size 540x960 --data-dir " + (dir / "data").string() + " " +
                      options + " >" + (dir / "out").string() + " 2>&1";
    int rc = run_under_xvfb(cmd, dir);
    std::string out = read_all(dir / "out");
    EXPECT_EQ(rc, 0) << out;
    return out;
}

// The text after "NAME: " on the line --print wrote, or "(not printed)".
std::string printed(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
    return "(not printed)";
}

TEST(GameWindow, AClickOnRollThrowsTheDieOfLevelOne) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing (scripts/setup installs it)";
    fs::path dir = scratch("roll");
    // A player who has been to the level list: the menu saved the statistics a match reads
    // (a new profile's health of 0 would lose the match before the first roll).
    {
        fs::create_directories(dir / "data");
        HeadlessServices doubles;
        FileProfileStore profile((dir / "data").string(), doubles.log);
        Services services = doubles.view();
        services.prefs = &profile;
        Runtime menu(services, game_scenes());
        ASSERT_TRUE(menu.load(0));
        menu.frame(0.02);
        ASSERT_TRUE(press(*menu.scene()->find_path("/ui/main_menu/play")));
        ASSERT_GT(profile.get_int("health"), 0);
        ASSERT_TRUE(profile.flush());
    }
    // Where the roll button sits on this screen, and what the die shows before any roll.
    HeadlessServices doubles;
    Runtime level(doubles.view(), game_scenes());
    ASSERT_TRUE(level.load("level_01"));
    level.screen_size = {540, 960};
    level.frame(0.02);
    const Object* roll = level.scene()->find_path("/Canvas/start");
    ASSERT_TRUE(roll && roll->active_in_hierarchy());
    glm::vec2 centre(-1);
    for (const UiElement& e : layout_ui(*level.scene(), level.screen_size))
        if (e.object == roll) centre = (e.screen.min + e.screen.max) * 0.5f;
    ASSERT_GE(centre.x, 0);
    const std::string before = level.scene()->find_path("/Canvas/dice")->get<Text>()->text();

    // Without the click nobody rolls (the human moves first); with it the die shows a face.
    EXPECT_EQ(printed(run_game(dir, "--scene level_01 --frames 60 --print dice"), "dice"), before);
    const std::string click = std::to_string(int(centre.x)) + "," + std::to_string(int(centre.y));
    std::string out =
        run_game(dir, "--scene level_01 --frames 90 --click " + click +
                          "@30 --print dice --screenshot " + (dir / "shot.png").string());
    Pixels shot = read_png((dir / "shot.png").string());
    ASSERT_EQ(shot.width, 540) << "the click's point assumes a 540x960 framebuffer";
    ASSERT_EQ(shot.height, 960);
    const std::string face = printed(out, "dice");
    EXPECT_NE(face, before) << out;
    ASSERT_EQ(face.size(), 1u) << out;
    EXPECT_TRUE(face[0] >= '0' && face[0] <= '6') << face;
}

struct Sound : ::testing::Test, BuiltScene {
    std::unique_ptr<AudioMixer> mixer;

    void SetUp() override {
        mixer = AudioMixer::open_loopback(services.log);
        ASSERT_TRUE(mixer) << "no OpenAL loopback device";
    }
    // Root mean square of `seconds` of output, both channels.
    double rms(double seconds) {
        std::vector<int16_t> out(size_t(seconds * AudioMixer::rate) * 2);
        mixer->render(out.data(), int(out.size() / 2));
        double sum = 0;
        for (int16_t v : out) sum += double(v) * v;
        return std::sqrt(sum / double(out.size())) / 32768.0;
    }
};

AudioSource& source(Scene& s, const char* clip, float volume = 1, bool loop = false) {
    auto& a = s.create(clip).add<AudioSource>();
    a.clip = clip;
    a.volume = volume;
    a.loop = loop;
    return a;
}

TEST_F(Sound, EveryClipIsMadeAndAPlayedOneReachesTheOutput) {
    for (std::string_view name : clip_names())
        EXPECT_GT(synth_clip(name, 22050).size(), 1000u) << name;
    load([](Scene& s) { source(s, "coins"); });
    mixer->sync(*runtime);
    EXPECT_EQ(mixer->playing(), 1);
    EXPECT_GT(rms(0.2), 0.01);
    rms(1.0);  // the clip ends
    mixer->sync(*runtime);
    EXPECT_EQ(mixer->playing(), 0);
    EXPECT_LT(rms(0.1), 1e-4);
}

// The player's effects volume scales every clip but the music, and follows the profile. Each
// level is of the same half second: a new scene starts its voices from the beginning.
TEST_F(Sound, TheEffectsVolumeScalesEffectsAndLeavesTheMusic) {
    for (const char* clip : {"tornado", "music_menu"}) {
        SCOPED_TRACE(clip);
        load([&](Scene& s) { source(s, clip, 1, true); });
        auto level = [&](float effects) {
            runtime->load(0);
            mixer->effects_volume = effects;
            mixer->sync(*runtime);
            return rms(0.5);
        };
        const double full = level(1), half = level(0.5f), none = level(0);
        ASSERT_GT(full, 0.01);
        const bool music = std::string(clip).rfind("music", 0) == 0;
        EXPECT_NEAR(half / full, music ? 1.0 : 0.5, 0.03);
        EXPECT_NEAR(none / full, music ? 1.0 : 0.0, 0.03);
    }
    MemoryProfileStore prefs;
    EXPECT_EQ(effects_volume(prefs), 1.0f) << "a profile without the key plays at full volume";
    for (auto [stored, want] : {std::pair{75, 0.75f}, {0, 0.0f}, {250, 1.0f}, {-5, 0.0f}}) {
        prefs.set_int("effects_volume", stored);
        EXPECT_EQ(effects_volume(prefs), want) << stored;
    }
}

TEST_F(Sound, VolumeIsFollowedAndSourcesStopWhenTheirObjectGoes) {
    AudioSource* music = nullptr;
    load([&](Scene& s) { music = &source(s, "music_menu", 1, true); });
    mixer->sync(*runtime);
    double loud = rms(0.5);
    runtime->load(0);  // a new scene: the old voice ends even where addresses repeat
    music->volume = 0.25f;
    mixer->sync(*runtime);
    EXPECT_EQ(mixer->playing(), 1);
    double quiet = rms(0.5);  // the same half second of the loop, at a quarter of the volume
    EXPECT_GT(loud, 0.01);
    EXPECT_NEAR(quiet / loud, 0.25, 0.03);
    music->object().set_active(false);
    mixer->sync(*runtime);
    EXPECT_EQ(mixer->playing(), 0);
    rms(0.02);  // the mixer's short fade-out
    EXPECT_LT(rms(0.1), 1e-4);
    music->object().set_active(true);  // enabled again: plays on awake again
    mixer->sync(*runtime);
    EXPECT_EQ(mixer->playing(), 1);
}

// Several game frames can run for one picture (a sped-up turn), so a sound may be switched off
// and on again between two syncs: that is a new play, as a new copy would be.
TEST_F(Sound, ASoundSwitchedOffAndOnBetweenTwoFramesShownPlaysAgain) {
    AudioSource* step = nullptr;
    load([&](Scene& s) { step = &source(s, "coins"); });
    mixer->sync(*runtime);
    EXPECT_EQ(mixer->playing(), 1);
    rms(1.0);  // the clip ends
    mixer->sync(*runtime);
    ASSERT_EQ(mixer->playing(), 0);
    step->object().set_active(false);
    step->object().set_active(true);
    mixer->sync(*runtime);
    EXPECT_EQ(mixer->playing(), 1);
    EXPECT_GT(rms(0.2), 0.01);
}

TEST_F(Sound, UnknownClipsPlayNothingAndAreLoggedOnce) {
    EXPECT_EQ(resolve_clip("sound_dice"), "dice");
    EXPECT_EQ(resolve_clip("Menu Music"), "music_menu");
    EXPECT_EQ(resolve_clip("music2"), "music_level");
    load([](Scene& s) {
        source(s, "zzz");
        source(s, "zzz");
        source(s, "step").play_on_awake = false;
    });
    mixer->sync(*runtime);
    mixer->sync(*runtime);
    EXPECT_EQ(mixer->playing(), 0);
    EXPECT_LT(rms(0.1), 1e-4);
    int lines = 0;
    for (const auto& l : services.log.lines) lines += l.text.find("zzz") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace sky
