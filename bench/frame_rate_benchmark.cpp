// Frames a second of the simulated host with the editor loaded, as qor-sim plays: the world knows
// the models of the sample lists, and the plug-in runs from a fresh game folder made as qor-sim
// makes one. IdleFrames: the editor idle and closed, the cost every scenario and the sandbox pay
// per frame before the editor does anything. EditorOpenFrames: the editor open on its fly camera
// over a map of 1,000 items on a disc of 380 m around the player, loaded into the editor through
// Map File > Load, so the editor's work for each item of its map is in the frame.
// CrowdedWorldFrames: 10,000 entities that the game itself put in the world, none of them in a
// map, with the editor closed (/0) and open (/1): what the world's own frame costs as it fills.
//
//   build/linux/bin/qor_bench --benchmark_filter=IdleFrames
//   build/linux/bin/qor_bench --benchmark_filter=EditorOpenFrames
//   build/linux/bin/qor_bench --benchmark_filter=CrowdedWorldFrames

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>

#include "host/host.h"
#include "player_keys.h"
#include "scenario/game_folder.h"
#include "world/model_lists.h"
#include "world/world.h"

namespace {

// Until the editor has said it is ready, the frames still measure its start-up.
constexpr int startFrames = 10;
constexpr int placedItems = 1000;
constexpr int crowd = 10'000;

struct Game {
  std::string folder;
  std::string plugin;
};
Game game;

bool logged(std::size_t from, const std::string& text) {
  const std::vector<std::string>& lines = sim::host().logLines();
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return true;
  }
  return false;
}

void measureFrames(benchmark::State& state) {
  sim::Host& host = sim::host();
  std::size_t lines = host.logLines().size();
  for (auto _ : state) host.runFrame();
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // An idle editor says nothing; a line per frame would be measured along with the frame.
  if (host.logLines().size() != lines) state.SkipWithError("the plug-in logged while measured");
}

void IdleFrames(benchmark::State& state) { measureFrames(state); }
BENCHMARK(IdleFrames)->MinTime(1.0);

// A map of `count` frozen props of four sample models, turned every way about z, spread evenly
// over a disc of `radius` around the origin where the player stands; the same map every run.
std::string discMap(int count, float radius) {
  const char* models[] = {"prop_crate_01", "prop_bench_01", "prop_cone_01", "prop_barrier_01"};
  std::mt19937 random(12);
  std::uniform_real_distribution<float> unit(0, 1);
  std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QORMap version=\"1\" name=\"disc\" "
      "game=\"Kelvane 1.0.2.1\" items=\"" + std::to_string(count) + "\">\n";
  char line[400];
  for (int i = 0; i < count; ++i) {
    float r = radius * std::sqrt(unit(random));
    float angle = 2 * std::numbers::pi_v<float> * unit(random);
    std::snprintf(line, sizeof line,
                  "  <Item kind=\"prop\" model=\"%s\" x=\"%.4f\" y=\"%.4f\" z=\"0.0000\" "
                  "pitch=\"0.000\" roll=\"0.000\" yaw=\"%.3f\" frozen=\"1\" collision=\"1\" "
                  "visible=\"1\" invincible=\"0\"/>\n",
                  models[i % 4], r * std::cos(angle), r * std::sin(angle), 360 * unit(random));
    text += line;
  }
  return text + "</QORMap>\n";
}

// Opens the editor with the editor key; false unless its fly camera renders.
bool openEditor(std::string& error) {
  sim::Host& host = sim::host();
  std::size_t from = host.logLines().size();
  bench::press(qor::keyF1);  // the editor key
  host.runFrames(60);
  if (!logged(from, "renders")) {
    error = "the editor did not open on a fly camera that renders";
    return false;
  }
  return true;
}

