#pragma once
// Scenario files: plain scripts that load a scene, drive it as a player would and check what
// happened, so that a fault report can be replayed as a file. The format is described in
// docs/scenarios.md; it is a contract that reports and acceptance checks are written in.
#include <iosfwd>
#include <string>

#include "platform/core/registry.h"

namespace sky {

struct ScenarioResult {
    int exit_code = 0;     // 0 every expectation held, 1 one failed, 2 the script is wrong
    int expectations = 0;  // expect lines that held
};

// Runs a script against `scenes` with the headless services, writing its report to `out`.
ScenarioResult run_scenario(std::istream& script, std::ostream& out, const SceneRegistry& scenes);
ScenarioResult run_scenario_file(const std::string& path, std::ostream& out,
                                 const SceneRegistry& scenes);

}  // namespace sky
