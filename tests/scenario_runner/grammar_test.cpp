// The scenario format against the engine's test scene: every command and path form, and the
// exact report lines and exit codes that fault reports rely on.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/scenario/scenario.h"
#include "tools/tool_scenes.h"

namespace sky {
namespace {

struct Outcome {
    int code;
    // The whole report, dumps included, with its closing newline, so an equality check also
    // catches extra output.
    std::string out;
};

// Runs one script entirely in memory. Nothing is loaded beforehand, which lets a test reach the
// state where no scene exists; a test that needs the scene goes through on_scene.
Outcome run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    ScenarioResult r = run_scenario(in, out, tool_scenes());
    return {r.exit_code, out.str()};
}

// Runs `lines` after loading the test scene.
Outcome on_scene(const std::string& lines) { return run("load engine_test\n" + lines + "\n"); }

TEST(ScenarioGrammar, ReportsOkWithTheNumberOfExpectations) {
    // Only expect lines are counted: the comment, the blank line, the indented load and the frames
    // command leave the total at 2.
    Outcome o =
        run("# a comment\n\n  load engine_test  \nexpect #scene == \"engine_test\"\n"
            "frames 2\nexpect @MainCamera:probe_stats.clicks == 0\n");
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "ok: 2 expectations\n");
}

TEST(ScenarioGrammar, FailedExpectationStopsWithTheLineAndTheValueGot) {
    Outcome o = on_scene(
        "press /Canvas/Click button\n"
        "expect @MainCamera:probe_stats.clicks == 2\n"
        "expect @MainCamera:probe_stats.clicks == 1");
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "FAIL line 3: expect @MainCamera:probe_stats.clicks == 2: got 1\n");

    // A string is reported in quotes, so the text "0" can be told from the number 0.
    o = on_scene("expect /Canvas/Caption.text != \"0\"");
    EXPECT_EQ(o.out, "FAIL line 2: expect /Canvas/Caption.text != \"0\": got \"0\"\n");
    // A list is reported whole, even though only its length and second element differ from the
    // expected one.
    o = on_scene("expect @MainCamera:probe_stats.weights == [0.5]");
    EXPECT_EQ(o.out,
              "FAIL line 2: expect @MainCamera:probe_stats.weights == [0.5]: got [0.5, "
              "0.25]\n");
    // A missing child at the end of a path reads as null, so this is a failed expectation with
    // exit 1. Reading a property through a missing child is an error with exit 2 instead, as with
    // /Board.child[9].name in the table of unresolvable paths.
    o = on_scene("expect /Coins.child[0] present");
    EXPECT_EQ(o.out, "FAIL line 2: expect /Coins.child[0] present: got null\n");
    // When an object is there against expectation, the value reported is its path.
    o = on_scene("expect /Board/Stand missing");
    EXPECT_EQ(o.out, "FAIL line 2: expect /Board/Stand missing: got \"/Board/Stand\"\n");
}

