#pragma once
// What the benchmarks of the editor's frame share: the main script's loop with the frame timed,
// the world's answers to the editor's natives timed apart, items of the game put into the map,
// and the editor opened on a fresh plug-in with a confirmed fly camera.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "app/editor_mode.h"
#include "app/entry.h"
#include "base/job_queue.h"
#include "base/log.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "host/host.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"
#include "platform/natives.h"
#include "platform/plugin_entry.h"
#include "player_keys.h"
#include "storage/settings.h"
#include "world/models.h"
#include "world/native_table.h"
#include "world/world.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Summed over the frames measured: the editor's frames, and within them the world's answers. The
// meter's own work (its observer and clock reads) is taken out of both: frameSeconds is the frames'
// time as if unmetered, nativeSeconds the world's answers alone, and meterSeconds what was taken
// out.
struct FrameMeter {
  bool inFrame = false;
  double frameSeconds = 0;
  double nativeSeconds = 0;
  double meterSeconds = 0;
  std::uint64_t natives = 0;
};
inline FrameMeter meter;
// Set on the frame's thread while the editor's own code runs (a counting operator new reads it).
inline thread_local bool editorCodeRunning = false;

// What metering one native costs, measured the first time metering starts: `inside` falls between
// the two clock readings (counted as the world's), `outside` around them (the editor's).
struct MeterCost {
  double inside = 0;
  double outside = 0;
};
inline MeterCost meterCost;

// The world's handler of each native, found in one step: the table's own search is linear, and
// the meter must not add it to every call.
inline sim::NativeHandler handlerOf(std::uint64_t hash) {
  static const std::unordered_map<std::uint64_t, sim::NativeHandler> handlers = [] {
    std::unordered_map<std::uint64_t, sim::NativeHandler> table;
    for (int i = 0; i < sim::nativeTableSize(); ++i) {
      table.emplace(sim::nativeAt(i).hash, sim::nativeAt(i).handler);
    }
    return table;
  }();
  auto found = handlers.find(hash);
  return found == handlers.end() ? nullptr : found->second;
}

// One native answered with its time taken: the observer's whole body, `handler` the world's.
inline bool meteredNative(sim::NativeHandler handler, sim::NativeCall& call) {
  bool editorCode = editorCodeRunning;
  editorCodeRunning = false;  // the world's own work is not the editor's
  auto start = Clock::now();
  handler(sim::host().world(), call);
  auto end = Clock::now();
  if (meter.inFrame) {
    meter.nativeSeconds += std::chrono::duration<double>(end - start).count() - meterCost.inside;
    meter.frameSeconds -= meterCost.inside + meterCost.outside;
    meter.meterSeconds += meterCost.inside + meterCost.outside;
    ++meter.natives;
  }
  editorCodeRunning = editorCode;
  return true;
}

inline void answerNothing(sim::World&, sim::NativeCall&) {}

inline bool meteredObserver(sim::NativeCall& call) {
  // A native the world doesn't answer is left to the host, which stops the run naming it.
  sim::NativeHandler handler = handlerOf(call.hash);
  return handler && meteredNative(handler, call);
}

// `calls` natives made as the editor makes them, through the host; their seconds.
inline double callNatives(int calls) {
  auto start = Clock::now();
  for (int i = 0; i < calls; ++i) qor::natives::playerPed();
  return since(start);
}

// The meter's cost per native, the median of a few runs. Inside: what the observer measures of a
// handler that does nothing. In all: the same natives made through the host with the meter and
// without, the difference; so the clock reads cost what they cost amid the host's and the world's
// own work, not what they cost back to back.
inline MeterCost measureMeterCost() {
  constexpr int calls = 20000;
  constexpr int runs = 7;
  sim::NativeCall call;
  // Through a volatile pointer, so the handler is called as a real one is, never inlined away.
  sim::NativeHandler volatile nothing = answerNothing;
  FrameMeter saved = meter;
  meterCost = MeterCost{};
  std::vector<double> inside, whole;
  for (int run = 0; run < runs; ++run) {
    meter = FrameMeter{};
    meter.inFrame = true;
    for (int i = 0; i < calls; ++i) meteredNative(nothing, call);
    inside.push_back(meter.nativeSeconds / calls);
    sim::host().onNativeCall(nullptr);
    double bare = callNatives(calls);
    sim::host().onNativeCall(meteredObserver);
    double metered = callNatives(calls);
    whole.push_back((metered - bare) / calls);
  }
  sim::host().onNativeCall(nullptr);
  meter = saved;
  std::sort(inside.begin(), inside.end());
  std::sort(whole.begin(), whole.end());
  return MeterCost{inside[runs / 2], whole[runs / 2] - inside[runs / 2]};
}

inline int benchModule;
inline qor::FrameClock frameClock;

// The main script's loop, with the editor's frame timed.
inline void mainLoop() {
  frameClock.previous = qor::clockSeconds();
  for (;;) {
    auto start = Clock::now();
    meter.inFrame = true;
    editorCodeRunning = true;
    qor::runFrame(frameClock);
    editorCodeRunning = false;
    meter.inFrame = false;
    meter.frameSeconds += since(start);
    scriptWait(0);
  }
}

