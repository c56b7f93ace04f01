#pragma once
// Scenario scripts: one command a line, played against the simulated host.

#include <iosfwd>
#include <string>

namespace sim {

struct ScenarioResult {
  int exitCode = 0;  // 0 passed, 1 an expectation failed, 2 bad input
};

// Plays the script file against host(); the plug-in is loaded from `gameFolder`. Problems go to
// `errors` as one line each, naming the file and line.
ScenarioResult playScenario(const std::string& scriptFile, const std::string& gameFolder,
                            std::ostream& errors);

}  // namespace sim
