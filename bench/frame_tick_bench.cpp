// The editor's whole per-frame work with the editor open (F1 pressed, the fly camera confirmed)
// and 0 to 100,000 placed items within 400 m of the camera: the main script's frame (input poll
// and frame tick) run by the simulated host each frame, beside the job script. Reports the time
// per frame of that work, the native calls it makes per frame and the editor's own share: the
// frame's time less the time the simulated world spends answering its natives (each call
// answered through a timing observer of the host). host_us_per_frame is the host's whole frame
// (fibers, the job script, the world's step) for comparison. EditorFrame looks slightly down at
// the ground some 15 m ahead; EditorFrameLevel looks level over the items, so the crosshair's ray
// runs its whole 400 m just above the ground among them: the pick's worst case.
// EditorFrameUnfrozen is that level view over items the game may move (unfrozen), whose places
// the editor cannot take from the map. EditorFrameMovingAll holds I with every item selected, so
// each frame moves the whole map (the edit's own work included); PickAfterEdit times only the
// pick of the frame after an edit (none, a move of every item, one item placed), the edit itself
// left out, so the index brought up to it shows on its own (pick_us: the pick less the world's
// answers).
//
//   build/linux/bin/qor_frame_tick_bench

#include <benchmark/benchmark.h>

#include <filesystem>

#include "editor/edits.h"
#include "editor/pick.h"
#include "editor/undo.h"
#include "editor_harness.h"

namespace {

constexpr std::uint32_t keyI = 0x49;

// The frame's counters over the frames the state ran.
void reportFrames(benchmark::State& state, double hostSeconds) {
  double frames = static_cast<double>(state.iterations());
  const bench::FrameMeter& m = bench::meter;
  state.counters["natives_per_frame"] = static_cast<double>(m.natives) / frames;
  state.counters["frame_us"] = m.frameSeconds / frames * 1e6;
  state.counters["world_us_per_frame"] = m.nativeSeconds / frames * 1e6;
  state.counters["editor_us_per_frame"] = (m.frameSeconds - m.nativeSeconds) / frames * 1e6;
  state.counters["host_us_per_frame"] = hostSeconds / frames * 1e6;
}

void runEditorFrames(benchmark::State& state, float pitch, bool frozen = true) {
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
  bench::placeItems(static_cast<int>(state.range(0)), qor::cameraPosition(), 380, frozen);
  sim::host().runFrames(60);  // each model measured once, the pick settled
  bench::startMetering();
  auto start = bench::Clock::now();
  for (auto _ : state) sim::host().runFrame();
  reportFrames(state, bench::since(start));
  bench::stopMetering();
  if (!qor::editorOpen()) state.SkipWithError("the editor closed during the run");
  bench::closeEditor(previous, root);
}
void EditorFrame(benchmark::State& state) { runEditorFrames(state, -5.73f); }
void EditorFrameLevel(benchmark::State& state) { runEditorFrames(state, 0); }
void EditorFrameUnfrozen(benchmark::State& state) { runEditorFrames(state, 0, false); }
BENCHMARK(EditorFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditorFrameLevel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditorFrameUnfrozen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The editor open and level over `count` frozen items, every one of them selected.
bool openWithAllSelected(const std::filesystem::path& root, int count) {
  if (!bench::openEditor(root)) return false;
  Vec4 camera = qor::cameraPosition();
  qor::setCameraPose(Vec4{camera.x, camera.y, 1.5f, 0}, 0, 0);
  bench::placeItems(count, qor::cameraPosition(), 380);
  qor::selectAll();
  sim::host().runFrames(60);
  return qor::mapDocument().selection.size() == static_cast<std::size_t>(count);
}

void EditorFrameMovingAll(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "qor-frame-tick-bench-moving";
  fs::path previous = fs::current_path();
  if (!openWithAllSelected(root, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the editor did not open with every item selected");
    bench::closeEditor(previous, root);
    return;
  }
  sim::host().keyDown(keyI);
  sim::host().runFrames(30);  // the move burst under way
  bench::startMetering();
  auto start = bench::Clock::now();
  for (auto _ : state) sim::host().runFrame();
  reportFrames(state, bench::since(start));
  bench::stopMetering();
  if (!qor::moveStepOpen()) state.SkipWithError("the selection was not moving");
  sim::host().keyUp(keyI);
  bench::closeEditor(previous, root);
}
BENCHMARK(EditorFrameMovingAll)->Arg(100000)->Unit(benchmark::kMicrosecond);

enum class Edit { none, moveAll, addOne };

void PickAfterEdit(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "qor-frame-tick-bench-pick";
  fs::path previous = fs::current_path();
  if (!openWithAllSelected(root, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the editor did not open with every item selected");
    bench::closeEditor(previous, root);
    return;
  }
  const auto edit = static_cast<Edit>(state.range(1));
  double now = 1000;
  bench::startMetering();
  for (auto _ : state) {
    state.PauseTiming();
    if (edit == Edit::moveAll) qor::moveSelectionBy(now, Vec4{0.05f, 0.02f, 0, 0});
    if (edit == Edit::addOne) bench::placeItems(1, qor::cameraPosition(), 380);
    now += 1.0 / 60;
    state.ResumeTiming();
    auto start = bench::Clock::now();
    bench::meter.inFrame = true;
    qor::pickAtCrosshair(EntityHandle{});
    bench::meter.inFrame = false;
    bench::meter.frameSeconds += bench::since(start);
  }
  double picks = static_cast<double>(state.iterations());
  const bench::FrameMeter& m = bench::meter;
  state.counters["pick_us"] = (m.frameSeconds - m.nativeSeconds) / picks * 1e6;
  state.counters["natives_per_pick"] = static_cast<double>(m.natives) / picks;
  bench::stopMetering();
  bench::closeEditor(previous, root);
}
BENCHMARK(PickAfterEdit)
    ->ArgNames({"items", "edit"})
    ->Args({100000, static_cast<int>(Edit::none)})
    ->Args({100000, static_cast<int>(Edit::moveAll)})
    ->Args({100000, static_cast<int>(Edit::addOne)})
    ->Iterations(300)  // each move of the whole map takes long, untimed
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
