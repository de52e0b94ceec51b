#pragma once
// What smoke tests, walkthroughs and measurements ask of the window (options.h lists the
// options): clicks and keys on given frames, screenshots, the buttons a player could press,
// texts at exit, frame times, and a game driven line by line.
//
// --commands FILE drives the game by lines read from FILE (a pipe, a script or - for stdin);
// the game waits for the next line whenever no frames are due. Frames count 1/60 s each
// unless --step says otherwise. Each command answers with one line or more, the last starting
// with "ok" or "error"; empty lines and lines starting with '#' are skipped:
//   run N             step N frames (1 if N is left out)
//   wait METHOD [N]   step frames until a button for METHOD can be pressed, at most N (600 if
//                     left out)
//   click X,Y         press the pointer there now, as the mouse would
//   key KEY           press a key now, as the keyboard would
//   shot FILE         write the last frame shown as PNG
//   buttons           list the buttons as --list-buttons does
//   print NAME        the text of the first object called NAME
//   quit              end the game (as does the end of FILE)
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/game/options.h"
#include "app/game/window_game.h"
#include "platform/gl/texture_gen.h"

namespace sky {

// Lines of commands for --commands, read one at a time as the game asks for them.
class CommandReader {
public:
    CommandReader() = default;
    ~CommandReader();
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;

    bool open(const std::string& path);  // "-" reads stdin
    bool is_open() const { return file_ != nullptr; }
    // The next line, without its end; nullopt at the end of the file.
    std::optional<std::string> next();

private:
    std::FILE* file_ = nullptr;
};

class TesterDriver {
public:
    TesterDriver(WindowGame& game, const Options& options);

    // Opens --commands' file, if one was given; false with why when it cannot be read.
    [[nodiscard]] bool open(std::string& why);
    // Runs commands until one asks for frames, `frame` being the one about to run; false once
    // they say to stop. Without --commands there is nothing to wait for: true.
    bool take_commands(long frame);
    // The --click and --keys of this frame.
    ScheduledInput scheduled(long frame) const;
    // Writes this frame's --screenshot files (the last frame's too when `last`), listing the
    // buttons once for --list-buttons; false when a file cannot be written.
    [[nodiscard]] bool take_shots(long frame, bool last);
    // Counts a frame the commands wanted, answering the command that is done with it.
    void count_frame(long frame);
    // The frame is on the screen: timed for --stats.
    void frame_shown(long frame, std::chrono::steady_clock::time_point started);
    // After the last frame of --frames: the buttons for --list-buttons, unless a shot listed
    // them.
    void last_frame(long frame);
    // At exit: --print and --stats.
    void report() const;

private:
    struct Command {
        std::string verb, arg, rest;  // rest: after the argument, leading blanks dropped
    };
    void answer(const Command& c, long shown);
    void run(const std::string& count);
    void wait(const std::string& method, const std::string& count, long shown);
    void click(const std::string& point);
    void key(const std::string& name);
    void shot(const std::string& file);
    void print_buttons(long frame);
    bool can_press(const std::string& method);

    WindowGame& game_;
    const Options& options_;
    CommandReader commands_;
    long due_ = 0;             // frames the commands still want run
    std::string waiting_for_;  // the method `wait` looks for; "" for `run`
    long waited_ = 0;
    Pixels last_shown_;             // the frame the last run or wait ended on, for `shot`
    bool listed_ = false;           // the buttons were listed at this frame
    std::vector<double> frame_ms_;  // every frame after the first, drawing to shown
    double first_frame_ms_ = 0;     // from the process's start
};

}  // namespace sky
