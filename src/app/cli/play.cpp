// skyloop-cli play --level N|qa [--seed S] [--bot NAME] [--time SECONDS]: plays a whole match
// headless with a bot on the human's buttons and prints what happens.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/cli/commands.h"
#include "content/scenes.h"
#include "match/bot.h"
#include "platform/headless/doubles.h"

namespace sky::cli {

namespace {

constexpr const char* usage =
    "play --level N|qa [--seed S] [--bot greedy|thrifty] [--time SECONDS]  play a match headless";

bool parse_number(const std::string& text, double lo, double hi, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

int run_play(const Invocation& inv) {
    std::string level, bot = "greedy";
    double seed = 1, limit = 600;
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        bool has_value = i + 1 < inv.args.size();
        std::string v = has_value ? inv.args[i + 1] : "";
        bool ok = has_value;
        if (a == "--level")
            level = v;
        else if (a == "--seed")
            ok =
                ok && parse_number(v, 0, 9007199254740992.0, seed) && seed == double(int64_t(seed));
        else if (a == "--bot")
            bot = v;
        else if (a == "--time")
            ok = ok && parse_number(v, 0.02, 1e7, limit);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "usage: skyloop-cli %s\n", usage);
            return 2;
        }
        ++i;
    }
    MatchBot::Style style;
    if (level.empty() || !MatchBot::style_named(bot, style)) {
        std::fprintf(stderr, "usage: skyloop-cli %s\n", usage);
        return 2;
    }

    HeadlessServices hs;
    // A new player's statistics, as a fresh profile gives them.
    hs.prefs.set_int("health", 65);
    hs.prefs.set_int("damage", 17);
    hs.prefs.set_int("defense", 5);
    Runtime rt(hs.view(), game_scenes());
    double index = 0;
    bool loaded = level == "qa" ? rt.load("qa")
                  : parse_number(level, 1, 30, index) && index == double(int(index))
                      ? rt.load(int(index))
                      : false;
    if (!loaded) {
        std::string why = "no such level";
        if (!hs.log.lines.empty()) why = hs.log.lines.front().text;
        std::fprintf(stderr, "skyloop-cli play: level %s: %s\n", level.c_str(), why.c_str());
        return 1;
    }
    rt.random().reseed(uint64_t(seed));
    std::printf("level %s, seed %.0f, bot %s, game-time limit %s s\n", level.c_str(), seed,
                bot.c_str(), format_number(limit).c_str());
    MatchBot player(rt, style, [](const std::string& line) { std::puts(line.c_str()); });
    player.play(limit, 1.0 / 60);
    player.summary();
    std::printf("stopped after %s s of game time (eliminations are not played yet)\n",
                format_number(limit).c_str());
    return 0;
}

const bool reg = register_command("play", run_play, usage);

}  // namespace

}  // namespace sky::cli
