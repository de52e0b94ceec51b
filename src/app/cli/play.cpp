// skyloop-cli play --level N|lessons|qa [--seed S] [--bot NAME] [--time SECONDS]: plays a whole
// match headless with a bot on the human's buttons, prints what happens and how it ends.
// With --data-dir DIR it plays on the real profile in DIR, loaded and saved as the game does,
// so its rewards last; it then prints one line for the profile it loaded and two for every save
// ("profile: saving D", then "profile: saved D" once it is durable), D being a digest of the
// whole profile. Without it the profile lives in memory.
// skyloop-cli soak [--matches N] [--seed S] [--time SECONDS] [--progress]: N seeded bot matches
// over all the levels, each of which must end (win or loss) within the game-time limit; on a
// terminal (or with --progress) a progress line counts them.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/cli/args.h"
#include "app/cli/commands.h"
#include "app/cli/progress.h"
#include "content/level_file.h"
#include "content/scenes.h"
#include "platform/headless/doubles.h"
#include "platform/posix/console_log.h"
#include "platform/posix/data_dir.h"
#include "platform/posix/profile_file.h"
#include "platform/services/profile_keys.h"
#include "tools/bot.h"

namespace sky::cli {

namespace {

constexpr const char* play_usage =
    "play --level N|lessons|qa [--seed S] [--bot casual|thrifty|skilled|grinder] [--time SECONDS]  "
    "play a match "
    "headless";
constexpr const char* soak_usage =
    "soak [--matches N] [--seed S] [--time SECONDS] [--progress]  N seeded bot matches over all "
    "levels must end";

constexpr double frame_dt = 1.0 / 60;

// What a new player's match reads, as the menu's first run and its first save leave it: the
// statistics of skin 0 and weapon 0 and one boost of each kind. A stored profile keeps its own.
void new_player(ProfileStore& prefs) {
    const std::pair<std::string_view, int> defaults[] = {
        {profile_key::health, 65}, {profile_key::damage, 17}, {profile_key::defense, 5},
        {profile_key::tornado, 1}, {profile_key::ice, 1},     {profile_key::coins, 1}};
    for (auto [key, value] : defaults)
        if (!prefs.has(key)) prefs.set_int(key, value);
}

// The profile of `folder` with its saves reported on standard output; null when the folder
// cannot be made.
std::unique_ptr<FileProfileStore> open_profile(const std::string& folder, Log& log) {
    if (!ensure_dir(folder)) {
        std::fprintf(stderr, "skyloop-cli: cannot make the folder %s\n", folder.c_str());
        return nullptr;
    }
    auto store = std::make_unique<FileProfileStore>(folder, log);
    FileProfileStore& s = *store;
    auto say = [&s](const char* what) {
        uint64_t digest = profile_format::checksum(profile_format::encode(s.values()));
        std::printf("profile: %s %016llx\n", what, (unsigned long long)digest);
        std::fflush(stdout);  // the line must be out before the next step, for a kill may follow
    };
    say("loaded");
    s.before_write = [say] { say("saving"); };
    s.after_durable_write = [say] { say("saved"); };
    return store;
}

// What a match paid into the profile.
struct Rewards {
    int almaz = 0, cases[4] = {}, stars = 0, lessons = 0;
    static Rewards read(ProfileStore& prefs, int level) {
        Rewards r;
        r.almaz = prefs.get_int(profile_key::almaz);
        for (int n = 1; n <= 4; ++n) r.cases[n - 1] = prefs.get_int(profile_key::box_lvl(n));
        r.stars = prefs.get_int(profile_key::level_stars(level));
        r.lessons = prefs.get_int(profile_key::lessons);
        return r;
    }
};

std::string describe(const Rewards& before, const Rewards& after) {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (after.almaz != before.almaz) add("almaz +" + std::to_string(after.almaz - before.almaz));
    for (int n = 0; n < 4; ++n)
        if (after.cases[n] != before.cases[n])
            add("case of kind " + std::to_string(n + 1) + " +" +
                std::to_string(after.cases[n] - before.cases[n]));
    if (after.stars != before.stars) add("stored stars " + std::to_string(after.stars));
    if (after.lessons != before.lessons) add("tutorial done");
    return out.empty() ? "none" : out;
}

int run_play(const Invocation& inv) {
    std::string level, bot = "casual";
    double seed = 1, limit = 3600;
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        bool has_value = i + 1 < inv.args.size();
        std::string v = has_value ? inv.args[i + 1] : "";
        bool ok = has_value;
        if (a == "--level")
            level = v;
        else if (a == "--seed")
            ok = ok && parse_whole(v, 0, 9007199254740992.0, seed);
        else if (a == "--bot")
            bot = v;
        else if (a == "--time")
            ok = ok && parse_number(v, 0.02, 1e7, limit);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "usage: skyloop-cli %s\n", play_usage);
            return 2;
        }
        ++i;
    }
    MatchBot::Style style;
    if (level.empty() || !MatchBot::style_named(bot, style)) {
        std::fprintf(stderr, "usage: skyloop-cli %s\n", play_usage);
        return 2;
    }

    HeadlessServices hs;
    ConsoleLog console;
    std::unique_ptr<FileProfileStore> stored;
    if (!inv.data_dir.empty() && !(stored = open_profile(inv.data_dir, console))) return 1;
    ProfileStore& prefs = stored ? *stored : static_cast<ProfileStore&>(hs.prefs);
    new_player(prefs);
    Services services = hs.view();
    services.prefs = &prefs;
    Runtime rt(services, game_scenes());
    double index = 0;
    bool by_name = level == "qa" || level == "lessons";
    bool loaded = by_name                                     ? rt.load(level)
                  : parse_whole(level, 1, level_count, index) ? rt.load(int(index))
                                                              : false;
    // A refused board loads the menu in its place.
    if (loaded && !rt.scene()->find_with_tag("MainCamera")) loaded = false;
    if (!loaded) {
        std::string why = "no such level";
        if (!hs.log.lines.empty()) why = hs.log.lines.front().text;
        std::fprintf(stderr, "skyloop-cli play: level %s: %s\n", level.c_str(), why.c_str());
        return 1;
    }
    rt.random().reseed(uint64_t(seed));
    std::printf("level %s, seed %.0f, bot %s, game-time limit %s s\n", level.c_str(), seed,
                bot.c_str(), format_number(limit).c_str());
    int id = level == "lessons" ? lessons_build_index : int(index);
    Rewards before = Rewards::read(prefs, id);
    MatchBot player(rt, style, [](const std::string& line) { std::puts(line.c_str()); });
    MatchBot::Outcome end = player.play(limit, frame_dt);
    player.summary();
    std::string time = format_number(std::round(end.seconds * 100) / 100);
    if (end.won)
        std::printf("won after %s s of game time: %d stars, %d steps, rewards: %s\n", time.c_str(),
                    end.stars, end.steps, describe(before, Rewards::read(prefs, id)).c_str());
    else if (end.lost)
        std::printf("lost after %s s of game time: %d steps\n", time.c_str(), end.steps);
    else
        std::printf("still going after %s s of game time: %d steps\n", time.c_str(), end.steps);
    return end.over() ? 0 : 3;
}

