// skyloop-cli balance [--players N] [--model NAME] [--seed S] [--jobs J] [--out DIR]
// [--levels L] [--progress] [--trace] [--odds]: plays N whole careers of each player model (or of
// one) headless on the real game and prints the report: a table per level, the pace of the careers
// and where they stall. With --out it also writes the report and the two charts into DIR
// (report.txt, win_rate.svg, matches_to_clear.svg); --trace prints every stalled career match by
// match after the report, --odds the win rates per level with a coin bonus in stock and without. A
// seed gives the same report whatever J is.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/cli/args.h"
#include "app/cli/commands.h"
#include "app/cli/progress.h"
#include "platform/posix/data_dir.h"
#include "tools/balance.h"

namespace sky::cli {

namespace {

constexpr const char* usage =
    "balance [--players N] [--model casual|thrifty|skilled|grinder] [--seed S] [--jobs J] "
    "[--out DIR] [--levels L] [--progress] [--trace] [--odds]  simulate whole careers and report "
    "the balance";

bool write_text(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

int run_balance_command(const Invocation& inv) {
    BalanceConfig config;
    config.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    std::string out;
    bool progress = false, trace = false, odds = false;
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        if (a == "--progress" || a == "--trace" || a == "--odds") {
            (a == "--trace" ? trace : a == "--odds" ? odds : progress) = true;
            continue;
        }
        std::string v = i + 1 < inv.args.size() ? inv.args[i + 1] : "";
        double n = 0;
        bool ok = true;
        if (a == "--players" && parse_whole(v, 1, 1e6, n))
            config.players = int(n);
        else if (a == "--seed" && parse_whole(v, 0, 9007199254740992.0, n))
            config.seed = uint64_t(n);
        else if (a == "--jobs" && parse_whole(v, 1, 1024, n))
            config.jobs = int(n);
        else if (a == "--levels" && parse_whole(v, 1, 30, n))
            config.limits.levels = int(n);
        else if (a == "--model" && player_model(v))
            config.models = {player_model(v)};
        else if (a == "--out" && !v.empty())
            out = v;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "usage: skyloop-cli %s\n", usage);
            return 2;
        }
        ++i;
    }
    if (!out.empty() && !ensure_dir(out)) {
        std::fprintf(stderr, "skyloop-cli: cannot make the folder %s\n", out.c_str());
        return 1;
    }

    BalanceProgress counts;
    std::vector<ModelRun> runs;
    auto start = std::chrono::steady_clock::now();
    {
        ProgressLine line("careers", progress);
        const int total = int(config.models.empty() ? player_models().size() : 1) * config.players;
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            runs = run_balance(config, &counts);
            finished = true;
        });
        while (line.shown() && !finished) {
            line.show(counts.careers_done.load(), total, counts.matches.load());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        worker.join();
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::string report = balance_report(config, runs);
    std::fputs(report.c_str(), stdout);
    if (trace)
        for (const ModelRun& run : runs)
            for (size_t i = 0; i < run.careers.size(); ++i)
                if (run.careers[i].stalled)
                    std::printf("\n%s career %zu, stalled at level %d:\n%s", run.model->name, i,
                                run.careers[i].stalled, career_trace(run.careers[i]).c_str());
    if (odds)
        for (const ModelRun& run : runs)
            std::printf("\n%s", coin_bonus_odds(run, config.limits.levels).c_str());
    // Not in the report: it must not depend on the machine or on --jobs.
    std::fprintf(stderr, "%lld matches in %.1f s with %d jobs: %.0f matches/s\n",
                 (long long)counts.matches.load(), wall, config.jobs,
                 wall > 0 ? double(counts.matches.load()) / wall : 0.0);
    if (out.empty()) return 0;
    const std::pair<const char*, std::string> files[] = {
        {"report.txt", report},
        {"win_rate.svg", win_rate_chart(runs, config.limits.levels)},
        {"matches_to_clear.svg", matches_to_clear_chart(runs, config.limits.levels)}};
    for (const auto& [name, text] : files)
        if (!write_text(out + "/" + name, text)) {
            std::fprintf(stderr, "skyloop-cli: cannot write %s/%s\n", out.c_str(), name);
            return 1;
        }
    return 0;
}

const bool reg = register_command("balance", run_balance_command, usage);

}  // namespace

}  // namespace sky::cli
