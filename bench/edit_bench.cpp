// Editing 1,000 selected items, in-process against the simulated world, the editor open with a
// confirmed fly camera: one frame of I held (a keyboard move), of a right-button drag and of the
// wheel turning the selection, each well into its move burst. SelectAll* do the same with every
// item of maps of 10,000 and 100,000 selected through the editor's select-all: I held, X held (a
// turn) and the drag. Per frame: the editor's own time (the frame less the simulated world's
// answers to its natives), its native calls, and the heap allocations the editor's code makes
// (operator new on the frame's thread, outside the world's answers). NativesEach is the floor
// under the select-all figures: the natives a moved entity needs and nothing else. UndoMemory
// fills the history with 200 moves of a select-all in maps of 1,000, 10,000 and 100,000 items and
// reports the bytes it holds (at most 64 MiB, the oldest steps dropped), the steps it kept and the
// bytes per item recorded.
//
//   build/linux/bin/qor_edit_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "editor/selection.h"
#include "editor/edits.h"
#include "editor_harness.h"
#include "host/input_devices.h"
#include "input/bindings.h"
#include "platform/natives.h"

namespace {

// Heap allocations by the editor's own code on the frame's thread.
std::uint64_t allocations = 0;

void* allocate(std::size_t size) {
  if (bench::editorCodeRunning) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  if (bench::editorCodeRunning) ++allocations;
  auto a = static_cast<std::size_t>(align);
  std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) {
  return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return allocateAligned(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int itemCount = 1000;
constexpr int rightButton = 1;
constexpr int wheelNotch = 120;
constexpr int lookCounts = 40;  // 2 degrees of turn: the drag's target moves every frame

// Opens the editor on a fresh plug-in with `count` crates, benches and buses within 40 m of a
// point 50 m ahead, all selected, looking down some 30 degrees so the crosshair meets the ground
// amid them; false if it didn't open.
bool openEditorWithSelection(const std::filesystem::path& root, int count = itemCount) {
  if (!bench::openEditor(root)) return false;
  Vec4 camera = qor::cameraPosition();
  qor::setCameraPose(Vec4{camera.x, camera.y, 30, 0}, 0, -30);
  Vec4 centre = qor::cameraPosition();
  centre.y += 50;
  qor::setSelection(bench::placeItems(count, centre, 40));
  sim::host().runFrames(2);  // each model measured once
  return qor::mapDocument().selection.size() == static_cast<std::size_t>(count);
}

// What the player does: `begin` once, `input(frame)` before every frame, `end` once after;
// `active` says whether the edit under test is going on.
struct Edit {
  const char* name;
  std::function<void()> begin;
  std::function<void(std::uint64_t)> input;
  std::function<bool()> active;
  std::function<void()> end;
};

// The meter's sums over the frames run, a frame's worth each.
void reportMeter(benchmark::State& state) {
  double frames = static_cast<double>(state.iterations());
  const bench::FrameMeter& m = bench::meter;
  state.counters["editor_us_per_frame"] = (m.frameSeconds - m.nativeSeconds) / frames * 1e6;
  state.counters["world_us_per_frame"] = m.nativeSeconds / frames * 1e6;
  state.counters["natives_per_frame"] = static_cast<double>(m.natives) / frames;
}

// Opens the editor on `count` items, starts the edit and runs 30 frames of it, then times the
// benchmark's frames.
void measureFrames(benchmark::State& state, const Edit& edit, int count = itemCount) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() /
                  (std::string("qor-edit-bench-") + edit.name + "-" + std::to_string(count));
  fs::path previous = fs::current_path();
  if (!openEditorWithSelection(root, count)) {
    state.SkipWithError("the editor did not open with the items selected");
    bench::closeEditor(previous, root);
    return;
  }
  std::uint64_t frame = 0;
  edit.begin();
  for (int i = 0; i < 30; ++i) {  // the burst under way, its undo step recorded
    edit.input(frame++);
    sim::host().runFrame();
  }
  if (!edit.active()) {
    state.SkipWithError("the edit under test did not start");
    edit.end();
    bench::closeEditor(previous, root);
    return;
  }
  bench::startMetering();
  allocations = 0;
  std::size_t undoSteps = qor::undoSteps().size();
  for (auto _ : state) {
    edit.input(frame++);
    sim::host().runFrame();
  }
  reportMeter(state);
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  bench::stopMetering();
  if (!edit.active()) state.SkipWithError("the edit ended during the run");
  if (qor::undoSteps().size() != undoSteps) state.SkipWithError("the burst broke into steps");
  edit.end();
  bench::closeEditor(previous, root);
}

void noInput(std::uint64_t) {}
void nothing() {}

// `key` held with the grid off: I moves the selection 2 m a second along the view, X turns it
// 60 degrees a second about its centroid, every frame.
Edit holdKey(const char* name, int key) {
  auto vk = static_cast<std::uint32_t>(key);
  return {name, [vk] { sim::host().keyDown(vk); }, noInput, [] { return qor::moveStepOpen(); },
          [vk] { sim::host().keyUp(vk); }};
}

// The right button held while the mouse swings the view to and fro, so the drag's target moves
// every frame and the selection follows it.
Edit rightDrag(const char* name) {
  return {name,
          [] {
            sim::host().input().mouseButton(rightButton, true);
            sim::settleRawInput();
          },
          [](std::uint64_t frame) {
            sim::host().input().mouseMove(frame % 2 ? -lookCounts : lookCounts, 0);
            sim::settleRawInput();
          },
          [] { return qor::dragging() && qor::moveStepOpen(); },
          [] {
            sim::host().input().mouseButton(rightButton, false);
            sim::settleRawInput();
          }};
}

// The edit with every item of the map selected by the editor's select-all first.
Edit afterSelectAll(Edit edit) {
  edit.begin = [begin = edit.begin] {
    qor::clearSelection();
    qor::selectAll();
    begin();
  };
  return edit;
}

void HoldI(benchmark::State& state) { measureFrames(state, holdKey("hold-i", qor::keyI)); }

void RightDrag(benchmark::State& state) { measureFrames(state, rightDrag("drag")); }

// A wheel notch a frame: the selection turns 5 degrees about its centroid each frame.
void WheelTurn(benchmark::State& state) {
  measureFrames(state, {"wheel", nothing,
                        [](std::uint64_t) {
                          sim::host().input().mouseWheel(wheelNotch);
                          sim::settleRawInput();
                        },
                        [] { return qor::moveStepOpen(); }, nothing});
}

void SelectAllHoldI(benchmark::State& state) {
  measureFrames(state, afterSelectAll(holdKey("all-hold-i", qor::keyI)),
                static_cast<int>(state.range(0)));
}

void SelectAllHoldX(benchmark::State& state) {
  measureFrames(state, afterSelectAll(holdKey("all-hold-x", qor::keyX)),
                static_cast<int>(state.range(0)));
}

void SelectAllDrag(benchmark::State& state) {
  measureFrames(state, afterSelectAll(rightDrag("all-drag")), static_cast<int>(state.range(0)));
}

// What the natives a moved entity needs cost whatever the editor does around them: the
// set-position call for every item's entity of a map of that size (with turn:1 the set-rotation
// call too, as a turn needs), made on the frame's thread with nothing else and metered as the
// frames are (the host's side of a call counts as its caller's time). The select-all figures
// less this are the editor's own work.
void NativesEach(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int count = static_cast<int>(state.range(0));
  const bool turn = state.range(1) != 0;
  fs::path root = fs::temp_directory_path() / ("qor-edit-bench-floor-" + std::to_string(count));
  fs::path previous = fs::current_path();
  if (!openEditorWithSelection(root, count)) {
    state.SkipWithError("the editor did not open with the items selected");
    bench::closeEditor(previous, root);
    return;
  }
  bench::startMetering();
  float shift = 0;
  for (auto _ : state) {
    shift = shift == 0 ? 0.03f : 0;
    auto start = bench::Clock::now();
    bench::meter.inFrame = true;
    for (const qor::MapItem& item : qor::mapDocument().items) {
      qor::natives::setEntityPosition(item.entity, Vec4{item.position.x + shift, item.position.y,
                                                        item.position.z, 0});
      if (turn) qor::natives::setEntityRotation(item.entity, Vec4{0, 0, shift, 0});
    }
    bench::meter.inFrame = false;
    bench::meter.frameSeconds += bench::since(start);
  }
  reportMeter(state);
  bench::stopMetering();
  bench::closeEditor(previous, root);
}

BENCHMARK(HoldI)->Unit(benchmark::kMicrosecond);
BENCHMARK(RightDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(WheelTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectAllHoldI)->ArgName("items")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectAllHoldX)->ArgName("items")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectAllDrag)->ArgName("items")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NativesEach)
    ->ArgNames({"items", "turn"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);


// 200 separate moves of every item of the map, selected with select-all, into a history that keeps
// 200 steps and 64 MiB: the bytes its steps hold, how many steps it kept (the newest), the items
// they record and the bytes per item, and the log lines that said the oldest went.
void UndoMemory(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int items = static_cast<int>(state.range(0));
  fs::path root = fs::temp_directory_path() / ("qor-edit-bench-undo-" + std::to_string(items));
  fs::path previous = fs::current_path();
  if (!openEditorWithSelection(root, items)) {
    state.SkipWithError("the editor did not open with the items selected");
    bench::closeEditor(previous, root);
    return;
  }
  const Vec4 delta{0.1f, 0, 0, 0};
  std::size_t bytes = 0;
  std::size_t recorded = 0;
  std::size_t dropLines = 0;
  bool newestKept = false;
  for (auto _ : state) {
    qor::clearUndo();
    std::size_t linesBefore = sim::host().logLines().size();
    qor::selectAll();
    double now = 1000;
    for (std::size_t i = 0; i < qor::undoLimit; ++i) {
      qor::moveSelectionBy(now, delta);
      now += 1;  // past the burst: the next move is a step of its own
      qor::closeMoveStepIfIdle(now);
    }
    bytes = qor::undoBytes();
    recorded = 0;
    for (const qor::UndoStep* step : qor::undoSteps()) recorded += step->places.size();
    const std::vector<std::string>& lines = sim::host().logLines();
    dropLines = 0;
    for (std::size_t i = linesBefore; i < lines.size(); ++i) {
      if (lines[i].find("undo: dropped the oldest") != std::string::npos) ++dropLines;
    }
    // The step kept last holds the places the last move started from.
    const qor::UndoStep* newest = qor::undoSteps().empty() ? nullptr : qor::undoSteps().back();
    const qor::MapItem* item =
        newest && !newest->places.empty() ? qor::findItem(newest->places.front().id) : nullptr;
    newestKept = item && std::fabs(item->position.x - delta.x - newest->places.front().position.x) <
                             1e-3f;
  }
  const std::size_t steps = qor::undoSteps().size();
  state.counters["undo_steps"] = static_cast<double>(steps);
  state.counters["undo_items"] = static_cast<double>(recorded);
  state.counters["undo_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["sizeof_item"] = sizeof(qor::MapItem);
  state.counters["sizeof_place"] = sizeof(qor::ItemPlace);
  double recordedItems = static_cast<double>(recorded);
  state.counters["bytes_per_item"] = recorded ? static_cast<double>(bytes) / recordedItems : 0;
  state.counters["drop_log_lines"] = static_cast<double>(dropLines);
  const bool everyStepWhole = recorded == steps * static_cast<std::size_t>(items);
  const bool bounded = steps == qor::undoLimit || (steps < qor::undoLimit && dropLines > 0);
  if (bytes > qor::undoByteLimit || !everyStepWhole || !bounded || !newestKept) {
    state.SkipWithError("the history did not keep its newest whole steps within its bounds");
  }
  qor::clearUndo();
  bench::closeEditor(previous, root);
}
BENCHMARK(UndoMemory)
    ->ArgName("items")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