// Lines that are not the format: the file does not run at all (even a failing expectation
// before the mistake), and the report names the line.
TEST(ScenarioGrammar, SyntaxErrorsExitTwoNamingTheLine) {
    // Each entry breaks one rule of the format. Several sit just past a limit: 4294967296 is one
    // more than an unsigned 32-bit value holds, 2147483648 one more than a signed one, and 24:00
    // is past the last hour and the last offset. 2026-02-30 has the right shape but is no calendar
    // day. Operators need spaces around them, a step must be a plain number above zero, and the
    // script text a\nb is refused because backslash-n is not an accepted escape.
    const char* bad[] = {
        "jump 3",
        "load",
        "seed -1",
        "seed x",
        "random",
        "random 1 two",
        "random 4294967296",
        "frames",
        "frames -1",
        "frames 3 0",
        "frames 3 1/60",
        "frames 1 2 3",
        "seconds",
        "seconds x",
        "until",
        "until @MainCamera:probe_stats.clicks == 1 within x",
        "until @MainCamera:probe_stats.clicks==1",
        "set @MainCamera:probe_stats.clicks 3",
        "set @MainCamera:probe_stats.clicks = three",
        "set @MainCamera:probe_stats.scores = [1, 2",
        "set @MainCamera:probe_stats.title = \"open",
        "set @MainCamera:probe_stats.title = \"a\\nb\"",
        "call @MainCamera:probe_stats",
        "call @MainCamera",
        "press",
        "press MainCamera",
        "tap @",
        "expect",
        "expect @MainCamera:probe_stats.clicks",
        "expect @MainCamera:probe_stats.clicks == 1 2",
        "expect @MainCamera:probe_stats.clicks = 1",
        "expect @MainCamera:probe_stats.scores[x] == 1",
        "expect @MainCamera:probe_stats.scores[-1] == 1",
        "expect @MainCamera:probe_stats. == 1",
        "expect @MainCamera:.clicks == 1",
        "expect //Board.name == 1",
        "expect &.name == 1",
        "expect #prefs == 1",
        "expect #prefs. == 1",
        "expect @MainCamera:probe_stats.clicks == 1 present",
        "dump",
        "prefs",
        "prefs set coins",
        "prefs set coins 1.5",
        "prefs set coins 2147483648",
        "prefs clear now",
        "clock set 2026-12-22",
        "clock set 2026-02-30T10:00:00Z",
        "clock set 2026-12-22T24:00:00Z",
        "clock advance -5",
        "clock tz 3",
        "clock tz +24:00",
        "nettime maybe",
        "nettime set yesterday",
        "ads ready yes",
        "ads skip",
        "events",
        "events clear all",
    };
    for (const char* line : bad) {
        Outcome o = on_scene(std::string("expect #scene == 1\n") + line);
        EXPECT_EQ(o.code, 2) << line << "\n" << o.out;
        // rfind with position 0 can match only at the start, so this is a prefix test. It pins the
        // line number and the echoed line but leaves the wording of the reason free.
        EXPECT_EQ(o.out.rfind(std::string("ERROR line 3: ") + line + ": ", 0), 0u) << line << "\n"
                                                                                   << o.out;
    }
}

// Paths that are well formed but name nothing: exit 2 with the reason.
TEST(ScenarioGrammar, UnresolvablePathsExitTwoWithTheReason) {
    // Pairs a line with a fragment of the reason it must give. Indexes count from zero: with two
    // probe_helper components, [2] is the first one out of range, and in [1, "x"] the bad value is
    // element 1. Type mismatches belong here too: "clicks = 1.5" is well formed, and only the
    // field it names makes it wrong. A list literal cannot hold object paths, so markers must be
    // filled one element at a time.
    struct Case {
        const char* line;
        const char* why;
    } cases[] = {
        {"expect /Nope.active == true", "no object /Nope"},
        {"expect /Board/Nope.active == true", "no object /Board/Nope"},
        {"expect @Nope.name == \"x\"", "no active object tagged \"Nope\""},
        {"expect &Nothing.name == \"x\"", "only 0 objects carry Nothing, no [0]"},
        {"expect &probe_helper[2].name == \"x\"", "only 2 objects carry probe_helper, no [2]"},
        {"expect /Board.child[9].name == \"x\"", "/Board has no child [9] (it has 5)"},
        {"expect /Board.parent.name == \"x\"", "/Board has no parent"},
        {"expect @MainCamera:probe_stats.scores[3] == 1",
         "@MainCamera:probe_stats.scores has no [3] (its size is 3)"},
        {"expect @MainCamera:Nope.x == 1", "@MainCamera has no component Nope"},
        {"expect @MainCamera:probe_stats.nope == 1", "probe_stats has no field \"nope\""},
        {"expect /Board.nope == 1", "an object has no property \"nope\""},
        {"expect /Board/Stand.value == 1", "/Board/Stand has no Slider"},
        {"expect /Board/Stand.text == \"\"", "/Board/Stand has no Text or Text3D"},
        {"expect /Board.anim.run == true", "/Board has no Animator"},
        {"expect #nope == 1", "unknown #nope"},
        {"expect #events[0] == \"x\"", "#events has no [0] (its size is 0)"},
        {"expect #notifications[0].title == \"x\"", "#notifications has no [0]"},
        {"expect @MainCamera:probe_stats.clicks.name == 1",
         "@MainCamera:probe_stats.clicks has no .name"},
        {"expect @MainCamera:probe_stats.clicks[0] == 1",
         "@MainCamera:probe_stats.clicks is not a list"},
        {"expect @MainCamera:probe_stats.title < 3", "only numbers are ordered"},
        {"set @MainCamera:probe_stats.clicks = 1.5", "clicks expects an integer"},
        {"set @MainCamera:probe_stats.helper = /Board", "helper expects a component"},
        {"set @MainCamera:probe_stats.helper = @MainCamera:probe_stats",
         "helper expects a component of class probe_helper"},
        {"set @MainCamera:probe_stats.scores = [1, \"x\"]", "element 1 expects an integer"},
        {"set /Board.position = [1, 2]", ".position expects [x, y, z]"},
        {"set @MainCamera:probe_stats.markers = [/Board]", "not a value: \"/Board\""},
        {"set /Board.child_count = 3", ".child_count cannot be set"},
        {"set #scene = 3", "can be set"},
        {"call @MainCamera:probe_stats.nope", "probe_stats has no button method \"nope\""},
        {"call @MainCamera:probe_stats.button_add", "button_add takes an int argument"},
        {"call @MainCamera:probe_stats.button_click 3", "button_click takes no argument"},
        {"call @MainCamera.button_click", "@MainCamera is an object"},
        {"press /Board", "/Board has no Button"},
        {"load 99", "no scene with build index 99"},
        {"load nowhere", "no scene named \"nowhere\""},
    };
    for (auto& c : cases) {
        Outcome o = on_scene(c.line);
        EXPECT_EQ(o.code, 2) << c.line << "\n" << o.out;
        std::string head = std::string("ERROR line 2: ") + c.line + ": ";
        EXPECT_EQ(o.out.rfind(head, 0), 0u) << o.out;
        EXPECT_NE(o.out.find(c.why), std::string::npos) << c.line << "\n" << o.out;
    }
    // Uses run directly, because on_scene would load a scene and hide this error.
    Outcome o = run("expect /Board.name == \"Board\"\n");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.out.find("no scene is loaded"), std::string::npos) << o.out;
}

