// qor-sim: the simulated game and host, headless. Loads the plug-in from a game folder, plays a
// scenario script, and prints what the host is told as it is told it.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/platform.h"
#include "scenario/pictures.h"
#include "scenario/scenario.h"
#include "world/demo_yard.h"
#ifdef QOR_SIM_PICTURES
#include "qor_sim_pictures.h"
#endif

namespace {

constexpr char usage[] =
    "usage: qor-sim --script FILE --game DIR [--build N] [--world empty|yard] [--virtual-clock]"
    " [--installed] [--pictures DIR] [--screenshot FILE]\n";

int badUsage(const std::string& problem) {
  std::cerr << "qor-sim: " << problem << '\n' << usage << std::flush;
  return sim::scenarioBadInput;
}

// Flushed line by line, so a reader sees each line as the host gets it, even if the run stops.
void printLine(std::string_view prefix, const std::string& line) {
  std::cout << prefix << line << '\n' << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> script, game;
  sim::ScenarioSetup setup;
  bool virtualClock = false;
  std::optional<std::string> pictures, screenshot;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << usage;
      return 0;
    }
    if (flag == "--virtual-clock") {
      virtualClock = true;
      continue;
    }
    if (flag == "--installed") {
      setup.installed = true;
      continue;
    }
    if (flag != "--script" && flag != "--game" && flag != "--build" && flag != "--world" &&
        flag != "--pictures" && flag != "--screenshot") {
      return badUsage("unknown argument " + std::string(flag));
    }
    if (i + 1 == argc) return badUsage(std::string(flag) + " needs a value");
    std::string value = argv[++i];
    if (flag == "--script") {
      script = value;
    } else if (flag == "--game") {
      game = value;
    } else if (flag == "--world") {
      if (std::find(std::begin(sim::worldNames), std::end(sim::worldNames), value) ==
          std::end(sim::worldNames)) {
        return badUsage("--world takes empty or yard, not " + value);
      }
      setup.world = value;
    } else if (flag == "--pictures") {
      pictures = value;
    } else if (flag == "--screenshot") {
      screenshot = value;
    } else {
      std::uint32_t build = 0;
      if (!sim::parseGameBuild(value, build)) {
        return badUsage("--build wants a number (decimal or 0x hex), not " + value);
      }
      setup.build = build;
    }
  }
  if (!script || !game) return badUsage(!script ? "--script is missing" : "--game is missing");
  setup.gameFolder = *game;
  // Pictures go under --pictures, or into the game folder.
  std::string picturesFolder = pictures ? *pictures : *game;
#ifdef QOR_SIM_PICTURES
  sim::installSandboxPictures(picturesFolder);
#endif
  if ((pictures || screenshot) && !sim::picturesAvailable()) {
    std::cerr << "qor-sim: " << sim::picturesNeedLinux << '\n' << std::flush;
    return sim::scenarioBadInput;
  }
  // As a game does, unless the script needs exact timing (Linux has the virtual clock only).
  sim::setRealTimePacing(!virtualClock);

  sim::host().onLogLine([](const std::string& line) { printLine("", line); });
  sim::host().onNotification([](const std::string& text) { printLine("notify: ", text); });
  int exitCode = sim::playScenario(*script, setup, std::cerr).exitCode;
  if (screenshot) {
    // The frame the script ended on, also after a failed expectation: the picture shows why.
    bool absolute = screenshot->starts_with('/');
    std::string file = absolute ? *screenshot : picturesFolder + "/" + *screenshot;
    sim::ScreenPicture picture;
    std::string error;
    if (!sim::takePicture(sim::host(), picture, error) || !sim::writePicture(picture, file, error)) {
      std::cerr << "qor-sim: --screenshot " << *screenshot << ": " << error << '\n' << std::flush;
      if (exitCode == sim::scenarioPassed) exitCode = sim::scenarioBadInput;
    }
  }
  return exitCode;
}
