// Editing 1,000 selected items, in-process against the simulated world, the editor open with a
// confirmed fly camera: one frame of I held (a keyboard move), of a right-button drag and of the
// wheel turning the selection, each well into its move burst. Per frame: the editor's own time
// (the frame less the simulated world's answers to its natives), its native calls, and the heap
// allocations the editor's code makes (operator new on the frame's thread, outside the world's
// answers). UndoMemory fills the undo stack with 200 moves of the 1,000 items and reports the
// bytes it holds.
//
//   build/linux/bin/qor_edit_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/editor_mode.h"
#include "app/entry.h"
#include "base/job_queue.h"
#include "base/log.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "host/host.h"
#include "host/input_devices.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"
#include "storage/settings.h"
#include "world/models.h"
#include "world/native_table.h"
#include "world/world.h"

namespace {

// Set on the frame's thread while the editor's frame runs, cleared while the world answers.
thread_local bool countAllocations = false;
std::uint64_t allocations = 0;

void* allocate(std::size_t size) {
  if (countAllocations) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  if (countAllocations) ++allocations;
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

using Clock = std::chrono::steady_clock;

constexpr int itemCount = 1000;
constexpr std::uint32_t keyEditor = 0x70;  // F1, the editor key of the default settings
constexpr std::uint32_t keyI = 0x49;
constexpr int rightButton = 1;
constexpr int wheelNotch = 120;
constexpr int lookCounts = 40;  // 2 degrees of turn: the drag's target moves every frame

int benchModule;
qor::FrameClock frameClock;
bool inFrame = false;
double frameSeconds = 0;
double nativeSeconds = 0;
std::uint64_t frameNatives = 0;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The main script's loop, with the editor's frame timed and its allocations counted.
void mainLoop() {
  frameClock.previous = qor::clockSeconds();
  for (;;) {
    auto start = Clock::now();
    inFrame = true;
    countAllocations = true;
    qor::runFrame(frameClock);
    countAllocations = false;
    inFrame = false;
    frameSeconds += since(start);
    scriptWait(0);
  }
}

void press(std::uint32_t vk) {
  sim::host().keyDown(vk);
  sim::host().runFrame();
  sim::host().keyUp(vk);
  sim::host().runFrame();
}

// Crates and benches within 40 m ahead of the camera, a tenth of them buses, all selected.
void placeSelectedItems(Vec4 centre) {
  sim::World& world = sim::host().world();
  const char* names[] = {sim::sampleModel::crate.data(), "prop_bench_01",
                         sim::sampleModel::bus.data()};
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < itemCount; ++i) {
    int kind = i % 10 == 9 ? 2 : i % 2;
    double angle = i * 2.399963;  // golden angle: an even spread
    double radius = 40 * std::sqrt((i + 0.5) / itemCount);
    Vec4 position{centre.x + static_cast<float>(radius * std::cos(angle)),
                  centre.y + 50 + static_cast<float>(radius * std::sin(angle)), 0, 0};
    ModelKey key = sim::gameModelKey(names[kind]);
    EntityHandle entity = world.addGameEntity(
        kind == 2 ? sim::EntityType::vehicle : sim::EntityType::object, key, position,
        Vec4{0, 0, static_cast<float>(i % 360), 0});
    qor::MapItem item;
    item.id = qor::takeNextId();
    item.model = names[kind];
    item.key = key;
    item.entity = entity;
    item.position = position;
    qor::addItem(item);
    ids.push_back(item.id);
  }
  qor::setSelection(ids);
}

// Opens the editor on a fresh plug-in with the items placed and selected; false if it didn't open.
bool openEditorWithSelection(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  // The data folder is "QORMapEditor\" under the current folder when no plug-in module is loaded.
  fs::remove_all(root);
  fs::create_directories(root / "QORMapEditor" / "Maps" / "Autoload");
  fs::current_path(root);
  qor::resetPlugin();  // each run starts as the plug-in does at load
  sim::resetHost();
  qor::loadSettings();
  scriptRegister(&benchModule, mainLoop);
  scriptRegister(&benchModule, qor::jobScript);
  keyboardHandlerRegister(qor::onKeyboardMessage);
  sim::host().runFrames(2);
  press(keyEditor);
  sim::host().runFrames(30);  // the camera's render check comes 0.4 s after it starts
  if (!qor::editorOpen() || qor::cameraMode() != qor::CameraMode::fly || !qor::cameraConfirmed()) {
    return false;
  }
  // Looking down some 30 degrees, so the crosshair meets the ground amid the items.
  Vec4 camera = qor::cameraPosition();
  qor::setCameraPose(Vec4{camera.x, camera.y, 30, 0}, 0, -30);
  placeSelectedItems(qor::cameraPosition());
  sim::host().runFrames(2);  // each model measured once
  return qor::mapDocument().selection.size() == itemCount;
}

void closeEditor(const std::filesystem::path& previous, const std::filesystem::path& root) {
  if (qor::editorOpen()) press(keyEditor);
  keyboardHandlerUnregister(qor::onKeyboardMessage);
  scriptUnregister(&benchModule);
  qor::stopRawMouse();  // as detach does: the next run's reset wants the thread gone
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(root);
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

// Opens the editor, starts the edit and runs 30 frames of it, then times the benchmark's frames.
void measureFrames(benchmark::State& state, const Edit& edit) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / (std::string("qor-edit-bench-") + edit.name);
  fs::path previous = fs::current_path();
  if (!openEditorWithSelection(root)) {
    state.SkipWithError("the editor did not open with the items selected");
    closeEditor(previous, root);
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
    closeEditor(previous, root);
    return;
  }
  sim::host().onNativeCall([](sim::NativeCall& call) {
    bool counting = countAllocations;
    countAllocations = false;  // the world's own allocations are not the editor's
    auto start = Clock::now();
    sim::findNative(call.hash)->handler(sim::host().world(), call);
    if (inFrame) {
      nativeSeconds += since(start);
      ++frameNatives;
    }
    countAllocations = counting;
    return true;
  });
  frameSeconds = nativeSeconds = 0;
  frameNatives = 0;
  allocations = 0;
  std::size_t undoSteps = qor::undoSteps().size();
  for (auto _ : state) {
    edit.input(frame++);
    sim::host().runFrame();
  }
  double frames = static_cast<double>(state.iterations());
  state.counters["editor_us_per_frame"] = (frameSeconds - nativeSeconds) / frames * 1e6;
  state.counters["world_us_per_frame"] = nativeSeconds / frames * 1e6;
  state.counters["natives_per_frame"] = static_cast<double>(frameNatives) / frames;
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frames;
  sim::host().onNativeCall(nullptr);
  if (!edit.active()) state.SkipWithError("the edit ended during the run");
  if (qor::undoSteps().size() != undoSteps) state.SkipWithError("the burst broke into steps");
  edit.end();
  closeEditor(previous, root);
}

void noInput(std::uint64_t) {}
void nothing() {}

// I held with the grid off: the selection moves 2 m a second along the view every frame.
void HoldI(benchmark::State& state) {
  measureFrames(state, {"hold-i", [] { sim::host().keyDown(keyI); }, noInput,
                        [] { return qor::moveStepOpen(); }, [] { sim::host().keyUp(keyI); }});
}

// The right button held while the mouse swings the view to and fro, so the drag's target moves
// every frame and the selection follows it.
void RightDrag(benchmark::State& state) {
  measureFrames(state, {"drag",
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
                        }});
}