// The editor opened on a fly camera that renders, and the disc map saved in Maps loaded through
// Map File > Load, every item in the world; then back to the Main Menu. Once for the whole run.
bool openEditorOverPlacedItems(std::string& error) {
  static int done = 0;  // 1: ready, -1: failed
  if (done != 0) return done > 0;
  done = -1;
  sim::Host& host = sim::host();
  if (!sim::writeGameFile(game.folder, "QORMapEditor/Maps/disc.xml", discMap(placedItems, 380))) {
    error = "cannot write the map";
    return false;
  }
  if (!openEditor(error)) return false;
  const std::size_t wanted = host.world().entityCount() + placedItems;
  std::size_t from = host.notifications().size();
  if (!bench::chooseRow("Map File") || !bench::chooseRow("Load") || !bench::chooseRow("disc")) {
    error = "Map File > Load > disc was not found";
    return false;
  }
  for (int frame = 0; frame < 50'000 && host.world().entityCount() < wanted; ++frame) {
    host.runFrame();
  }
  bool told = false;
  for (std::size_t i = from; i < host.notifications().size(); ++i) {
    told = told || host.notifications()[i].find("loading disc: 1000 items") != std::string::npos;
  }
  if (!told || host.world().entityCount() < wanted) {
    error = "the map's items did not all enter the world";
    return false;
  }
  bench::press(qor::keyBackspace);
  done = 1;
  return true;
}

void EditorOpenFrames(benchmark::State& state) {
  std::string error;
  if (!openEditorOverPlacedItems(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  measureFrames(state);
}
BENCHMARK(EditorOpenFrames)->MinTime(1.0);

// A fresh host whose world holds `crowd` entities of the game's own over a disc of 380 m around
// the player: props of four models turned every way, every tenth a hatch with a driver, every
// twentieth a worker standing; the plug-in started on it with no map to load, and the editor open
// when `open`. Made again only when the run before wanted the other.
bool startInCrowdedWorld(bool open, std::string& error) {
  static int made = -1;  // the `open` of the world standing, -1 for none
  if (made == static_cast<int>(open)) return true;
  made = -1;
  sim::host().unloadPlugin();
  sim::resetHost();
  sim::Host& host = sim::host();
  sim::World& world = host.world();
  sim::loadModelLists(world, game.folder + "/QORMapEditor");
  const char* props[] = {"prop_crate_01", "prop_bench_01", "prop_cone_01", "prop_barrier_01"};
  const ModelKey hatch = sim::gameModelKey(sim::sampleModel::hatch);
  const ModelKey worker = sim::gameModelKey(sim::sampleModel::worker);
  std::mt19937 random(21);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int i = 0; i < crowd; ++i) {
    float r = 380 * std::sqrt(unit(random));
    float angle = 2 * std::numbers::pi_v<float> * unit(random);
    Vec4 at{r * std::cos(angle), r * std::sin(angle), 0, 0};
    Vec4 turn{0, 0, 360 * unit(random), 0};
    if (i % 10 == 9) {
      EntityHandle car = world.addGameEntity(sim::EntityType::vehicle, hatch, at, turn);
      EntityHandle driver = world.addGameEntity(sim::EntityType::ped, worker, at);
      world.seatPed(car, driver, -1);
      ++i;
    } else if (i % 20 == 4) {
      world.addGameEntity(sim::EntityType::ped, worker, at, turn);
    } else {
      world.addGameEntity(sim::EntityType::object, sim::gameModelKey(props[i % 4]), at, turn);
    }
  }
  std::size_t from = host.logLines().size();
  if (!host.loadPlugin(game.plugin, error)) return false;
  host.runFrames(startFrames);
  if (!logged(from, "ready")) {
    error = "the plug-in did not start";
    return false;
  }
  if (open && !openEditor(error)) return false;
  made = static_cast<int>(open);
  return true;
}

void CrowdedWorldFrames(benchmark::State& state) {
  std::string error;
  if (!startInCrowdedWorld(state.range(0) != 0, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["entities"] = static_cast<double>(sim::host().world().entityCount());
  measureFrames(state);
}
BENCHMARK(CrowdedWorldFrames)->Arg(0)->Arg(1)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  auto folder = std::filesystem::temp_directory_path() /
                ("qor_bench_game_" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(folder);
  std::string error;
  game.folder = folder.string();
  game.plugin = sim::prepareGameFolder(game.folder, error);
  if (!game.plugin.empty()) {
    // As qor-sim does: the game knows the models that the lists in its data folder describe.
    sim::loadModelLists(sim::host().world(), game.folder + "/QORMapEditor");
  }
  if (game.plugin.empty() || !sim::host().loadPlugin(game.plugin, error)) {
    std::fprintf(stderr, "qor_bench: %s\n", error.c_str());
    return 1;
  }
  sim::host().runFrames(startFrames);
  if (!logged(0, "ready")) {
    std::fprintf(stderr, "qor_bench: the plug-in did not start\n");
    return 1;
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sim::host().unloadPlugin();
  std::filesystem::remove_all(folder);
  return 0;
}
