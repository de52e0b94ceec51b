// skyloop-cli script FILE: runs a scenario file against the game's scenes with the headless
// services (docs/scenarios.md).
#include <cstdio>
#include <iostream>

#include "app/cli/commands.h"
#include "platform/scenario/scenario.h"
#include "tools/tool_scenes.h"

namespace sky::cli {

namespace {

int run_script(const Invocation& inv) {
    if (inv.args.size() != 1) {
        std::fprintf(stderr, "usage: skyloop-cli script FILE\n");
        return 2;
    }
    return run_scenario_file(inv.args[0], std::cout, tool_scenes()).exit_code;
}

const bool reg = register_command("script", run_script, "script FILE  run a scenario file");

}  // namespace

}  // namespace sky::cli
