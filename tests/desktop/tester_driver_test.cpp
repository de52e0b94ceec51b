// The window's tester driver, through the game binary under Xvfb: the --commands language,
// clicks, keys and screenshots on given frames, the button list, and the command line's faults.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl/offscreen.h"
#include "platform/posix/profile_file.h"
#include "support/xvfb.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own. The process id in the path keeps test processes that
// run at once apart, and wiping the folder first means a reused name cannot hand a later case the
// files of an earlier one. The `data` subfolder is made here because run_game() names it as the
// game's data folder and returning_player() writes into it.
fs::path scratch(const char* name) {
    fs::path p = fs::temp_directory_path() / ("skyloop-tester-" + std::to_string(getpid())) / name;
    fs::remove_all(p);
    fs::create_directories(p / "data");
    return p;
}

// A file that cannot be opened gives an empty list, the same as an empty file, so callers that
// expect output must check for it. Line ends are dropped, and a last line without one still
// counts.
std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Ends every line with a newline, the last one too, whether or not the file had it there. That is
// why the tests compare with text ending in "\n".
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// What one run of the game left behind. `code` is the exit status, and -1 in a run without Xvfb
// means that the game did not exit by itself, for example because a signal ended it.
struct GameRun {
    int code = -1;
    std::vector<std::string> out;  // standard output, the driver's answers
    std::string err;
};

// The game in `dir` with a fixed seed, a 540x960 framebuffer and its own data folder, then
// `options`; with `commands`, those lines are its --commands file. `window` false runs it
// without Xvfb, for faults found before any window opens.
GameRun run_game(const fs::path& dir, const std::string& options, const std::string& commands = "",
                 bool window = true) {
    std::string args = options;
    // Empty `commands` add no option at all, which leaves a test free to pass a --commands of its
    // own in `options`, as the one with the missing file does.
    if (!commands.empty()) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the game starts to read the file.
        std::ofstream(dir / "commands") << commands;
        args += " --commands " + (dir / "commands").string();
    }
    // Leak checks stay off in the game: the X, GLX and ALSA libraries it loads keep lifelong
    // allocations.
    std::string game = "ASAN_OPTIONS=detect_leaks=0 " + std::string(SKYLOOP_GAME) +
                       " --seed 7 --size 540x960 --data-dir " + (dir / "data").string() + " " +
                       args + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    GameRun r;
    if (!window) {
        // std::system returns a wait status and not the exit code: the code has to be taken out
        // with WEXITSTATUS, which means something only when WIFEXITED holds.
        const int status = std::system(game.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        r.code = run_under_xvfb(game, dir);
    }
    // Both ways of running send the output to the same two files by shell redirection, so they are
    // read back alike, and only once the game has ended.
    r.out = lines_of(dir / "out");
    r.err = joined(lines_of(dir / "err"));
    return r;
}

// Whether `line` fits `pattern`, where '#' stands for one or more digits, '*' for any run of
// characters and every other character for itself. (std::regex trips GCC's warnings under the
// sanitizers.)
bool fits(std::string_view line, std::string_view pattern) {
    // The match covers the whole line: when the pattern is used up, nothing of the line may be
    // left over.
    if (pattern.empty()) return line.empty();
    const char p = pattern[0];
    pattern.remove_prefix(1);
    if (p == '*') {
        // `i` runs up to and including line.size(), so '*' may stand for nothing, for part of the
        // rest or for all of it.
        for (size_t i = 0; i <= line.size(); ++i)
            if (fits(line.substr(i), pattern)) return true;
        return false;
    }
    if (p == '#') {
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(uint8_t(line[digits]))) ++digits;
        // Takes the longest run of digits first, then gives digits back until the rest fits, but
        // never the last one. For "12" against "#2", taking both leaves nothing for the '2';
        // taking only the "1" fits.
        for (size_t i = digits; i > 0; --i)
            if (fits(line.substr(i), pattern)) return true;
        return false;
    }
    // The test for an empty line comes first, since line[0] must not be read when the line ends
    // before the pattern does.
    return !line.empty() && line[0] == p && fits(line.substr(1), pattern);
}

