#include "scenario/scenario.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/host.h"
#include "scenario/game_folder.h"
#include "scenario/script.h"
#include "world/demo_yard.h"
#include "world/model_lists.h"

namespace sim {
namespace {

// The file's text; false with the system's reason when it can't be read. A folder opens on some
// systems and reads as nothing, so it is refused by name rather than played as an empty script.
bool readFile(const std::string& file, std::string& text, std::string& reason) {
  std::filesystem::path path(std::u8string(file.begin(), file.end()));
  std::error_code fault;
  if (std::filesystem::is_directory(path, fault)) {
    reason = "is a folder";
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    if (!in.bad()) return true;
  }
  if (errno != 0) {
    reason = std::generic_category().message(errno);
  } else {
    reason = fault ? fault.message() : "the system gave no reason";
  }
  return false;
}

// Options and files before the first other command set the game up before the plug-in loads.
bool isOption(const scenario::ScriptLine& line) {
  std::string_view name = line.command->name;
  return name.starts_with("option ") || name == "file";
}

// The game folder made (or taken as installed) and its model lists known to the world; the
// plug-in's path, or "".
std::string prepareGame(const ScenarioSetup& setup, std::ostream& errors) {
  std::string error;
  std::string plugin = setup.installed ? installedPlugin(setup.gameFolder, error)
                                       : prepareGameFolder(setup.gameFolder, error);
  if (plugin.empty()) {
    errors << "qor-sim: " << error << '\n' << std::flush;
    return "";
  }
  // The game knows the models that the lists in its data folder describe.
  ModelListCounts lists = loadModelLists(host().world(), setup.gameFolder + "/QORMapEditor");
  if (!lists.error.empty()) {
    errors << "qor-sim: " << lists.error << '\n' << std::flush;
    return "";
  }
  return plugin;
}

bool loadPlugin(const std::string& plugin, std::ostream& errors) {
  std::string error;
  if (host().loadPlugin(plugin, error)) return true;
  errors << "qor-sim: cannot load the plug-in " << plugin << ": " << error << '\n' << std::flush;
  return false;
}

}  // namespace

bool startGame(const ScenarioSetup& setup, std::ostream& errors) {
  std::string plugin = prepareGame(setup, errors);
  if (plugin.empty()) return false;
  if (setup.build) host().setGameVersion(*setup.build);
  std::string error;
  if (!setup.world.empty() && !buildWorld(host().world(), setup.world, error)) {
    errors << "qor-sim: " << error << '\n' << std::flush;
    return false;
  }
  return loadPlugin(plugin, errors);
}

bool parseGameBuild(const std::string& text, std::uint32_t& build) {
  std::uint64_t n = 0;
  if (!scenario::parseUnsigned(text, 0xffffffff, n)) return false;
  build = static_cast<std::uint32_t>(n);
  return true;
}

ScenarioResult playScenario(const std::string& scriptFile, const ScenarioSetup& setup,
                            std::ostream& errors) {
  std::string text, reason;
  if (!readFile(scriptFile, text, reason)) {
    errors << "qor-sim: cannot read the script " << scriptFile << ": " << reason << '\n'
           << std::flush;
    return {scenarioBadInput};
  }
  std::vector<scenario::ScriptLine> lines;
  std::string error;
  if (!scenario::parseScript(text, scriptFile, lines, error)) {
    errors << error << '\n' << std::flush;
    return {scenarioBadInput};
  }

  std::string plugin = prepareGame(setup, errors);
  if (plugin.empty()) return {scenarioBadInput};

  Host& h = host();
  scenario::Player player{h, scriptFile, errors, 0, 0, setup.gameFolder};
  const char* between = "";  // what the host does while no line runs
  // Says where in the script the host gave up; the host prints its own reason after this.
  h.onFatal([&player, &between](const std::string&) {
    if (player.line > 0) {
      player.errors << player.file << ':' << player.line << ": the host stopped the run here\n";
    } else {
      player.errors << player.file << ": the host stopped the run " << between << '\n';
    }
    player.errors.flush();
  });

  if (setup.build) h.setGameVersion(*setup.build);
  if (!setup.world.empty() && !buildWorld(h.world(), setup.world, error)) {
    h.onFatal(nullptr);
    errors << "qor-sim: " << error << '\n' << std::flush;
    return {scenarioBadInput};
  }
  std::size_t next = 0;
  for (; next < lines.size() && isOption(lines[next]); ++next) {
    player.line = lines[next].number;
    lines[next].step(player);
  }
  player.line = 0;
  between = "while loading the plug-in";
  if (!loadPlugin(plugin, errors)) {
    h.onWindowKeys(nullptr);
    h.onFatal(nullptr);
    return {scenarioBadInput};
  }
  for (; next < lines.size(); ++next) {
    player.line = lines[next].number;
    lines[next].step(player);
  }
  player.line = 0;
  if (!setup.keepPluginLoaded) {
    between = "while unloading the plug-in at the end of the script";
    h.unloadPlugin();
  }
  h.onWindowKeys(nullptr);  // it prints through the player
  h.onFatal(nullptr);
  return {player.failures > 0 ? scenarioFailed : scenarioPassed};
}

}  // namespace sim
