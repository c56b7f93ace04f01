// Save (Ctrl+S), the autosave, Export Coordinates and Load This Map On Start with the editor
// open on a map of 10,000 or 100,000 items, a second after the items are put in: the editor's
// time (the script fibers, less the time the simulated world spends answering the editor's
// natives) in the first frame after that, the largest of that second's frames, the frame the
// write is asked in (Ctrl+S pressed, the autosave's deadline passed, the menu row chosen) and
// each frame until it is told done (their largest value), and the frames until then. The key
// goes in as the player's press does. On Linux the simulated host waits at each frame's end for
// the editor's threads, so the frames until "saved" are as few as the worker allows there; in
// the game they go on meanwhile.
//
//   build/linux/bin/qor_save_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "editor_harness.h"
#include "app/autoload.h"
#include "storage/export.h"
#include "storage/file_work.h"
#include "storage/settings.h"

namespace {

bool told(const char* text) {
  for (const std::string& line : sim::host().notifications()) {
    if (line.find(text) != std::string::npos) return true;
  }
  for (const std::string& line : sim::host().logLines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A Map File row chosen (Export Coordinates, Load This Map On Start), as the menu runs its
// action: within a frame, after the main script's, its time the editor's.
void (*rowChosen)() = nullptr;
void rowScript() {
  for (;;) {
    if (rowChosen) {
      auto start = bench::Clock::now();
      bench::meter.inFrame = true;
      rowChosen();
      bench::meter.inFrame = false;
      bench::meter.frameSeconds += bench::since(start);
      rowChosen = nullptr;
    }
    scriptWait(0);
  }
}

// How a write is asked for, what tells it is done, and the name of the asking frame's figure.
struct Write {
  void (*ask)();
  void (*asked)();  // after the frame it is asked in
  const char* done;
  const char* frameCounter;
};

void writeBenchmark(benchmark::State& state, const Write& write) {
  namespace fs = std::filesystem;
  int items = static_cast<int>(state.range(0));
  fs::path root = fs::temp_directory_path() /
                  ("qor-save-bench-" + std::to_string(std::random_device{}()));
  fs::path previous = fs::current_path();
  double idleUs = 0, beforeUs = 0, pressUs = 0, maxUs = 0, frames = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!bench::openEditor(root)) {
      state.SkipWithError("the editor did not open");
      break;
    }
    scriptRegister(&bench::benchModule, rowScript);
    qor::setSetting(&qor::Settings::autosave_minutes, 1);
    bench::placeItems(items, Vec4{0, 0, 0, 0}, 300);
    qor::markDirty();
    bench::startMetering();
    sim::host().runFrame();  // a frame of the open editor on this map, without a save
    double idle = bench::meter.frameSeconds - bench::meter.nativeSeconds;
    // A second of editing before the press (no map is built and saved within one), the largest
    // of those frames kept: the snapshot's memory is readied meanwhile, a step a frame.
    double worstBefore = 0;
    for (int i = 0; i < 60; ++i) {
      bench::meter = bench::FrameMeter{};
      sim::host().runFrame();
      worstBefore = std::max(worstBefore, bench::meter.frameSeconds - bench::meter.nativeSeconds);
    }
    bench::meter = bench::FrameMeter{};
    state.ResumeTiming();

    write.ask();
    sim::host().runFrame();
    double press = bench::meter.frameSeconds - bench::meter.nativeSeconds;
    double most = press;
    write.asked();
    int frame = 1;
    for (; frame < 100000 && !told(write.done); ++frame) {
      double before = bench::meter.frameSeconds - bench::meter.nativeSeconds;
      sim::host().runFrame();
      most = std::max(most, bench::meter.frameSeconds - bench::meter.nativeSeconds - before);
    }

    state.PauseTiming();
    bench::stopMetering();
    bool saved = told(write.done) && !qor::fileWorkBusy();
    idleUs += idle * 1e6;
    beforeUs += worstBefore * 1e6;
    pressUs += press * 1e6;
    maxUs += most * 1e6;
    frames += frame;
    ++runs;
    bench::closeEditor(previous, root);
    if (!saved) {
      state.SkipWithError("the map was not written");
      break;
    }
    state.ResumeTiming();
  }
  if (runs == 0) return;
  state.counters["frame_without_save_us"] = idleUs / runs;
  state.counters["frame_before_save_max_us"] = beforeUs / runs;
  state.counters[write.frameCounter] = pressUs / runs;
  state.counters["editor_us_per_frame_max"] = maxUs / runs;
  state.counters["frames_to_saved"] = frames / runs;
}

void Save(benchmark::State& state) {
  writeBenchmark(state, Write{[] {
                                sim::host().keyDown(0x11);  // Ctrl
                                sim::host().keyDown('S');
                              },
                              [] {
                                sim::host().keyUp('S');
                                sim::host().keyUp(0x11);
                              },
                              "saved untitled.xml", "ctrl_s_frame_us"});
}

// The autosave's deadline passed: the next frame's tick writes it.
void Autosave(benchmark::State& state) {
  writeBenchmark(state, Write{[] { qor::startAutosave(qor::clockSeconds() - 60); }, [] {},
                              "autosaved", "autosave_frame_us"});
}

void Export(benchmark::State& state) {
  writeBenchmark(state, Write{[] { rowChosen = [] { qor::exportCoordinates(); }; }, [] {},
                              "exported coordinates", "export_frame_us"});
}

void LoadOnStart(benchmark::State& state) {
  writeBenchmark(state, Write{[] { rowChosen = qor::toggleLoadOnStart; }, [] {},
                              "will load on start", "load_on_start_frame_us"});
}

BENCHMARK(Save)->ArgName("items")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(Autosave)->ArgName("items")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(Export)->ArgName("items")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(LoadOnStart)->ArgName("items")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
