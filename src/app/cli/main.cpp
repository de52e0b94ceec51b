// skyloop-cli: the headless tools, one command per file (see commands.h).
#include <cstdio>
#include <map>
#include <string>

#include "app/cli/commands.h"

namespace sky::cli {

namespace {

struct Command {
    CommandFn run;
    std::string usage;
};

// Built on first use, so registrations from any file's static initialiser find it ready.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> all;
    return all;
}

void print_usage(std::FILE* to) {
    std::fprintf(to, "usage: skyloop-cli [--data-dir DIR] <command> [args]\n\ncommands:\n");
    std::fprintf(to, "  help  list the commands\n");
    for (auto& [name, c] : commands()) std::fprintf(to, "  %s\n", c.usage.c_str());
}

}  // namespace

bool register_command(const char* name, CommandFn run, const char* usage) {
    commands()[name] = {run, usage};
    return true;
}

}  // namespace sky::cli

int main(int argc, char** argv) {
    using namespace sky::cli;
    // --data-dir may stand anywhere on the line; everything else is the command and its args.
    Invocation inv;
    std::string name;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--data-dir") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "skyloop-cli: --data-dir needs a folder\n");
                return 2;
            }
            inv.data_dir = argv[++i];
        } else if (a.rfind("--data-dir=", 0) == 0) {
            inv.data_dir = a.substr(11);
            if (inv.data_dir.empty()) {
                std::fprintf(stderr, "skyloop-cli: --data-dir needs a folder\n");
                return 2;
            }
        } else if (name.empty()) {
            name = a;
        } else {
            inv.args.push_back(a);
        }
    }
    if (name.empty() || name == "help" || name == "--help" || name == "-h") {
        print_usage(name.empty() ? stderr : stdout);
        return name.empty() ? 2 : 0;
    }
    auto it = commands().find(name);
    if (it == commands().end()) {
        std::fprintf(stderr, "skyloop-cli: unknown command \"%s\"\n\n", name.c_str());
        print_usage(stderr);
        return 2;
    }
    return it->second.run(inv);
}