// The whole numbers in `line`, in order.
std::vector<long> numbers(const std::string& line) {
    // Only digits count, so signs and points merely separate numbers: "270,450" gives 270 and 450,
    // and "2.5" would give 2 and 5. Digits inside names count as well, which matters when a caller
    // picks a number by its place.
    std::vector<long> out;
    for (size_t i = 0; i < line.size();) {
        if (!std::isdigit(uint8_t(line[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && std::isdigit(uint8_t(line[end]))) ++end;
        out.push_back(std::stol(line.substr(i, end - i)));
        i = end;
    }
    return out;
}

// Each line of `got` fits the pattern in the same place of `want`, and no line is missing or
// extra.
void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // Runs to the longer of the two lists. A line that does not fit is reported and the comparison
    // goes on, but the first missing or extra line ends it, because one list has no entry from
    // there on. Each failure prints the whole output for context.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        if (i >= got.size()) {
            ADD_FAILURE() << "missing line " << i << ", wanted " << want[i] << "\n" << joined(got);
            return;
        }
        if (i >= want.size()) {
            ADD_FAILURE() << "extra line " << i << ": " << got[i] << "\n" << joined(got);
            return;
        }
        EXPECT_TRUE(fits(got[i], want[i]))
            << "line " << i << ": " << got[i] << "\nwanted: " << want[i] << "\n"
            << joined(got);
    }
}

// The shell only looks the program up and does not start it; status 0 means that it was found.
bool has_xvfb() { return std::system("command -v xvfb-run >/dev/null") == 0; }

TEST(TesterDriver, ACommandScriptWalksTheMenuAndEveryCommandAnswers) {
    ASSERT_TRUE(has_xvfb()) << "xvfb-run is missing (scripts/setup installs it)";
    fs::path dir = scratch("walk");
    const std::string shot = (dir / "shot.png").string();
    // Apart from `run` and `wait`, no command here moves the game on: the click comes at frame 1,
    // and `run 3` then answers frame 4. The comment and the blank line get no answer, and the `run
    // 5` after `quit` must get none either, so the expected list ends with the shot.
    GameRun r = run_game(dir, "",
                         "# pick a language, then the first lesson\n"
                         "\n"
                         "buttons\n"
                         "click 270,450\n"
                         "run 3\n"
                         "wait button_start\n"
                         "print dice\n"
                         "key Space\n"
                         "print nothing_is_called_this\n"
                         "wait no_such_method 5\n"
                         "shot " +
                             shot +
                             "\n"
                             "quit\n"
                             "run 5\n");
    EXPECT_EQ(r.code, 0) << r.err;
    expect_lines(r.out, {
                            "ok frame 1",
                            "buttons at frame 1: 2",
                            R"(  but_eng *270,450 *english "ENGLISH")",
                            R"(  but_rus *270,540 *russian "РУССКИЙ")",
                            "ok",
                            "ok click 270,450 reached button but_eng (english)",
                            "ok frame 4",
                            "ok button_start can be pressed at frame #, after # frames",
                            "dice: *",
                            "ok",
                            "ok key Space pressed button button_start (start)",
                            "nothing_is_called_this: ",
                            "ok",
                            "error: no_such_method still cannot be pressed at frame #",
                            "ok shot " + shot,
                        });
    // A wait counts the frames it ran from the last one shown, and stops at its bound.
    ASSERT_GE(r.out.size(), 14u);
    const std::vector<long> ready = numbers(r.out[7]), given_up = numbers(r.out[13]);
    ASSERT_EQ(ready.size(), 2u);
    ASSERT_EQ(given_up.size(), 1u);
    // The first wait starts at frame 4, where `run 3` stopped. If the button takes 10 frames, the
    // answer must name frame 14 after 10 frames, and the second wait, bounded by 5, must give up
    // at 19. This also holds the print and key commands between them to no frames at all.
    EXPECT_EQ(ready[0], 4 + ready[1]);
    EXPECT_EQ(given_up[0], ready[0] + 5);
    Pixels png = read_png(shot);
    EXPECT_EQ(png.width, 540);
    EXPECT_EQ(png.height, 960);
}