// Each path form reads what it names in the test scene.
TEST(ScenarioGrammar, PathFormsResolveAgainstTheTestScene) {
    // The less obvious rules among these lines: numbers compare with a small tolerance, so 1.5
    // equals 1.50004 but not 1.5002. An index such as &Button[4] also reaches objects that are
    // inactive through their parent. active takes the parents into account, active_self does not,
    // so the Spawn button has false and true. A null partway along a path satisfies missing, as in
    // last_hit.name. An unset pref is missing and yet equals both 0 and the empty string.
    const char* holds[] = {
        // OBJECT forms
        "expect @MainCamera.name == \"Main Camera\"",
        "expect /Main Camera.name == \"Main Camera\"",
        "expect /Board/Helper 2.name == \"Helper 2\"",
        "expect &probe_helper.name == \"Helper\"",
        "expect &probe_helper[1].name == \"Helper 2\"",
        "expect &Button[2].name == \"Locked button\"",
        "expect &Button[4].name == \"Spawn button\"",
        "expect /Board.child[2].name == \"Sign\"",
        "expect /Board/Sign.parent.name == \"Board\"",
        "expect /Board.child[0].parent.child[1].name == \"Rock\"",
        "expect @MainCamera:probe_stats.stand.name == \"Stand\"",
        "expect @MainCamera:probe_stats.markers[2].name == \"Sign\"",
        "expect @stand == /Board/Stand",
        "expect /Board/Stand present",
        "expect /Board/Nope missing",
        // COMPONENT forms
        "expect @MainCamera:probe_stats.helper.level == 1",
        "expect @MainCamera:probe_stats.helper:probe_helper.level == 1",
        "expect @MainCamera:probe_stats.helpers[1].level == 2",
        "expect @MainCamera:probe_stats.helpers[1].owner.clicks == 0",
        "expect @MainCamera:probe_stats.helper == /Board/Helper:probe_helper",
        "expect @MainCamera:probe_stats.caption.text == \"0\"",
        "expect @MainCamera:probe_stats.caption.active == true",
        "expect @MainCamera:probe_stats.helper.name == \"Helper\"",
        // fields of each kind, elements, whole arrays, counts
        "expect @MainCamera:probe_stats.clicks == 0",
        "expect @MainCamera:probe_stats.speed == 1.5",
        "expect @MainCamera:probe_stats.speed == 1.50004",
        "expect @MainCamera:probe_stats.speed != 1.5002",
        "expect @MainCamera:probe_stats.speed > 1",
        "expect @MainCamera:probe_stats.speed >= 1.5",
        "expect @MainCamera:probe_stats.speed <= 1.5",
        "expect @MainCamera:probe_stats.clicks < 1",
        "expect @MainCamera:probe_stats.paused == false",
        "expect @MainCamera:probe_stats.title == \"probe\"",
        "expect @MainCamera:probe_stats.scores == [1, 2, 3]",
        "expect @MainCamera:probe_stats.scores[1] == 2",
        "expect @MainCamera:probe_stats.scores.count == 3",
        "expect @MainCamera:probe_stats.weights == [0.5, 0.25]",
        "expect @MainCamera:probe_stats.flags == [true, false]",
        "expect @MainCamera:probe_stats.flags[1] == false",
        "expect @MainCamera:probe_stats.skins == [\"wood\", \"stone\"]",
        "expect @MainCamera:probe_stats.markers[0] == /Board/Stand",
        "expect @MainCamera:probe_stats.scores[0] == @MainCamera:probe_stats.helper.level",
        "expect @MainCamera:probe_stats.scores[2] > @MainCamera:probe_stats.speed",
        "expect /Pointer:probe_pointer.last_hit == null",
        "expect /Pointer:probe_pointer.last_hit missing",
        "expect /Pointer:probe_pointer.last_hit.name missing",
        // object properties
        "expect /Canvas/Panel.active == false",
        "expect /Canvas/Panel/Spawn button.active == false",
        "expect /Canvas/Panel/Spawn button.active_self == true",
        "expect /Board.child_count == 5",
        "expect /Board/Sign.text == \"Welcome\"",
        "expect /Canvas/Click button.text == \"Click\"",
        "expect /Canvas/Volume.value == 0.5",
        "expect /Board/Stand.position == [-2, 0, 0]",
        "expect /Board/Stand.position[0] == -2",
        "expect /Board/Stand.local_scale == [1, 1, 1]",
        "expect /Board/Stand.texture == \"wood\"",
        "expect /Board/Rock.texture == \"\"",
        "expect /Dice.anim.rolling == false",
        "expect /Dice.anim_trigger.roll == 0",
        // specials
        "expect #scene == \"engine_test\"",
        "expect #timescale == 1",
        "expect #url == null",
        "expect #url missing",
        "expect #events == []",
        "expect #events.count == 0",
        "expect #log.count == 0",
        "expect #notifications.count == 0",
        "expect #prefs.coins missing",
        "expect #prefs.coins == 0",
        "expect #prefs.coins == \"\"",
    };
    for (const char* line : holds) {
        // Each entry is a script of its own with its own load, so entries may be added, removed or
        // reordered freely.
        Outcome o = on_scene(line);
        EXPECT_EQ(o.code, 0) << line << "\n" << o.out;
    }
}

