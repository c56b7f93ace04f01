// Frames a second of the simulated host with the editor loaded and idle: the cost every scenario
// and the sandbox pay per frame before the editor does anything. The plug-in is loaded once for
// the whole run, from a fresh game folder made as qor-sim makes one.
//
//   build/linux/bin/qor_bench --benchmark_filter=IdleFrames

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "host/host.h"
#include "scenario/game_folder.h"

namespace {

// Until the editor has said it is ready, the frames still measure its start-up.
constexpr int startFrames = 10;

void IdleFrames(benchmark::State& state) {
  sim::Host& host = sim::host();
  std::size_t lines = host.logLines().size();
  for (auto _ : state) host.runFrame();
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // An idle editor says nothing; a line per frame would be measured along with the frame.
  if (host.logLines().size() != lines) state.SkipWithError("the idle plug-in logged while measured");
}
BENCHMARK(IdleFrames)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  auto folder = std::filesystem::temp_directory_path() /
                ("qor_bench_game_" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(folder);
  std::string error;
  std::string plugin = sim::prepareGameFolder(folder.string(), error);
  if (plugin.empty() || !sim::host().loadPlugin(plugin, error)) {
    std::fprintf(stderr, "qor_bench: %s\n", error.c_str());
    return 1;
  }
  sim::host().runFrames(startFrames);
  bool ready = false;
  for (const std::string& line : sim::host().logLines()) {
    ready = ready || line.find("ready") != std::string::npos;
  }
  if (!ready) {
    std::fprintf(stderr, "qor_bench: the plug-in did not start\n");
    return 1;
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sim::host().unloadPlugin();
  std::filesystem::remove_all(folder);
  return 0;
}
