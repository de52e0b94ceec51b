#pragma once
// The window's command line:
//
//   skyloop [--scene NAME|INDEX] [--size WxH] [--data-dir DIR] [--seed N] [--step MS]
//           [--frames N] [--screenshot FILE[@FRAME]]... [--click X,Y@FRAME]...
//           [--keys KEY@FRAME]... [--list-buttons] [--print NAME] [--stats]
//           [--commands FILE] [--local-time] [--advert-seconds S]
//   skyloop --show-due-reminders [--data-dir DIR]
//
// Every run draws new dice unless --seed N fixes the generator's seed. The rest is for smoke
// tests, walkthroughs and measurements:
//   --step MS          each frame counts MS milliseconds of game time, whatever the wall clock
//                      says, so a run with a seed replays frame for frame (the house
//                      advert's countdown alone keeps to the wall clock)
//   --frames N         stop after N frames
//   --screenshot FILE  write the last frame as PNG; FILE@FRAME writes that frame instead
//                      (repeatable)
//   --click X,Y@FRAME  press the pointer at a framebuffer point (pixels from the top-left) on a
//                      frame, as the mouse would (repeatable)
//   --keys KEY@FRAME   press a key on a frame, as the keyboard would: Space, Enter, Escape, B,
//                      1, 2, 3 (repeatable)
//   --list-buttons     at every screenshot and at exit, list the buttons a player could press
//                      now: method, centre in framebuffer pixels, object and label (or only
//                      the advert card's button while that card is up)
//   --print NAME       write the text of the first object called NAME at exit
//   --stats            write the time to the first frame shown, frame times and the peak
//                      resident memory at exit
//   --local-time       trust this computer's clock instead of asking network time servers,
//                      so the daily reward can be seen offline
//   --advert-seconds S the house advert's countdown, S whole seconds of the wall clock (5
//                      unless told), so a test on a loaded machine never races it
//   --commands FILE    drive the game by lines read from FILE (a pipe, a script or - for
//                      stdin); the game waits for the next line whenever no frames are due.
//                      Frames count 1/60 s each unless --step says otherwise. The commands
//                      are listed in tester_driver.h.
//
// --show-due-reminders shows the reminders whose time has come through the desktop's
// notifications and exits without a window; the systemd timer the game arms for its next
// reminder starts it (platform/desktop/reminder_scheduler.h).
//
// --data-dir DIR is read by resolve_data_dir (platform/posix/data_dir.h) with the rest of the
// rules for where the game keeps its files.
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sky {

struct Click {
    glm::vec2 at;
    long frame;
};

struct Key {
    std::string name;
    long frame;
};

struct Shot {
    std::string file;
    long frame;  // 0: the last frame
};

struct Options {
    std::string scene = "0";
    int width = 540, height = 960;  // a phone's shape on a desktop screen
    std::optional<long> frames;
    std::optional<uint64_t> seed;
    std::optional<double> step_ms;
    std::vector<Shot> shots;
    std::vector<Click> clicks;
    std::vector<Key> keys;
    bool list_buttons = false;
    std::string print;
    std::string commands;
    bool stats = false;
    bool local_time = false;
    std::optional<int> advert_seconds;
    bool show_due_reminders = false;

    // The game time each frame counts, in seconds; none: the wall clock's.
    std::optional<double> frame_seconds() const;
};

// Fills `out` from the arguments; false with the first fault in `why` when one is wrong.
[[nodiscard]] bool parse_options(int argc, char** argv, Options& out, std::string& why);

// Read the same way on the command line and in --commands lines:
// a whole positive number, all of `text`;
std::optional<long> positive(const std::string& text);
// "X,Y" in framebuffer pixels, both numbers and nothing after them;
bool parse_point(const std::string& text, glm::vec2& at);
// one of the desktop shortcuts' keys.
bool known_key(const std::string& key);

}  // namespace sky