TEST(ScenarioGrammar, SetAssignsFieldsElementsArraysAndProperties) {
    // Later lines build on earlier ones, so order matters. Once helper points at Helper 2, setting
    // helper.level to 9 changes that object's own component, and the link is set to null only
    // afterwards. clicks becomes 3 because weights was just given three elements. Raising Board by
    // 1 takes Stand from [-2, 0, 0] to [-2, 1, 0], so position is in world space and includes the
    // parent's move.
    Outcome o = on_scene(R"(set @MainCamera:probe_stats.clicks = -7
expect @MainCamera:probe_stats.clicks == -7
set @MainCamera:probe_stats.speed = 2
expect @MainCamera:probe_stats.speed == 2.0
set @MainCamera:probe_stats.total = 0.125
expect @MainCamera:probe_stats.total == 0.125
set @MainCamera:probe_stats.paused = true
expect @MainCamera:probe_stats.paused == true
set @MainCamera:probe_stats.title = "say \"hi\" \\ bye"
expect @MainCamera:probe_stats.title == "say \"hi\" \\ bye"
set @MainCamera:probe_stats.scores[2] = 30
expect @MainCamera:probe_stats.scores == [1, 2, 30]
set @MainCamera:probe_stats.scores = []
expect @MainCamera:probe_stats.scores.count == 0
set @MainCamera:probe_stats.weights = [1, 2.5, -3]
expect @MainCamera:probe_stats.weights == [1, 2.5, -3]
set @MainCamera:probe_stats.flags = [false, false, true]
expect @MainCamera:probe_stats.flags[2] == true
set @MainCamera:probe_stats.skins[0] = "glass"
expect @MainCamera:probe_stats.skins[0] == "glass"
set @MainCamera:probe_stats.stand = /Board/Rock
expect @MainCamera:probe_stats.stand.name == "Rock"
set @MainCamera:probe_stats.markers = [null, null]
set @MainCamera:probe_stats.markers[0] = /Board/Sign
expect @MainCamera:probe_stats.markers[0] == /Board/Sign
expect @MainCamera:probe_stats.markers[1] == null
set @MainCamera:probe_stats.helper = /Board/Helper 2:probe_helper
expect @MainCamera:probe_stats.helper.level == 2
set @MainCamera:probe_stats.helper.level = 9
expect /Board/Helper 2:probe_helper.level == 9
set @MainCamera:probe_stats.helper = null
expect @MainCamera:probe_stats.helper missing
set @MainCamera:probe_stats.clicks = @MainCamera:probe_stats.weights.count
expect @MainCamera:probe_stats.clicks == 3
set /Canvas/Panel.active = true
expect /Canvas/Panel/Spawn button.active == true
set /Canvas/Panel.active_self = false
expect /Canvas/Panel.active == false
set /Board.position = [0, 1, 0]
expect /Board/Stand.position == [-2, 1, 0]
set /Board/Stand.position = [5, 5, 5]
expect /Board/Stand.position == [5, 5, 5]
set /Board/Stand.local_scale = [2, 2, 2]
expect /Board/Stand.local_scale == [2, 2, 2]
set /Canvas/Caption.text = "<color=#ff0000ff>hi</color>"
expect @MainCamera:probe_stats.caption.text == "<color=#ff0000ff>hi</color>"
set /Board/Sign.text = "Bye"
expect /Board/Sign.text == "Bye"
set /Canvas/Volume.value = 1
expect /Canvas/Volume.value == 1)");
    EXPECT_EQ(o.code, 0) << o.out;
    // The exact total proves that the script ran to its end and that set lines are not counted. An
    // expect added to or removed from the script changes this number.
    EXPECT_EQ(o.out, "ok: 25 expectations\n");
}

