#include "scenario/scenario.h"

#include <ostream>

#include "host/host.h"

namespace sim {

ScenarioResult playScenario(const std::string& scriptFile, const std::string&,
                            std::ostream& errors) {
  errors << scriptFile << ": the scenario player is not built yet\n";
  return ScenarioResult{2};
}

}  // namespace sim