int run_soak(const Invocation& inv) {
    double matches = 1000, seed = 1, limit = 3600;
    bool progress = false;
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        if (a == "--progress") {
            progress = true;
            continue;
        }
        std::string v = i + 1 < inv.args.size() ? inv.args[i + 1] : "";
        bool ok = (a == "--matches" && parse_whole(v, 1, 1e7, matches)) ||
                  (a == "--seed" && parse_whole(v, 0, 9007199254740992.0, seed)) ||
                  (a == "--time" && parse_number(v, 1, 1e7, limit));
        if (!ok) {
            std::fprintf(stderr, "usage: skyloop-cli %s\n", soak_usage);
            return 2;
        }
        ++i;
    }
    auto start = std::chrono::steady_clock::now();
    int won = 0, lost = 0, stuck = 0;
    double longest = 0, total = 0;
    ProgressLine line("matches", progress);
    for (int64_t i = 0; i < int64_t(matches); ++i) {
        line.show(i, int64_t(matches), i);
        int level = int(i % level_count) + 1;
        uint64_t s = uint64_t(seed) + uint64_t(i);
        HeadlessServices hs;
        new_player(hs.prefs);
        Runtime rt(hs.view(), game_scenes());
        if (!rt.load(level) || !rt.scene()->find_with_tag("MainCamera")) {
            std::printf("FAIL level %d seed %llu: the level does not load\n", level,
                        (unsigned long long)s);
            ++stuck;
            continue;
        }
        rt.random().reseed(s);
        // Casual and thrifty play, with and without the boosts, all meet every level (30 and
        // 4 share no factor but 2, so the level and the seed's low bits vary together).
        MatchBot bot(rt, s % 2 ? MatchBot::Style::thrifty : MatchBot::Style::casual, {},
                     (s / 2) % 2 == 0);
        MatchBot::Outcome end = bot.play(limit, frame_dt);
        won += end.won;
        lost += end.lost;
        total += end.seconds;
        if (end.seconds > longest) longest = end.seconds;
        if (!end.over()) {
            line.finish();
            ++stuck;
            std::printf("STUCK level %d seed %llu: no end after %s s of game time\n", level,
                        (unsigned long long)s, format_number(limit).c_str());
        }
    }
    line.finish();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%.0f matches: %d won, %d lost, %d stuck; game time mean %.0f s, longest %.0f s; "
        "wall %.1f s\n",
        matches, won, lost, stuck, total / matches, longest, wall);
    return stuck ? 1 : 0;
}

const bool reg_play = register_command("play", run_play, play_usage);
const bool reg_soak = register_command("soak", run_soak, soak_usage);

}  // namespace

}  // namespace sky::cli