TEST(ScenarioGrammar, CallPressAndTap) {
    // The count of 9 is the 3 left by the two calls, plus 1 from Click and 5 from Add. Pressing a
    // locked button, or one in an inactive panel, does nothing and is not an error; the same Spawn
    // press works once the panel is active. A cleared coin stays present until the next frame. The
    // first tap has not registered after the 0.001 s frame but has after the 0.01 s one, while a
    // single 0.02 s frame is enough for the second. The last five frames show that a tap counts
    // once.
    Outcome o = on_scene(R"(call @MainCamera:probe_stats.button_add 4
expect @MainCamera:probe_stats.clicks == 4
call @MainCamera:probe_stats.button_add -1
expect @MainCamera:probe_stats.clicks == 3
call /Board/Helper 2:probe_helper.button_level_up
expect &probe_helper[1]:probe_helper.level == 3
press /Canvas/Click button
press /Canvas/Add button
expect /Canvas/Caption.text == "9"
press /Canvas/Locked button
press /Canvas/Panel/Spawn button
expect @MainCamera:probe_stats.clicks == 9
expect /Coins.child_count == 0
set /Canvas/Panel.active = true
press /Canvas/Panel/Spawn button
expect /Coins.child_count == 1
expect &probe_helper[2].parent.name == "Coins"
expect /Coins/Coin/Shine.name == "Shine"
call @MainCamera:probe_stats.button_clear_coins
expect /Coins/Coin present
frames 1
expect /Coins/Coin missing
tap /Board/Rock
expect /Pointer:probe_pointer.taps == 0
frames 1 0.001
expect /Pointer:probe_pointer.taps == 0
frames 1 0.01
expect /Pointer:probe_pointer.taps == 1
expect /Pointer:probe_pointer.last_tag == "rock"
tap @stand
frames 1 0.02
expect /Pointer:probe_pointer.last_hit == /Board/Stand
expect /Pointer:probe_pointer.last_tag == "stand"
frames 5 0.02
expect /Pointer:probe_pointer.taps == 2)");
    EXPECT_EQ(o.code, 0) << o.out;
}

