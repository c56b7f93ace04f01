// The map's operations as a player does them, with the editor open on a map of 1,000, 10,000 or
// 100,000 items standing in the world: Ctrl+S; the autosave's timer firing; Map File > Export
// Coordinates; Map File > Load of a map of as many items after New Map, and again over that map
// loaded (its entities deleted as the new ones are made); Map File > Load This Map On Start, and
// the game started again with that copy in Maps\Autoload; Selection > Select Everything with I
// held; and idle frames with every item unfrozen (Selection > Unfreeze All). The whole plug-in
// runs as the host starts it (its library entry, both scripts), keys go in through the simulated
// host's keyboard and menu rows are chosen by what the screen shows.
//
// Each is timed from the frame of the key (or of the deadline) until the operation says it is
// done: its notification or log line, its file work finished, and its creations and deletions
// all made. Per operation: the worst frame's editor time (both scripts, less the world's answers
// to its natives and the meter's own cost), that frame's natives, the most host draw calls
// (rects and texts) of any frame, the frames until done and which of them was the worst. The
// time column is the worst frame.
//
// MeterCheck shows the meter's cost taken out: idle frames over 10,000 unfrozen items (a native
// an item a frame), timed with no observer of the natives, then with the meter, its cost taken
// out and left in.
//
//   build/linux/bin/qor_operations_bench
//   build/linux/bin/qor_operations_bench --benchmark_filter=MeterCheck

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/autoload.h"
#include "app/map_io.h"
#include "bridge/creation.h"
#include "editor_harness.h"
#include "storage/file_work.h"
#include "storage/files.h"
#include "storage/map_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int frameLimit = 20000;
constexpr int heldFrames = 30;
constexpr int idleFrames = 30;
constexpr const char* loadedMap = "bench";

// Whether the host was told a text holding `text` since it had been told `from` of them.
bool toldSince(const std::vector<std::string>& told, std::size_t from, std::string_view text) {
  for (std::size_t i = from; i < told.size(); ++i) {
    if (told[i].find(text) != std::string::npos) return true;
  }
  return false;
}

bool everyItemStands() {
  for (const qor::MapItem& item : qor::mapDocument().items) {
    if (item.entity.isZero()) return false;
  }
  return true;
}

// Nothing of a file, a creation or a deletion still to do.
bool nothingPending() {
  return !qor::fileWorkBusy() && qor::pendingCreates() == 0 && qor::entitiesToDelete() == 0;
}

struct Figures {
  double worstSeconds = 0;
  std::uint64_t worstNatives = 0;
  std::size_t mostDrawCalls = 0;
  int worstFrame = 0;  // counted from 1, the frame of the key
  int frames = 0;
  bool done = false;
};

// Frames from the one `start` set the input for until `done` holds after one (at most `limit`);
// `afterFirst` lets the input of the first frame go.
Figures timeFrames(const std::function<void()>& start, const std::function<bool()>& done,
                   const std::function<void()>& afterFirst, int limit = frameLimit) {
  Figures f;
  start();
  for (; f.frames < limit && !f.done; ++f.frames) {
    bench::FrameRecord frame = bench::meteredFrame();
    if (f.frames == 0) afterFirst();
    if (frame.editorSeconds > f.worstSeconds) {
      f.worstSeconds = frame.editorSeconds;
      f.worstNatives = frame.natives;
      f.worstFrame = f.frames + 1;
    }
    f.mostDrawCalls = std::max(f.mostDrawCalls, frame.drawCalls);
    f.done = done();
  }
  return f;
}

void nothing() {}

// The Ctrl+S of a save, the Enter of a menu row: down for the first frame, up after it.
Figures timeKeys(std::vector<std::uint32_t> keys, const std::function<bool()>& done) {
  return timeFrames([&keys] { for (std::uint32_t vk : keys) sim::host().keyDown(vk); }, done,
                    [&keys] {
                      for (auto vk = keys.rbegin(); vk != keys.rend(); ++vk) {
                        sim::host().keyUp(*vk);
                      }
                    });
}

