// Edits that grow with the map, in a map of 1,000, 10,000 or 100,000 items with entities (a disc
// whose area grows with the count, the camera amid them), in-process against the simulated world
// with the editor open: Delete of 1,000 selected items spread over the map, Ctrl+Z of that delete
// and Ctrl+Y of it again, and Ctrl+Z and Ctrl+Y of a 30 x 30 grid (899 copies) and of Duplicate
// In Place of 1,000 selected items. Each key goes through the simulated host's keyboard; what is
// timed is every frame from the one that handles the key until the creation jobs it queued have
// all run, each frame as the editor's own time: from the first of the editor's scripts to the
// last (the main script and the job script, which makes the entities), less the simulated world's
// answers to its natives.
//
// Per action, the median over its iterations of: key_ms (the frame that handles the key),
// worst_ms (the largest of that frame and those after it while the jobs ran), idle_ms (the median
// frame just before the key, the map's standing cost), the natives of the key frame and the most
// of any frame, and the frames until the jobs were done. The time column is worst_ms, averaged.
// Between iterations the opposite key puts the map back, untimed.
//
//   build/linux/bin/qor_undo_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bridge/creation.h"
#include "editor/copy_tools.h"
#include "editor/edits.h"
#include "editor/selection.h"
#include "editor_harness.h"
#include "input/bindings.h"