TEST(ScenarioGrammar, FramesSecondsAndUntilCountUnscaledTime) {
    // The dice rolls once a fixed step (0.02 s) while rolls are owed; `until` runs at least one
    // frame.
    Outcome o = on_scene(R"(call /Dice:probe_dice.button_roll_many 1000
frames 10 0.02
expect /Dice:probe_dice.rolls_left == 990
seconds 1 0.02
expect /Dice:probe_dice.rolls_left == 940
seconds 1
expect /Dice:probe_dice.rolls_left == 890
frames 0
expect /Dice:probe_dice.rolls_left == 890
until /Dice:probe_dice.rolls_left <= 880 dt 0.02
expect /Dice:probe_dice.rolls_left == 880
until /Dice:probe_dice.rolls_left == 870 within 1 dt 0.02
until /Dice:probe_dice.rolls_left == 860 dt 0.02 within 1
call @MainCamera:probe_stats.button_pause
expect #timescale == 0
seconds 2
expect /Dice:probe_dice.rolls_left == 860
call @MainCamera:probe_stats.button_pause
until #timescale == 1 dt 0.02
expect /Dice:probe_dice.rolls_left == 859
expect /Dice.anim_trigger.roll == 141)");
    EXPECT_EQ(o.code, 0) << o.out;

    // A condition that never holds fails once the unscaled limit has passed, with its value.
    o = on_scene(
        "call @MainCamera:probe_stats.button_pause\n"
        "call /Dice:probe_dice.button_roll\n"
        "until /Dice:probe_dice.last == 3 within 0.5\n"
        "expect #scene == 0");
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "FAIL line 4: until /Dice:probe_dice.last == 3 within 0.5: got 0\n");
}

TEST(ScenarioGrammar, QueuedRandomValuesAnswerDrawsAndOutOfBoundsFails) {
    // Three values are queued for four rolls. The first three come back in queue order; the fourth
    // is drawn from the generator, so only its lower bound is checked.
    Outcome o = on_scene(R"(seed 42
random 6 1 3
call /Dice:probe_dice.button_roll_many 4
frames 4 0.02
expect /Dice:probe_dice.history[0] == 6
expect /Dice:probe_dice.history[1] == 1
expect /Dice:probe_dice.history[2] == 3
expect /Dice:probe_dice.history[3] >= 1)");
    EXPECT_EQ(o.code, 0) << o.out;

    // Same seed, same draws.
    auto draws = [] {
        // The dump puts the rolled history into the report, so comparing two reports compares the
        // draws themselves. No particular sequence is pinned, only that the seed repeats it.
        return on_scene(
                   "seed 7\ncall /Dice:probe_dice.button_roll_many 20\nframes 20 0.02\n"
                   "dump /Dice:probe_dice.history")
            .out;
    };
    EXPECT_EQ(draws(), draws());

    o = on_scene("random 7\ncall /Dice:probe_dice.button_roll\nframes 3 0.02\nexpect #scene == 0");
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "FAIL line 4: frames 3 0.02: queued value 7 outside the draw's bounds 1..6\n");
}

