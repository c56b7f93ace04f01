// Loading a map of 1,000, 10,000 or 100,000 items with the editor open, through the game's task system
// with its tasks finishing after 0, 1, 3 or 30 frames: the frames until every item stands in the
// world, and the editor's own time in each frame of the load (both script fibers, less the time
// the simulated world spends answering the editor's natives), as its largest, 99th percentile and
// median value, from the frame Load is chosen in (which reads the file, or starts the worker that
// does) to the frame the last entity is made; and the same with the map loaded before, which the
// load replaces (to the frame its last entity is deleted). And a map's load at start from
// Maps\Autoload, from the plug-in's first frame. The time is the wall clock's (the processor-time clock costs a system call on
// each side of every native, more than much of what it would measure); on a busy machine a frame
// in which the thread lost the processor shows up in the largest, so the percentile is the steadier
// figure there.
//
//   build/linux/bin/qor_load_bench
// with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/autoload.h"
#include "app/map_io.h"
#include "bridge/creation.h"
#include "editor_harness.h"
#include "storage/file_work.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "world/game_memory.h"

namespace {

using bench::Clock;

// The time of one frame's editor work: from the first script's resumption to the last one's,
// less the natives answered in between.
struct LoadMeter {
  Clock::time_point frameStart;
  double nativeSeconds = 0;
  std::vector<double> editorSeconds;
};
LoadMeter loadMeter;
int loadModule;

void frameStartScript() {
  for (;;) {
    loadMeter.nativeSeconds = 0;
    loadMeter.frameStart = Clock::now();
    scriptWait(0);
  }
}

// The map chosen in Load, as the menu chooses it: within the main script's frame.
std::string loadWanted;

void mainScript() {
  qor::FrameClock clock;
  clock.previous = qor::clockSeconds();
  for (;;) {
    qor::runFrame(clock);
    if (!loadWanted.empty()) {
      qor::loadMap(loadWanted);
      loadWanted.clear();
    }
    scriptWait(0);
  }
}

void frameEndScript() {
  for (;;) {
    loadMeter.editorSeconds.push_back(bench::since(loadMeter.frameStart) - loadMeter.nativeSeconds);
    scriptWait(0);
  }
}

// The world's answers timed apart from the editor's frames.
void meterNatives() {
  sim::host().onNativeCall([](sim::NativeCall& call) {
    auto start = Clock::now();
    sim::findNative(call.hash)->handler(sim::host().world(), call);
    loadMeter.nativeSeconds += bench::since(start);
    return true;
  });
}

// The frames of a benchmark's runs: their count and the editor's time a frame, summed over the
// runs and reported as each run's mean.
struct LoadFigures {
  double frames = 0, maxUs = 0, p99Us = 0, medianUs = 0, runs = 0;