// A wheel notch a frame: the selection turns 5 degrees about its centroid each frame.
void WheelTurn(benchmark::State& state) {
  measureFrames(state, {"wheel", nothing,
                        [](std::uint64_t) {
                          sim::host().input().mouseWheel(wheelNotch);
                          sim::settleRawInput();
                        },
                        [] { return qor::moveStepOpen(); }, nothing});
}

BENCHMARK(HoldI)->Unit(benchmark::kMicrosecond);
BENCHMARK(RightDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(WheelTurn)->Unit(benchmark::kMicrosecond);

// The heap a string holds beyond its own object (none while it fits the short-string buffer).
std::size_t stringHeap(const std::string& s) {
  const char* object = reinterpret_cast<const char*>(&s);
  bool inside = s.data() >= object && s.data() < object + sizeof(s);
  return inside ? 0 : s.capacity() + 1;
}

// 200 separate moves of the 1,000 selected items, the stack's limit: the bytes its steps hold.
void UndoMemory(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "qor-edit-bench-undo";
  fs::path previous = fs::current_path();
  if (!openEditorWithSelection(root)) {
    state.SkipWithError("the editor did not open with the items selected");
    closeEditor(previous, root);
    return;
  }
  std::size_t bytes = 0;
  std::size_t recorded = 0;
  for (auto _ : state) {
    qor::clearUndo();
    double now = 1000;
    for (std::size_t i = 0; i < qor::undoLimit; ++i) {
      qor::recordMove(now);
      qor::moveSelectionBy(Vec4{0.1f, 0, 0, 0});
      now += 1;  // past the burst: the next move is a step of its own
      qor::closeMoveStepIfIdle(now);
    }
    const std::vector<qor::UndoStep>& steps = qor::undoSteps();
    bytes = steps.capacity() * sizeof(qor::UndoStep);
    recorded = 0;
    for (const qor::UndoStep& step : steps) {
      bytes += step.items.capacity() * sizeof(qor::MapItem);
      for (const qor::MapItem& item : step.items) bytes += stringHeap(item.model);
      recorded += step.items.size();
    }
  }
  state.counters["undo_steps"] = static_cast<double>(qor::undoSteps().size());
  state.counters["undo_items"] = static_cast<double>(recorded);
  state.counters["undo_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["sizeof_item"] = sizeof(qor::MapItem);
  double items = static_cast<double>(recorded);
  state.counters["bytes_per_item"] = recorded ? static_cast<double>(bytes) / items : 0;
  if (qor::undoSteps().size() != qor::undoLimit || recorded != qor::undoLimit * itemCount) {
    state.SkipWithError("the stack did not hold 200 steps of 1,000 items");
  }
  qor::clearUndo();
  closeEditor(previous, root);
}
BENCHMARK(UndoMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