void report(benchmark::State& state, const Figures& f) {
  state.SetIterationTime(f.worstSeconds);
  state.counters["worst_editor_us"] = f.worstSeconds * 1e6;
  state.counters["worst_frame_natives"] = static_cast<double>(f.worstNatives);
  state.counters["most_draw_calls"] = static_cast<double>(f.mostDrawCalls);
  state.counters["worst_frame"] = f.worstFrame;
  state.counters["frames"] = f.frames;
}

// A map of `items` of the editor's own open: the plug-in started in a fresh data folder, the
// editor open on a confirmed fly camera 1.5 m above the ground, the items on a disc around it
// whose area grows with their count (some 0.022 items a square metre), the map unsaved. Ends
// the plug-in again when it goes.
class Session {
 public:
  Session(benchmark::State& state, const char* name)
      : state_(state),
        previous_(fs::current_path()),
        root_(fs::temp_directory_path() / (std::string("qor-operations-bench-") + name + "-" +
                                           std::to_string(std::random_device{}()))) {
    bench::startPlugin(root_);
    sim::host().runFrames(2);
    if (!bench::enterEditor()) {
      fail("the editor did not open with a confirmed fly camera");
      return;
    }
    items_ = static_cast<int>(state.range(0));
    Vec4 camera = qor::cameraPosition();
    qor::setCameraPose(Vec4{camera.x, camera.y, 1.5f, 0}, 0, -5.73f);
    float radius = 120.0f * std::sqrt(static_cast<float>(items_) / 1000.0f);
    bench::placeItems(items_, qor::cameraPosition(), radius);
    qor::markDirty();
    sim::host().runFrames(2);  // each model measured once
    bench::startMetering();
  }

  ~Session() {
    bench::stopMetering();
    bench::stopPlugin(previous_, root_);
  }

  bool ok() const { return ok_; }
  int items() const { return items_; }

  void fail(const char* why) {
    if (ok_) state_.SkipWithError(why);
    ok_ = false;
  }

  // The game started again over the same data folder: the plug-in loaded into a new world.
  void restartGame() {
    bench::stopMetering();
    bench::restartPlugin();
    bench::startMetering();
  }

 private:
  benchmark::State& state_;
  fs::path previous_;
  fs::path root_;
  int items_ = 0;
  bool ok_ = true;
};

// From the Main Menu: the page `link` opened, the cursor put on its row `row`.
bool onMenuRow(std::string_view link, std::string_view row) {
  return bench::chooseRow(link) && bench::moveCursorTo(row);
}

const auto& notifications() { return sim::host().notifications(); }
const auto& logLines() { return sim::host().logLines(); }

void Save(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "save");
    if (!s.ok()) break;
    std::size_t from = notifications().size();
    Figures f = timeKeys({qor::keyCtrl, qor::keyS}, [from] {
      return toldSince(notifications(), from, "saved untitled.xml") && nothingPending();
    });
    if (!f.done) s.fail("the map was not saved");
    report(state, f);
  }
}

void Autosave(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "autosave");
    if (!s.ok()) break;
    // The game's clock run on to half a frame before the deadline, untimed.
    sim::host().stallNextFrame(qor::autosaveDeadline() - qor::clockSeconds() - 0.5 / 60);
    sim::host().runFrame();
    std::size_t from = logLines().size();
    std::string said = "autosaved " + std::to_string(s.items()) + " items";
    Figures f = timeFrames(nothing, [&] {
      return toldSince(logLines(), from, said) && nothingPending();
    }, nothing);
    if (!f.done) s.fail("the map was not autosaved");
    report(state, f);
  }
}

void Export(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "export");
    if (!s.ok() || !onMenuRow("Map File", "Export Coordinates")) {
      s.fail("Map File > Export Coordinates was not found");
      break;
    }
    std::size_t from = notifications().size();
    Figures f = timeKeys({qor::keyEnter}, [from] {
      return toldSince(notifications(), from, "exported coordinates to") && nothingPending();
    });
    if (!f.done) s.fail("the map was not exported");
    report(state, f);
  }
}

