#pragma once
// Scenario scripts: one command a line, played against the simulated host. The grammar is in
// tests/scenarios/README.md.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace sim {

inline constexpr int scenarioPassed = 0;
inline constexpr int scenarioFailed = 1;   // an expectation failed
inline constexpr int scenarioBadInput = 2;  // bad usage or script, or the game couldn't be set up

struct ScenarioResult {
  int exitCode = scenarioPassed;
};

struct ScenarioSetup {
  std::string gameFolder;              // made a game folder (prepareGameFolder) when needed
  std::optional<std::uint32_t> build;  // the game build, set before the script's own options
  std::string world;                   // a world of worldNames() built before them; empty: none
  bool keepPluginLoaded = false;       // the game goes on after the script (the sandbox)
  bool installed = false;              // the game folder is taken as installed (installedPlugin)
};

// Parses the whole script, then prepares the game folder, loads the plug-in from it into host(),
// plays the script and unloads the plug-in unless the script stopped it or the setup keeps it.
// Problems go to `errors` as one line each, naming the file and line. If the host stops the run,
// this never returns.
ScenarioResult playScenario(const std::string& scriptFile, const ScenarioSetup& setup,
                            std::ostream& errors);

// What a script with no commands does, leaving the plug-in loaded: the game folder prepared, the
// models of its lists known to the world, the build set, the world built and the plug-in loaded
// into host(). False
// with one line in `errors` when it can't.
bool startGame(const ScenarioSetup& setup, std::ostream& errors);

// A build number as scripts and the command line write it: decimal or 0x hex, 32 bits.
bool parseGameBuild(const std::string& text, std::uint32_t& build);

}  // namespace sim