namespace {

using bench::Clock;

constexpr int selectedCount = 1000;
constexpr int gridSide = 30;
constexpr int gridCopies = gridSide * gridSide - 1;
constexpr int idleFrames = 10;
constexpr int settleFrameLimit = 20000;

struct FrameRecord {
  double editorSeconds = 0;
  std::uint64_t natives = 0;
};

// One frame's editor work, from the first script's resumption to the last one's.
struct UndoMeter {
  bool inFrame = false;
  bool recording = false;
  Clock::time_point frameStart;
  double nativeSeconds = 0;
  std::uint64_t natives = 0;
  std::vector<FrameRecord> frames;
};
UndoMeter meter;

void frameStartScript() {
  for (;;) {
    meter.nativeSeconds = 0;
    meter.natives = 0;
    meter.inFrame = true;
    meter.frameStart = Clock::now();
    scriptWait(0);
  }
}

void mainScript() {
  qor::FrameClock clock;
  clock.previous = qor::clockSeconds();
  for (;;) {
    qor::runFrame(clock);
    scriptWait(0);
  }
}

void frameEndScript() {
  for (;;) {
    double seconds = bench::since(meter.frameStart) - meter.nativeSeconds;
    meter.inFrame = false;
    if (meter.recording) meter.frames.push_back(FrameRecord{seconds, meter.natives});
    scriptWait(0);
  }
}

void startMetering() {
  sim::host().onNativeCall([](sim::NativeCall& call) {
    if (!meter.inFrame) return false;
    auto start = Clock::now();
    sim::findNative(call.hash)->handler(sim::host().world(), call);
    meter.nativeSeconds += bench::since(start);
    ++meter.natives;
    return true;
  });
}

// The items' disc: some 0.022 items a square metre whatever their count.
float discRadius(int items) { return 120.0f * std::sqrt(static_cast<float>(items) / 1000.0f); }

// A fresh plug-in with the editor open on a confirmed fly camera, 1.5 m above the ground looking
// slightly down, amid `items` placed items; their ids, or none if it didn't open.
std::vector<std::uint32_t> openMap(const std::filesystem::path& root, int items) {
  bench::freshPlugin(root);
  scriptRegister(&bench::benchModule, frameStartScript);
  scriptRegister(&bench::benchModule, mainScript);
  scriptRegister(&bench::benchModule, qor::jobScript);
  scriptRegister(&bench::benchModule, frameEndScript);
  keyboardHandlerRegister(qor::onKeyboardMessage);
  sim::host().runFrames(2);
  bench::press(0x70);  // the editor key of the default settings
  sim::host().runFrames(30);  // the camera's render check comes 0.4 s after it starts
  if (!qor::editorOpen() || !qor::cameraConfirmed()) return {};
  Vec4 camera = qor::cameraPosition();
  qor::setCameraPose(Vec4{camera.x, camera.y, 1.5f, 0}, 0, -5.73f);
  std::vector<std::uint32_t> ids =
      bench::placeItems(items, qor::cameraPosition(), discRadius(items));
  sim::host().runFrames(2);  // each model measured once
  return ids;
}

// Every (count / 1,000)th item: a selection spread over the whole map, and so over the document.
std::vector<std::uint32_t> spread(const std::vector<std::uint32_t>& ids) {
  std::vector<std::uint32_t> chosen;
  std::size_t stride = std::max<std::size_t>(1, ids.size() / selectedCount);
  for (std::size_t i = 0; i < ids.size() && chosen.size() < selectedCount; i += stride) {
    chosen.push_back(ids[i]);
  }
  return chosen;
}

// Frames until every creation job has run; false past the limit.
bool settle() {
  for (int i = 0; i < settleFrameLimit; ++i) {
    if (qor::pendingCreates() == 0) return true;
    sim::host().runFrame();
  }
  return qor::pendingCreates() == 0;
}

bool everyItemStands() {
  for (const qor::MapItem& item : qor::mapDocument().items) {
    if (item.entity.isZero()) return false;
  }
  return true;
}

using Keys = std::vector<std::uint32_t>;
const Keys deleteKey{qor::keyDelete};
const Keys undoKeys{qor::keyCtrl, qor::keyZ};
const Keys redoKeys{qor::keyCtrl, qor::keyY};

// Holds the keys for one frame and lets them go, as a quick press does.
void press(const Keys& keys) {
  for (std::uint32_t vk : keys) sim::host().keyDown(vk);
  sim::host().runFrame();
  for (auto vk = keys.rbegin(); vk != keys.rend(); ++vk) sim::host().keyUp(*vk);
}

struct ActionFigures {
  double keySeconds = 0;
  double worstSeconds = 0;
  double idleSeconds = 0;
  double keyNatives = 0;
  double mostNatives = 0;
  double frames = 0;
};

// The idle frames, then the frame the keys are pressed in and those after it until the jobs are
// done.
ActionFigures timedPress(const Keys& keys) {
  meter.frames.clear();
  meter.recording = true;
  sim::host().runFrames(idleFrames);
  std::vector<FrameRecord> idle = meter.frames;
  meter.frames.clear();
  press(keys);
  for (int i = 0; i < settleFrameLimit && qor::pendingCreates() > 0; ++i) sim::host().runFrame();
  meter.recording = false;
  ActionFigures f;
  std::sort(idle.begin(), idle.end(), [](const FrameRecord& a, const FrameRecord& b) {
    return a.editorSeconds < b.editorSeconds;
  });
  f.idleSeconds = idle[idle.size() / 2].editorSeconds;
  f.keySeconds = meter.frames.front().editorSeconds;
  f.keyNatives = static_cast<double>(meter.frames.front().natives);
  for (const FrameRecord& frame : meter.frames) {
    f.worstSeconds = std::max(f.worstSeconds, frame.editorSeconds);
    f.mostNatives = std::max(f.mostNatives, static_cast<double>(frame.natives));
  }
  f.frames = static_cast<double>(meter.frames.size());
  return f;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// An edit timed back and forth: `prepare` makes the map the timed keys start from (returning
// false when it couldn't), holding `before` items then and `after` items once the keys' jobs are
// done; `restore` puts it back afterwards, untimed.
struct Case {
  const char* name;
  std::function<bool(const std::vector<std::uint32_t>& ids)> prepare;
  Keys keys;
  std::function<void(const std::vector<std::uint32_t>& ids)> restore;
  int added = 0;  // items the keys add to the map (less than 0: remove)
};

void runCase(benchmark::State& state, const Case& c) {
  namespace fs = std::filesystem;
  int items = static_cast<int>(state.range(0));
  fs::path root = fs::temp_directory_path() /
                  (std::string("qor-undo-bench-") + c.name + "-" + std::to_string(items));
  fs::path previous = fs::current_path();
  std::vector<std::uint32_t> ids = openMap(root, items);
  if (ids.empty()) {
    state.SkipWithError("the editor did not open with a confirmed fly camera");
    bench::closeEditor(previous, root);
    return;
  }
  if (!c.prepare(ids) || !settle()) {
    state.SkipWithError("the map to start from could not be made");
    bench::closeEditor(previous, root);
    return;
  }
  const std::size_t before = qor::mapDocument().items.size();
  const std::size_t after = static_cast<std::size_t>(static_cast<int>(before) + c.added);
  startMetering();
  std::vector<double> key, worst, idle, keyNatives, mostNatives, frames;
  for (auto _ : state) {
    ActionFigures f = timedPress(c.keys);
    state.SetIterationTime(f.worstSeconds);
    key.push_back(f.keySeconds * 1e3);
    worst.push_back(f.worstSeconds * 1e3);
    idle.push_back(f.idleSeconds * 1e3);
    keyNatives.push_back(f.keyNatives);
    mostNatives.push_back(f.mostNatives);
    frames.push_back(f.frames);
    if (qor::mapDocument().items.size() != after || qor::pendingCreates() != 0 ||
        !everyItemStands()) {
      state.SkipWithError("the keys did not leave the map expected, every item standing");
      break;
    }
    c.restore(ids);
    if (!settle() || qor::mapDocument().items.size() != before || !everyItemStands()) {
      state.SkipWithError("the map was not put back");
      break;
    }
  }
  sim::host().onNativeCall(nullptr);
  state.counters["key_ms"] = median(key);
  state.counters["worst_ms"] = median(worst);
  state.counters["idle_ms"] = median(idle);
  state.counters["key_natives"] = median(keyNatives);
  state.counters["most_natives"] = median(mostNatives);
  state.counters["frames"] = median(frames);
  bench::closeEditor(previous, root);
}

// The steps the timed keys start from, each through the user's own keys or menu action.
bool selectSpread(const std::vector<std::uint32_t>& ids) {
  qor::setSelection(spread(ids));
  return qor::mapDocument().selection.size() == std::min<std::size_t>(ids.size(), selectedCount);
}

bool deleteSpread(const std::vector<std::uint32_t>& ids) {
  if (!selectSpread(ids)) return false;
  press(deleteKey);
  return settle();
}

// Copy Tools > Make Grid at 30 x 30 on the first item.
bool makeGrid(const std::vector<std::uint32_t>& ids) {
  qor::selectOnly(ids.front());
  qor::CopyToolParams params = qor::copyToolParams();
  params.gridRows = gridSide;
  params.gridColumns = gridSide;
  qor::setCopyToolParams(params);
  std::size_t before = qor::mapDocument().items.size();
  qor::makeGrid();
  return settle() && qor::mapDocument().items.size() == before + gridCopies;
}

// Selection > Duplicate In Place of 1,000 selected items.
bool duplicateSpread(const std::vector<std::uint32_t>& ids) {
  if (!selectSpread(ids)) return false;
  std::size_t before = qor::mapDocument().items.size();
  qor::duplicateInPlace();
  return settle() && qor::mapDocument().items.size() == before + selectedCount;
}

void pressKeys(const Keys& keys) {
  press(keys);
  sim::host().runFrame();
}

template <typename First, typename Then>
std::function<bool(const std::vector<std::uint32_t>&)> andThen(First first, Then then) {
  return [first, then](const std::vector<std::uint32_t>& ids) {
    if (!first(ids) || !settle()) return false;
    then();
    return settle();
  };
}

const std::function<void(const std::vector<std::uint32_t>&)> undoThem =
    [](const std::vector<std::uint32_t>&) { pressKeys(undoKeys); };
const std::function<void(const std::vector<std::uint32_t>&)> redoThem =
    [](const std::vector<std::uint32_t>&) { pressKeys(redoKeys); };

void DeleteSelected(benchmark::State& state) {
  runCase(state, {"delete", selectSpread, deleteKey,
                  [](const std::vector<std::uint32_t>& ids) {
                    pressKeys(undoKeys);
                    selectSpread(ids);
                  },
                  -selectedCount});
}

void UndoDelete(benchmark::State& state) {
  runCase(state, {"undo-delete", deleteSpread, undoKeys, redoThem, selectedCount});
}

void RedoDelete(benchmark::State& state) {
  runCase(state, {"redo-delete", andThen(deleteSpread, [] { pressKeys(undoKeys); }), redoKeys,
                  undoThem, -selectedCount});
}

void UndoGrid(benchmark::State& state) {
  runCase(state, {"undo-grid", makeGrid, undoKeys, redoThem, -gridCopies});
}

void RedoGrid(benchmark::State& state) {
  runCase(state, {"redo-grid", andThen(makeGrid, [] { pressKeys(undoKeys); }), redoKeys,
                  undoThem, gridCopies});
}

void UndoCopies(benchmark::State& state) {
  runCase(state, {"undo-copies", duplicateSpread, undoKeys, redoThem, -selectedCount});
}

void RedoCopies(benchmark::State& state) {
  runCase(state, {"redo-copies", andThen(duplicateSpread, [] { pressKeys(undoKeys); }), redoKeys,
                  undoThem, selectedCount});
}

void mapSizes(benchmark::internal::Benchmark* b) {
  b->ArgName("items")->Arg(1000)->Arg(10000)->Arg(100000);
  b->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(DeleteSelected)->Apply(mapSizes);
BENCHMARK(UndoDelete)->Apply(mapSizes);
BENCHMARK(RedoDelete)->Apply(mapSizes);
BENCHMARK(UndoGrid)->Apply(mapSizes);
BENCHMARK(RedoGrid)->Apply(mapSizes);
BENCHMARK(UndoCopies)->Apply(mapSizes);
BENCHMARK(RedoCopies)->Apply(mapSizes);

}  // namespace

BENCHMARK_MAIN();