TEST(ScenarioGrammar, ServicesCommandsAndSpecials) {
    // The prefs are set before the second load, so they must outlive a scene change for
    // probe_services to read them. ads complete pays a reward even with no new watch call before
    // it, which is how rewards reaches 2 after the early close. Reminders are due one day ahead,
    // in the zone's local time: 10:00:00Z plus 90.5 s is 10:01:30.500Z, and at +03:00 that gives
    // 13:01:30.500 on the next day.
    Outcome o = on_scene(R"(prefs set coins 40
prefs set player "Ann Lee"
expect #prefs.coins == 40
expect #prefs.player == "Ann Lee"
expect #prefs.coins present
load engine_test
frames 1
expect /Services:probe_services.coins == 40
expect /Services:probe_services.player == "Ann Lee"
set /Services:probe_services.coins = 41
call /Services:probe_services.button_save
expect #prefs.coins == 41
expect #log.count == 1
expect #log[0] == "saved 41 coins"
prefs clear
expect #prefs.coins missing
expect #prefs.player == ""
call /Services:probe_services.button_event
press /Canvas/Event button
call /Services:probe_services.button_level_event 3
expect #events == ["probe_pressed", "probe_pressed", "probe_level_3"]
expect #events.count == 3
expect #events[2] == "probe_level_3"
events clear
expect #events.count == 0
call /Services:probe_services.button_open_url
expect #url == "https://example.com/skyloop"
call /Services:probe_services.button_watch
ads complete
expect /Services:probe_services.rewards == 1
ads ready true
call /Services:probe_services.button_watch
ads close-early
expect /Services:probe_services.rewards == 1
ads complete
expect /Services:probe_services.rewards == 2
clock tz +03:00
call /Services:probe_services.button_remind
clock set 2026-12-22T10:00:00Z
clock advance 90.5
call /Services:probe_services.button_remind
expect #notifications.count == 2
expect #notifications[0].title == "Skyloop"
expect #notifications[0].body == "Your daily bonus is waiting"
expect #notifications[0].time == "2025-12-23T13:00:00"
expect #notifications[1].time == "2026-12-23T13:01:30.500")");
    EXPECT_EQ(o.code, 0) << o.out;
}

// Trusted time follows the device clock until `nettime set` pins it; time passing
// (`clock advance`) moves both.
TEST(ScenarioGrammar, ClockAndNetworkTime) {
    // Each nettime ok or fail delivers a report at once, without a frame, so three oks and a fail
    // make 4. The pinned time, midnight at +03:00, is 21:00:00Z on 2025-12-31; the later clock set
    // leaves it alone and the 60 s advance moves it to 21:01:00Z, which is 1767214860000 ms. The
    // last outcome is remembered: a request made after fail is answered with failure on the next
    // frame. After that, ok itself and the final request bring the count from 5 to 7.
    Outcome o = on_scene(R"(frames 1
nettime ok
expect /Services:probe_services.time_reports == 1
expect /Services:probe_services.time_ok == true
expect /Services:probe_services.time_ms == 1766397600000
clock set 2026-12-22T10:00:00Z
nettime ok
expect /Services:probe_services.time_ms == 1797933600000
nettime set 2026-01-01T00:00:00+03:00
clock set 2027-05-05T05:05:05Z
clock advance 60
nettime ok
expect /Services:probe_services.time_ms == 1767214860000
nettime fail
expect /Services:probe_services.time_ok == false
expect /Services:probe_services.time_reports == 4
call /Services:probe_services.button_ask_time
frames 1
expect /Services:probe_services.time_reports == 5
expect /Services:probe_services.time_ok == false
nettime ok
call /Services:probe_services.button_ask_time
frames 2
expect /Services:probe_services.time_reports == 7
expect /Services:probe_services.time_ok == true)");
    EXPECT_EQ(o.code, 0) << o.out;
}

TEST(ScenarioGrammar, DumpPrintsValuesAndComponentsAsJson) {
    // A component prints as a JSON object of its fields, with a reference inside it shown as a
    // path from the root. A dumped object prints only its path, not its contents. The label on the
    // left repeats the path as the script wrote it, and dumps add nothing to the number of
    // expectations.
    Outcome o = on_scene(
        "dump /Board/Helper 2:probe_helper\n"
        "dump @MainCamera:probe_stats.weights\n"
        "dump /Board/Sign.text\n"
        "dump /Board/Stand");
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_EQ(o.out,
              "/Board/Helper 2:probe_helper = {\n"
              "  \"level\": 2,\n"
              "  \"owner\": \"/Main Camera:probe_stats\"\n"
              "}\n"
              "@MainCamera:probe_stats.weights = [0.5, 0.25]\n"
              "/Board/Sign.text = \"Welcome\"\n"
              "/Board/Stand = \"/Board/Stand\"\n"
              "ok: 0 expectations\n");
}

TEST(ScenarioGrammar, ReloadingTheSceneLeavesNoStaleServiceHandlers) {
    // The reload is started by a button method of the very component that it replaces. The network
    // answer and the ad completion come afterwards, and the counters are read from the new scene's
    // component: 1 in each means that its handler is in place and ran exactly once.
    Outcome o = on_scene(R"(frames 1
call /Services:probe_services.button_reload
frames 1
nettime ok
ads complete
expect /Services:probe_services.time_reports == 1
expect /Services:probe_services.rewards == 1)");
    EXPECT_EQ(o.code, 0) << o.out;
}

}  // namespace
}  // namespace sky
