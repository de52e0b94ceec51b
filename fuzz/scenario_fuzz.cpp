// Fuzzes the scenario parser: every line as a condition (a path, an operator and a value), then
// the whole input as a script, whose every command line is parsed and which never runs.
#include <cstdint>
#include <sstream>
#include <string>

#include "check.h"
#include "platform/scenario/parse.h"
#include "platform/scenario/scenario.h"

namespace {

using sky::fuzz::check;
namespace scenario = sky::scenario;

// The parser refuses by throwing ScriptError and by nothing else.
void parse_condition(std::string_view line) {
    try {
        scenario::parse_condition(line);
    } catch (const scenario::ScriptError& e) {
        check(!e.why.empty(), "a refused line says why");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) parse_condition(line);

    // A script runs only once every line parsed, so a last line that never parses keeps the
    // scenes from running while every line before it is parsed as a command.
    std::istringstream script(text + "\nnot-a-command");
    std::ostringstream report;
    const sky::SceneRegistry no_scenes;
    const sky::ScenarioResult result = sky::run_scenario(script, report, no_scenes);
    check(result.exit_code == 2, "a script with a bad line does not run");
    check(report.str().rfind("ERROR line ", 0) == 0, "the report names the bad line");
    return 0;
}
