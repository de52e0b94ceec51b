// The game in a window: the menu first, drawn every frame, sound from the scene's sources.
//
// The command line is in options.h; what it offers testers (scheduled clicks and keys,
// screenshots, the button list, --commands) in tester_driver.h. The pieces, in the order they
// are made: the window, the services and their backends (desktop_services.h), the game on
// them (window_game.h), the tester's driver; then one loop, a frame each turn.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/game/desktop_services.h"
#include "app/game/options.h"
#include "app/game/tester_driver.h"
#include "app/game/window_game.h"
#include "platform/desktop/window.h"
#include "platform/posix/data_dir.h"

using namespace sky;

int main(int argc, char** argv) {
    Options opt;
    std::string why;
    if (!parse_options(argc, argv, opt, why)) {
        std::fprintf(stderr, "skyloop: %s\n", why.c_str());
        return 2;
    }
    if (opt.show_due_reminders) return show_due_reminders(resolve_data_dir(argc, argv));
    auto window = Window::open(opt.width, opt.height, "Skyloop", why);
    if (!window) {
        std::printf(
            "skyloop: %s; play headless with scripts/cli play, or in a browser with scripts/play "
            "--web\n",
            why.c_str());
        return 0;
    }
    HouseAdvertSettings adverts;
    if (opt.advert_seconds) adverts.countdown_us = int64_t(*opt.advert_seconds) * 1'000'000;
    DesktopServices services(resolve_data_dir(argc, argv), opt.local_time, adverts);
    WindowGame game(*window, services, opt.scene, opt.seed);
    TesterDriver tester(game, opt);
    if (!tester.open(why)) {
        std::fprintf(stderr, "skyloop: %s\n", why.c_str());
        return 2;
    }

    for (long frame = 1; !window->should_close(); ++frame) {
        if (!tester.take_commands(frame)) break;
        const auto started = std::chrono::steady_clock::now();
        game.take_input(tester.scheduled(frame));
        game.frame(opt.frame_seconds());
        const bool last = opt.frames && frame >= *opt.frames;
        if (!tester.take_shots(frame, last)) return 1;
        tester.count_frame(frame);
        window->swap();
        tester.frame_shown(frame, started);
        if (frame == 1) game.first_frame_shown();
        if (last) {
            tester.last_frame(frame);
            break;
        }
    }
    tester.report();
    return 0;
}
