// Save (Ctrl+S) with the editor open on a map of 10,000 or 100,000 items, a second after the
// items are put in: the editor's time (both script fibers, less the time the simulated world
// spends answering the editor's natives) in the first frame after that, the largest of that
// second's frames, the frame Ctrl+S is pressed in and each frame until "saved" is told (their
// largest value), and the frames until "saved". The key goes in as the player's press does. On
// Linux the simulated host waits at each frame's end for the editor's threads, so the frames
// until "saved" are as few as the worker allows there; in the game they go on meanwhile.
//
//   build/linux/bin/qor_save_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "editor_harness.h"
#include "storage/file_work.h"

namespace {

bool savedTold() {
  for (const std::string& text : sim::host().notifications()) {
    if (text.find("saved untitled.xml") != std::string::npos) return true;
  }
  return false;
}

void Save(benchmark::State& state) {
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

    sim::host().keyDown(0x11);  // Ctrl
    sim::host().keyDown('S');
    sim::host().runFrame();
    double press = bench::meter.frameSeconds - bench::meter.nativeSeconds;
    double most = press;
    sim::host().keyUp('S');
    sim::host().keyUp(0x11);
    int frame = 1;
    for (; frame < 100000 && !savedTold(); ++frame) {
      double before = bench::meter.frameSeconds - bench::meter.nativeSeconds;
      sim::host().runFrame();
      most = std::max(most, bench::meter.frameSeconds - bench::meter.nativeSeconds - before);
    }

    state.PauseTiming();
    bench::stopMetering();
    bool saved = savedTold() && !qor::fileWorkBusy();
    idleUs += idle * 1e6;
    beforeUs += worstBefore * 1e6;
    pressUs += press * 1e6;
    maxUs += most * 1e6;
    frames += frame;
    ++runs;
    bench::closeEditor(previous, root);
    if (!saved) {
      state.SkipWithError("the map was not saved");
      break;
    }
    state.ResumeTiming();
  }
  if (runs == 0) return;
  state.counters["frame_without_save_us"] = idleUs / runs;
  state.counters["frame_before_save_max_us"] = beforeUs / runs;
  state.counters["ctrl_s_frame_us"] = pressUs / runs;
  state.counters["editor_us_per_frame_max"] = maxUs / runs;
  state.counters["frames_to_saved"] = frames / runs;
}
BENCHMARK(Save)->ArgName("items")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