  // A run of `frameCount` frames, whose times loadMeter holds.
  void add(int frameCount) {
    std::vector<double>& t = loadMeter.editorSeconds;
    std::sort(t.begin(), t.end());
    frames += frameCount;
    if (!t.empty()) {
      maxUs += t.back() * 1e6;
      p99Us += t[t.size() * 99 / 100] * 1e6;
      medianUs += t[t.size() / 2] * 1e6;
    }
    ++runs;
  }
  void report(benchmark::State& state) const {
    if (runs == 0) return;
    state.counters["frames_to_load"] = frames / runs;
    state.counters["editor_us_per_frame_max"] = maxUs / runs;
    state.counters["editor_us_per_frame_p99"] = p99Us / runs;
    state.counters["editor_us_per_frame_median"] = medianUs / runs;
  }
};

// A map of `count` items in file order: props, every fifth a vehicle and every tenth a ped.
void writeMap(int count, const std::u16string& path) {
  qor::MapDocument document;
  document.mapName = "bench";
  const char* names[] = {sim::sampleModel::crate.data(), "prop_bench_01"};
  for (int i = 0; i < count; ++i) {
    qor::MapItem item;
    item.id = static_cast<std::uint32_t>(i + 1);
    if (i % 10 == 9) {
      item.kind = ItemKind::ped;
      item.model = sim::sampleModel::worker;
    } else if (i % 5 == 4) {
      item.kind = ItemKind::vehicle;
      item.model = sim::sampleModel::hatch;
    } else {
      item.model = names[i % 2];
    }
    item.key = sim::gameModelKey(item.model);
    item.position = Vec4{static_cast<float>(i % 100) * 3, static_cast<float>(i / 100) * 3, 0, 0};
    document.items.push_back(item);
  }
  qor::safeWrite(path, qor::writeMapXml(document));
}

bool loaded() {
  if (qor::fileWorkBusy() || qor::pendingCreates() > 0) return false;
  for (const qor::MapItem& item : qor::mapDocument().items) {
    if (item.entity.isZero()) return false;
  }
  return true;
}

void MapLoad(benchmark::State& state) {
  namespace fs = std::filesystem;
  int items = static_cast<int>(state.range(0));
  int taskFrames = static_cast<int>(state.range(1));
  bool replacing = state.range(2) != 0;
  // A folder of this run's own: two runs at once must not load each other's maps.
  std::string folder = "qor-load-bench-" + std::to_string(std::random_device{}());
  fs::path root = fs::temp_directory_path() / folder;
  fs::path previous = fs::current_path();
  LoadFigures figures;
  for (auto _ : state) {
    state.PauseTiming();
    bench::freshPlugin(root);
    sim::host().world().memory().setTaskFrames(taskFrames);
    scriptRegister(&loadModule, frameStartScript);
    scriptRegister(&loadModule, mainScript);
    scriptRegister(&loadModule, qor::jobScript);
    scriptRegister(&loadModule, frameEndScript);
    keyboardHandlerRegister(qor::onKeyboardMessage);
    sim::host().runFrames(2);
    bench::press(0x70);  // the editor key of the default settings
    sim::host().runFrames(30);
    writeMap(items, qor::mapsFolder() + u"bench.xml");
    if (replacing) {  // the same map loaded before, which the measured load replaces
      loadWanted = "bench.xml";
      sim::host().runFrame();
      for (int frame = 0; frame < 100000 && !loaded(); ++frame) sim::host().runFrame();
    }
    meterNatives();
    state.ResumeTiming();

    loadMeter.editorSeconds.clear();
    loadWanted = "bench.xml";
    sim::host().runFrame();  // the frame Load is chosen in
    int frame = 1;
    // Until every entity exists and the replaced map's are gone.
    for (; frame < 100000 && (!loaded() || qor::entitiesToDelete() > 0); ++frame) {
      sim::host().runFrame();
    }

    state.PauseTiming();
    sim::host().onNativeCall(nullptr);
    figures.add(frame);
    bool whole = loaded() && qor::mapDocument().items.size() == static_cast<std::size_t>(items);
    if (qor::editorOpen()) bench::press(0x70);
    keyboardHandlerUnregister(qor::onKeyboardMessage);
    scriptUnregister(&loadModule);
    qor::stopRawMouse();
    fs::current_path(previous);
    fs::remove_all(root);
    if (!whole) {
      state.SkipWithError("the map did not load whole");
      break;
    }
    state.ResumeTiming();
  }
  figures.report(state);
}
BENCHMARK(MapLoad)
    ->ArgNames({"items", "task_frames", "replacing"})
    ->ArgsProduct({{1000, 10000}, {0, 1, 3, 30}, {0}})
    ->Args({100000, 3, 0})
    ->Args({100000, 3, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

bool autoloaded(std::size_t items) {
  return !qor::fileWorkBusy() && qor::pendingCreates() == 0 &&
         qor::autoloadState().entities.size() == items;
}

// The start-up maps: a map of `items` items in Maps\Autoload, put into the world from the first
// frame of a fresh plug-in, its editor time a frame as for MapLoad.
void AutoloadAtStart(benchmark::State& state) {
  namespace fs = std::filesystem;
  int items = static_cast<int>(state.range(0));
  fs::path root = fs::temp_directory_path() /
                  ("qor-autoload-bench-" + std::to_string(std::random_device{}()));
  fs::path previous = fs::current_path();
  LoadFigures figures;
  for (auto _ : state) {
    state.PauseTiming();
    bench::freshPlugin(root);
    sim::host().world().memory().setTaskFrames(3);
    writeMap(items, qor::autoloadFolder() + u"bench.xml");
    meterNatives();
    scriptRegister(&loadModule, frameStartScript);
    scriptRegister(&loadModule, mainScript);
    scriptRegister(&loadModule, qor::jobScript);
    scriptRegister(&loadModule, frameEndScript);
    loadMeter.editorSeconds.clear();
    state.ResumeTiming();

    int frame = 0;
    auto want = static_cast<std::size_t>(items);
    for (; frame < 100000 && !autoloaded(want); ++frame) sim::host().runFrame();

    state.PauseTiming();
    sim::host().onNativeCall(nullptr);
    figures.add(frame);
    bool whole = autoloaded(want);
    scriptUnregister(&loadModule);
    qor::stopRawMouse();
    fs::current_path(previous);
    fs::remove_all(root);
    if (!whole) {
      state.SkipWithError("the start-up map did not load whole");
      break;
    }
    state.ResumeTiming();
  }
  figures.report(state);
}
BENCHMARK(AutoloadAtStart)
    ->ArgName("items")
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
