// The editor's whole per-frame work with the editor open (F1 pressed, the fly camera confirmed)
// and 0 to 10,000 placed items within 400 m of the camera: the main script's frame (input poll
// and frame tick) run by the simulated host each frame, beside the job script. Reports the time
// per frame of that work, the native calls it makes per frame and the editor's own share: the
// frame's time less the time the simulated world spends answering its natives (each call
// answered through a timing observer of the host). host_us_per_frame is the host's whole frame
// (fibers, the job script, the world's step) for comparison. EditorFrame looks slightly down at
// the ground some 15 m ahead; EditorFrameLevel looks level over the items, so the crosshair's ray
// runs its whole 400 m just above the ground among them: the pick's worst case.
//
//   build/linux/bin/qor_frame_tick_bench

#include <benchmark/benchmark.h>

#include <filesystem>

#include "editor_harness.h"

namespace {

void runEditorFrames(benchmark::State& state, float pitch) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "qor-frame-tick-bench";
  fs::path previous = fs::current_path();
  if (!bench::openEditor(root)) {
    state.SkipWithError("the editor did not open with a confirmed fly camera");
    bench::closeEditor(previous, root);
    return;
  }
  // 1.5 m above the ground, the items on a disc of 380 m around the camera.
  Vec4 camera = qor::cameraPosition();
  qor::setCameraPose(Vec4{camera.x, camera.y, 1.5f, 0}, 0, pitch);
  bench::placeItems(static_cast<int>(state.range(0)), qor::cameraPosition(), 380);
  sim::host().runFrames(2);  // each model measured once
  bench::startMetering();
  auto start = bench::Clock::now();
  for (auto _ : state) sim::host().runFrame();
  double host = bench::since(start);
  double frames = static_cast<double>(state.iterations());
  const bench::FrameMeter& m = bench::meter;
  state.counters["natives_per_frame"] = static_cast<double>(m.natives) / frames;
  state.counters["frame_us"] = m.frameSeconds / frames * 1e6;
  state.counters["world_us_per_frame"] = m.nativeSeconds / frames * 1e6;
  state.counters["editor_us_per_frame"] = (m.frameSeconds - m.nativeSeconds) / frames * 1e6;
  state.counters["host_us_per_frame"] = host / frames * 1e6;
  bench::stopMetering();
  if (!qor::editorOpen()) state.SkipWithError("the editor closed during the run");
  bench::closeEditor(previous, root);
}
void EditorFrame(benchmark::State& state) { runEditorFrames(state, -5.73f); }
void EditorFrameLevel(benchmark::State& state) { runEditorFrames(state, 0); }
BENCHMARK(EditorFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditorFrameLevel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