// `count` of the game's crates and benches, every tenth a bus, spread evenly over a disc of
// `radius` metres around `centre`, each put into the map as a placed item, frozen or not. Their
// ids, in order.
inline std::vector<std::uint32_t> placeItems(int count, Vec4 centre, double radius,
                                             bool frozen = true) {
  sim::World& world = sim::host().world();
  const char* names[] = {sim::sampleModel::crate.data(), "prop_bench_01",
                         sim::sampleModel::bus.data()};
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < count; ++i) {
    int kind = i % 10 == 9 ? 2 : i % 2;
    double angle = i * 2.399963;  // golden angle: an even spread
    double r = radius * std::sqrt((i + 0.5) / count);
    Vec4 position{centre.x + static_cast<float>(r * std::cos(angle)),
                  centre.y + static_cast<float>(r * std::sin(angle)), 0, 0};
    ModelKey key = sim::gameModelKey(names[kind]);
    EntityHandle entity = world.addGameEntity(
        kind == 2 ? sim::EntityType::vehicle : sim::EntityType::object, key, position,
        Vec4{0, 0, static_cast<float>(i % 360), 0});
    world.find(entity)->frozen = frozen;
    qor::MapItem item;
    item.id = qor::takeNextId();
    item.kind = kind == 2 ? ItemKind::vehicle : ItemKind::prop;
    item.model = names[kind];
    item.key = key;
    item.entity = entity;
    item.position = position;
    item.frozen = frozen;
    qor::addItem(item);
    ids.push_back(item.id);
  }
  return ids;
}

// A fresh data folder at `root` made the current folder (the data folder is "QORMapEditor\" under
// it when no plug-in module is loaded), the plug-in as at load and a new simulated host, with the
// settings read.
inline void freshPlugin(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::remove_all(root);
  fs::create_directories(root / "QORMapEditor" / "Maps" / "Autoload");
  fs::current_path(root);
  qor::resetPlugin();
  sim::resetHost();
  qor::loadSettings();
}

// The editor opened with the editor key; false unless the fly camera rendered.
inline bool enterEditor() {
  press(qor::keyF1);  // the editor key of the default settings
  sim::host().runFrames(30);  // the camera's render check comes 0.4 s after it starts
  return qor::editorOpen() && qor::cameraMode() == qor::CameraMode::fly && qor::cameraConfirmed();
}

// In a fresh plug-in at `root`, the editor opened with the editor key; false unless the fly
// camera rendered.
inline bool openEditor(const std::filesystem::path& root) {
  freshPlugin(root);
  scriptRegister(&benchModule, mainLoop);
  scriptRegister(&benchModule, qor::jobScript);
  keyboardHandlerRegister(qor::onKeyboardMessage);
  sim::host().runFrames(2);
  return enterEditor();
}

// The whole plug-in as the host starts it, through its library entry (its main script, start-up
// and menu included, and its job script), between two scripts of the bench's own that time each
// frame from before the first of the plug-in's scripts to after the last. Its frames count once
// metering starts.
inline int pluginToken;
inline Clock::time_point frameOpened;

inline void frameOpens() {
  for (;;) {
    meter.inFrame = true;
    frameOpened = Clock::now();
    scriptWait(0);
  }
}

inline void frameCloses() {
  for (;;) {
    meter.frameSeconds += since(frameOpened);
    meter.inFrame = false;
    scriptWait(0);
  }
}

inline void attachPlugin() {
  scriptRegister(&benchModule, frameOpens);
  qor::libraryEntry(&pluginToken, qor::processAttach);
  scriptRegister(&benchModule, frameCloses);
}

inline void detachPlugin() {
  qor::libraryEntry(&pluginToken, qor::processDetach);
  scriptUnregister(&benchModule);
}

// In a fresh data folder at `root`; nothing runs until the next frame.
inline void startPlugin(const std::filesystem::path& root) {
  freshPlugin(root);
  attachPlugin();
}

// The game started again: the plug-in unloaded, a new host and world, and the plug-in loaded over
// the same data folder. Metering starts again.
inline void restartPlugin() {
  detachPlugin();
  sim::resetHost();
  attachPlugin();
}

// The plug-in unloaded as the host does, and the data folder gone.
inline void stopPlugin(const std::filesystem::path& previous, const std::filesystem::path& root) {
  detachPlugin();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(root);
}

// Leaves the editor, so the next run opens it afresh, and the data folder.
inline void closeEditor(const std::filesystem::path& previous, const std::filesystem::path& root) {
  if (qor::editorOpen()) press(qor::keyF1);
  keyboardHandlerUnregister(qor::onKeyboardMessage);
  scriptUnregister(&benchModule);
  qor::stopRawMouse();  // as detach does: the next run's reset wants the thread gone
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(root);
}

// From now on the world's answers are timed apart from the frame, the meter's own cost taken
// out, and the meter starts at zero.
inline void startMetering() {
  static const MeterCost measured = measureMeterCost();
  meterCost = measured;
  sim::host().onNativeCall(meteredObserver);
  meter = FrameMeter{};
}

inline void stopMetering() { sim::host().onNativeCall(nullptr); }

// One frame's figures: the editor's time (both of its scripts where startPlugin ran it, less the
// world's answers and the meter), its natives, and the host's draw calls (rects and texts).
struct FrameRecord {
  double editorSeconds = 0;
  std::uint64_t natives = 0;
  std::size_t drawCalls = 0;
};

inline FrameRecord meteredFrame() {
  FrameMeter before = meter;
  sim::host().runFrame();
  FrameRecord r;
  r.editorSeconds = (meter.frameSeconds - meter.nativeSeconds) -
                    (before.frameSeconds - before.nativeSeconds);
  r.natives = meter.natives - before.natives;
  r.drawCalls = sim::host().frameRects().size() + sim::host().frameTexts().size();
  return r;
}

}  // namespace bench