TEST(TesterDriver, AMalformedCommandAnswersErrorAndTheGameGoesOn) {
    ASSERT_TRUE(has_xvfb()) << "xvfb-run is missing (scripts/setup installs it)";
    fs::path dir = scratch("malformed");
    // scratch() does not make this folder, so the game cannot create a file in it.
    const std::string unwritable = (dir / "no_such_folder" / "x.png").string();
    struct Case {
        std::string line, answer;
    };
    const Case cases[] = {
        {"bogus", "error: unknown command bogus"},
        {"Run 2", "error: unknown command Run"},
        {"run 0", "error: run [N]"},
        {"run -3", "error: run [N]"},
        {"run x", "error: run [N]"},
        {"run 2x", "error: run [N]"},
        {"wait", "error: wait METHOD [N]"},
        {"wait button_start 0", "error: wait METHOD [N]"},
        {"wait button_start many", "error: wait METHOD [N]"},
        {"click", "error: click X,Y"},
        {"click 3", "error: click X,Y"},
        {"click 1,2,3", "error: click X,Y"},
        {"click a,b", "error: click X,Y"},
        {"key", "error: key Space|Enter|Escape|B|1|2|3|Tab|Left|Right|Up|Down"},
        {"key Q", "error: key Space|Enter|Escape|B|1|2|3|Tab|Left|Right|Up|Down"},
        {"key space", "error: key Space|Enter|Escape|B|1|2|3|Tab|Left|Right|Up|Down"},
        {"shot", "error: shot FILE"},
        {"shot " + unwritable, "error: cannot write " + unwritable},
    };
    std::string script;
    // The game reports its first frame before it answers any command, so this line leads the list.
    // From there the script and the expected answers grow together, one answer for each command.
    std::vector<std::string> want = {"ok frame 1"};
    for (const Case& c : cases) {
        script += c.line + "\n";
        want.push_back(c.answer);
    }
    script += "run 2\n";  // and the end of the file ends the game
    // Frame 1 and the two frames of the last command make 3, so none of the refused lines, `run`
    // and `wait` among them, may have let a frame pass.
    want.push_back("ok frame 3");

    GameRun r = run_game(dir, "", script);
    EXPECT_EQ(r.code, 0) << r.err;
    // The answers hold no varying numbers, so they are compared as exact text and not through
    // fits().
    EXPECT_EQ(joined(r.out), joined(want));
    EXPECT_NE(r.err.find("skyloop: cannot write " + unwritable), std::string::npos) << r.err;
}

// A returning player's profile in `dir`'s data folder: lessons done, so the menu shows at once.
void returning_player(const fs::path& dir, const std::string& language) {
    // Call this after scratch(), which would wipe the file, and before run_game(), which starts
    // the game on the same data folder.
    profile_format::Values values;
    values["lunguage"] = language;
    values["lessons"] = int32_t(1);
    std::ofstream((dir / "data" / "profile.dat").string(), std::ios::binary)
        << profile_format::encode(values);
}

TEST(TesterDriver, WhileTheAdvertsCardIsUpItIsTheOnlyButtonAndTakesEveryPress) {
    ASSERT_TRUE(has_xvfb()) << "xvfb-run is missing (scripts/setup installs it)";
    struct Case {
        const char* language;
        const char* countdown;  // the card speaks the profile's language
    };
    for (const Case& c : {Case{"usa", "Reward in # s"}, Case{"rus", "Награда через # с"}}) {
        SCOPED_TRACE(c.language);
        // The language also names the folder, so the two profiles do not share one.
        fs::path dir = scratch(c.language);
        returning_player(dir, c.language);
        // A countdown far longer than the run, however loaded the machine.
        GameRun r = run_game(dir, "--advert-seconds 600",
                             "wait button_play_ads 60\n"
                             "click 132,550\n"
                             "run\n"
                             "buttons\n"
                             "key Space\n"
                             "click 10,10\n"
                             "wait close_open_store 3\n");
        EXPECT_EQ(r.code, 0) << r.err;
        // The '#' within each countdown text takes whatever second the card shows when the buttons
        // are listed. The last wait must fail: with 600 seconds to go, three frames cannot bring
        // the card to where it can be closed.
        expect_lines(r.out,
                     {
                         "ok frame 1",
                         "ok button_play_ads can be pressed at frame #*",
                         "ok click 132,550 reached button button_play_ads (ads_button)",
                         "ok frame #",
                         "buttons at frame #: the advert's card covers the screen",
                         "  (advert card) *#,# *\"" + std::string(c.countdown) + "\", not yet",
                         "ok",
                         "ok key Space pressed nothing (the advert's card is up)",
                         "ok click 10,10 reached the advert's card",
                         "error: close_open_store still cannot be pressed at frame #",
                     });
    }
}