// Waits for the map's file work, creations and deletions; false past the frame limit.
bool settle() {
  for (int i = 0; i < frameLimit && !nothingPending(); ++i) sim::host().runFrame();
  return nothingPending();
}

// The map as it stands saved as Maps\bench.xml, and Map File opened.
bool saveBenchMapAndOpenMapFile() {
  qor::safeWrite(qor::mapsFolder() + qor::toUtf16(loadedMap) + u".xml", qor::writeMapXml());
  return bench::chooseRow("Map File");
}

// From Map File: Load > bench, timed from the Enter until the map stands whole.
Figures timeLoad(std::size_t items) {
  if (!bench::chooseRow("Load") || !bench::moveCursorTo(loadedMap)) return Figures{};
  std::size_t from = notifications().size();
  return timeKeys({qor::keyEnter}, [from, items] {
    return toldSince(notifications(), from, "loading bench") && nothingPending() &&
           qor::mapDocument().items.size() == items && everyItemStands();
  });
}

// Map File > New Map pressed twice, then Load of the map that was there.
void Load(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "load");
    if (!s.ok()) break;
    if (!saveBenchMapAndOpenMapFile() || !bench::chooseRow("New Map")) {
      s.fail("Map File > New Map was not found");
      break;
    }
    bench::press(qor::keyEnter);  // the second press clears the map
    if (!settle() || !qor::mapDocument().items.empty()) {
      s.fail("New Map did not clear the map");
      break;
    }
    Figures f = timeLoad(static_cast<std::size_t>(s.items()));
    if (!f.done) s.fail("the map did not load whole");
    report(state, f);
  }
}

// Load of a map of as many items over the same map loaded: its entities go and the new ones are
// made.
void LoadReplacing(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "load-replacing");
    if (!s.ok()) break;
    std::size_t items = static_cast<std::size_t>(s.items());
    if (!saveBenchMapAndOpenMapFile() || !timeLoad(items).done) {
      s.fail("the map to replace did not load");
      break;
    }
    Figures f = timeLoad(items);  // Load goes back to Map File
    if (!f.done) s.fail("the map did not load whole");
    report(state, f);
  }
}

// Map File > Load This Map On Start: the copy written to Maps\Autoload.
void LoadOnStart(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "load-on-start");
    if (!s.ok() || !onMenuRow("Map File", "Load This Map On Start")) {
      s.fail("Map File > Load This Map On Start was not found");
      break;
    }
    std::size_t from = notifications().size();
    Figures f = timeKeys({qor::keyEnter}, [from] {
      return toldSince(notifications(), from, "will load on start") && nothingPending();
    });
    if (!f.done) s.fail("the map was not marked to load on start");
    report(state, f);
  }
}

// The game started with that copy in Maps\Autoload: from the plug-in's first frame until every
// autoloaded item stands in the world.
void Autoload(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "autoload");
    if (!s.ok() || !onMenuRow("Map File", "Load This Map On Start")) {
      s.fail("Map File > Load This Map On Start was not found");
      break;
    }
    bench::press(qor::keyEnter);
    if (!qor::isLoadOnStart()) {
      s.fail("the map was not marked to load on start");
      break;
    }
    s.restartGame();
    std::size_t wanted = static_cast<std::size_t>(s.items());
    Figures f = timeFrames(nothing, [wanted] {
      return qor::autoloadState().entities.size() == wanted && nothingPending();
    }, nothing);
    if (!f.done) s.fail("the autoloaded map did not stand whole in the world");
    report(state, f);
  }
}

