#pragma once
// The commands of skyloop-cli. Each lives in its own file and registers itself:
//
//   static const bool reg = register_command("script", run_script, "script FILE  run a scenario");
#include <string>
#include <vector>

namespace sky::cli {

struct Invocation {
    std::vector<std::string> args;  // what follows the command's name
    std::string data_dir;           // --data-dir DIR as given; "" when not given
};

// Returns the process's exit code.
using CommandFn = int (*)(const Invocation&);

bool register_command(const char* name, CommandFn run, const char* usage);

}  // namespace sky::cli