TEST(TesterDriver, ScheduledPressesShotsAndTheButtonListKeepToTheirFrames) {
    ASSERT_TRUE(has_xvfb()) << "xvfb-run is missing (scripts/setup installs it)";
    struct Case {
        const char* name;
        std::vector<std::string> shots;  // --screenshot values, in the case's folder
        std::vector<long> listed;        // the frames the buttons are listed at
    };
    // The buttons are listed once for each frame that has a shot, and at the last frame, 30. Two
    // shots on frame 2 give one listing, and "c.png", which names no frame, is taken at the end
    // and shares the listing of frame 30.
    const Case cases[] = {
        {"no shot", {}, {30}},
        {"a shot on a frame", {"a.png@2"}, {2, 30}},
        {"shots on a frame and at the end", {"a.png@2", "b.png@2", "c.png"}, {2, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses this same folder. As scratch() empties it, an image left by the case
        // before cannot pass for one that this run failed to write.
        fs::path dir = scratch("scheduled");
        std::string options =
            "--step 20 --frames 30 --click 270,450@2 --keys Space@3 --list-buttons --print dice "
            "--stats";
        for (const std::string& s : c.shots) options += " --screenshot " + (dir / s).string();
        GameRun r = run_game(dir, options);
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<long> listed;
        // A listing's header reads like "buttons at frame 2: 2", so its first number is the frame
        // and the second the count of buttons.
        for (const std::string& line : r.out)
            if (fits(line, "buttons at frame #: *")) listed.push_back(numbers(line)[0]);
        EXPECT_EQ(listed, c.listed) << joined(r.out);
        ASSERT_GE(r.out.size(), 2u);
        // The printed value and the statistics come last, in this order. The statistics count 29
        // frames of the 30, because the first has a figure of its own.
        EXPECT_TRUE(fits(r.out[r.out.size() - 2], "dice: *")) << joined(r.out);
        EXPECT_TRUE(fits(r.out.back(),
                         "first frame: # ms; frames: 29, p50 #.## ms, p95 #.## ms; peak RSS: # MB"))
            << r.out.back();
        for (const std::string& s : c.shots) {
            // Cuts "a.png@2" to "a.png". Without an '@', find() returns npos and substr() keeps
            // the whole name, as for "c.png".
            Pixels png = read_png((dir / s.substr(0, s.find('@'))).string());
            EXPECT_EQ(png.width, 540) << s;
            EXPECT_EQ(png.height, 960) << s;
        }
    }
}

TEST(TesterDriver, AFaultyCommandLineIsRefusedInOneLineBeforeAnyWindowOpens) {
    struct Case {
        std::string args, message;
    };
    // run_game() puts these options last on the command line, which is why a bare --frames finds
    // no value after it. The shell splits the text, so '' reaches the game as an empty argument.
    const Case cases[] = {
        {"--bogus", "unknown option --bogus"},
        {"--frames", "--frames needs a value"},
        {"--frames 0", "--frames wants a positive whole number"},
        {"--frames 1x", "--frames wants a positive whole number"},
        {"--seed -1", "--seed wants a whole number"},
        {"--seed 99999999999999999999999", "--seed wants a whole number"},
        {"--step 0", "--step wants milliseconds above 0, at most 1000"},
        {"--step 1001", "--step wants milliseconds above 0, at most 1000"},
        {"--advert-seconds 0", "--advert-seconds wants whole seconds from 1 to 3600"},
        {"--advert-seconds 2.5", "--advert-seconds wants whole seconds from 1 to 3600"},
        {"--size 10", "--size wants WIDTHxHEIGHT"},
        {"--size 0x5", "--size wants WIDTHxHEIGHT"},
        {"--screenshot ''", "--screenshot wants FILE or FILE@FRAME"},
        {"--click 1,2", "--click wants X,Y@FRAME"},
        {"--click 1@2", "--click wants X,Y@FRAME"},
        {"--keys Space", "--keys wants KEY@FRAME"},
        {"--keys Q@3",
         "--keys knows Space, Enter, Escape, B, 1, 2, 3, Tab, Left, Right, Up and Down, not Q"},
        // The first fault is the one named.
        {"--stats --frames -2 --bogus", "--frames wants a positive whole number"},
    };
    fs::path dir = scratch("faulty");
    for (const Case& c : cases) {
        // One folder serves every case, since the shell's redirection empties the output files
        // anew at each run.
        GameRun r = run_game(dir, c.args, "", false);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args << "\n" << joined(r.out);
        // Equality, and not a search, holds the game to a single line on standard error.
        EXPECT_EQ(r.err, "skyloop: " + c.message + "\n") << c.args;
    }
    ASSERT_TRUE(has_xvfb()) << "xvfb-run is missing (scripts/setup installs it)";
    const std::string missing = (dir / "no_such_commands").string();
    // An unreadable command file is tested with a window, so standard error is only searched for
    // the message, as other lines may stand beside it. The exit code is still 2 and no answer may
    // have been printed.
    GameRun r = run_game(dir, "--commands " + missing);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.out.empty()) << joined(r.out);
    EXPECT_NE(r.err.find("skyloop: cannot read commands from " + missing + "\n"), std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace sky