// Selection > Select Everything, then I held: every item moves along the view each frame.
void SelectAllMove(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "move");
    if (!s.ok() || !bench::chooseRow("Selection") || !bench::chooseRow("Select Everything") ||
        qor::mapDocument().selection.size() != static_cast<std::size_t>(s.items())) {
      s.fail("Selection > Select Everything did not select the map");
      break;
    }
    const qor::MapItem& first = qor::mapDocument().items.front();
    Vec4 from = first.position;
    Figures f = timeFrames([] { sim::host().keyDown(qor::keyI); }, [] { return false; }, nothing,
                           heldFrames);
    sim::host().keyUp(qor::keyI);
    sim::host().runFrame();
    if (qor::mapDocument().items.front().position.y == from.y &&
        qor::mapDocument().items.front().position.x == from.x) {
      s.fail("the selection did not move");
    }
    f.done = true;
    report(state, f);
  }
}

// Selection > Select Everything > Unfreeze All, Esc and back to the Main Menu: every item asked
// for its place each frame. Its frames.
bool unfreezeEverything(Session& s) {
  if (!bench::chooseRow("Selection") || !bench::chooseRow("Select Everything") ||
      !bench::chooseRow("Unfreeze All")) {
    s.fail("Selection > Select Everything > Unfreeze All was not found");
    return false;
  }
  bench::press(qor::keyEscape);
  bench::press(qor::keyBackspace);
  for (const qor::MapItem& item : qor::mapDocument().items) {
    if (item.frozen) {
      s.fail("an item stayed frozen");
      return false;
    }
  }
  return qor::mapDocument().selection.empty();
}

void IdleUnfrozen(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state, "idle");
    if (!s.ok() || !unfreezeEverything(s)) break;
    Figures f = timeFrames(nothing, [] { return false; }, nothing, idleFrames);
    f.done = true;
    report(state, f);
  }
}

// Idle frames over unfrozen items in rounds: unmetered (no observer of the natives), then
// metered. frame_us_unmetered and frame_us should agree, frame_us_meter_left_in is what the
// frame would be with the meter's cost in it.
void MeterCheck(benchmark::State& state) {
  constexpr int rounds = 5;
  for (auto _ : state) {
    Session s(state, "meter");
    if (!s.ok() || !unfreezeEverything(s)) break;
    double unmetered = 0, metered = 0, meterCost = 0, editor = 0, natives = 0;
    for (int round = 0; round < rounds; ++round) {
      bench::stopMetering();
      bench::meter = bench::FrameMeter{};
      sim::host().runFrames(idleFrames);
      unmetered += bench::meter.frameSeconds;
      bench::startMetering();
      sim::host().runFrames(idleFrames);
      metered += bench::meter.frameSeconds;
      meterCost += bench::meter.meterSeconds;
      editor += bench::meter.frameSeconds - bench::meter.nativeSeconds;
      natives += static_cast<double>(bench::meter.natives);
    }
    double frames = rounds * idleFrames;
    state.SetIterationTime(metered / frames);
    state.counters["frame_us_unmetered"] = unmetered / frames * 1e6;
    state.counters["frame_us"] = metered / frames * 1e6;
    state.counters["frame_us_meter_left_in"] = (metered + meterCost) / frames * 1e6;
    state.counters["editor_us"] = editor / frames * 1e6;
    state.counters["editor_us_meter_left_in"] =
        (editor + bench::meterCost.outside * natives) / frames * 1e6;
    state.counters["natives_per_frame"] = natives / frames;
    state.counters["meter_ns_per_native"] =
        (bench::meterCost.inside + bench::meterCost.outside) * 1e9;
  }
}

void mapSizes(benchmark::internal::Benchmark* b) {
  b->ArgName("items")->Arg(1000)->Arg(10000)->Arg(100000);
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Save)->Apply(mapSizes);
BENCHMARK(Autosave)->Apply(mapSizes);
BENCHMARK(Export)->Apply(mapSizes);
BENCHMARK(Load)->Apply(mapSizes);
BENCHMARK(LoadReplacing)->Apply(mapSizes);
BENCHMARK(LoadOnStart)->Apply(mapSizes);
BENCHMARK(Autoload)->Apply(mapSizes);
BENCHMARK(SelectAllMove)->Apply(mapSizes);
BENCHMARK(IdleUnfrozen)->Apply(mapSizes);
BENCHMARK(MeterCheck)->ArgName("items")->Arg(10000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
