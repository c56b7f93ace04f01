#pragma once
// What the benchmarks of the editor's frame share: the main script's loop with the frame timed,
// the world's answers to the editor's natives timed apart, items of the game put into the map,
// and the editor opened on a fresh plug-in with a confirmed fly camera.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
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
#include "storage/settings.h"
#include "world/models.h"
#include "world/native_table.h"
#include "world/world.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Summed over the frames measured: the editor's frames, and within them the world's answers.
struct FrameMeter {
  bool inFrame = false;
  double frameSeconds = 0;
  double nativeSeconds = 0;
  std::uint64_t natives = 0;
};
inline FrameMeter meter;
// Set on the frame's thread while the editor's own code runs (a counting operator new reads it).
inline thread_local bool editorCodeRunning = false;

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

inline void press(std::uint32_t vk) {
  sim::host().keyDown(vk);
  sim::host().runFrame();
  sim::host().keyUp(vk);
  sim::host().runFrame();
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

// In a fresh plug-in at `root`, the editor opened with the editor key; false unless the fly
// camera rendered.
inline bool openEditor(const std::filesystem::path& root) {
  freshPlugin(root);
  scriptRegister(&benchModule, mainLoop);
  scriptRegister(&benchModule, qor::jobScript);
  keyboardHandlerRegister(qor::onKeyboardMessage);
  sim::host().runFrames(2);
  press(0x70);  // the editor key of the default settings
  sim::host().runFrames(30);  // the camera's render check comes 0.4 s after it starts
  return qor::editorOpen() && qor::cameraMode() == qor::CameraMode::fly && qor::cameraConfirmed();
}

// Leaves the editor, so the next run opens it afresh, and the data folder.
inline void closeEditor(const std::filesystem::path& previous, const std::filesystem::path& root) {
  if (qor::editorOpen()) press(0x70);
  keyboardHandlerUnregister(qor::onKeyboardMessage);
  scriptUnregister(&benchModule);
  qor::stopRawMouse();  // as detach does: the next run's reset wants the thread gone
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(root);
}

// From now on the world's answers are timed apart from the frame, and the meter starts at zero.
inline void startMetering() {
  sim::host().onNativeCall([](sim::NativeCall& call) {
    bool editorCode = editorCodeRunning;
    editorCodeRunning = false;  // the world's own work is not the editor's
    auto start = Clock::now();
    sim::findNative(call.hash)->handler(sim::host().world(), call);
    if (meter.inFrame) {
      meter.nativeSeconds += since(start);
      ++meter.natives;
    }
    editorCodeRunning = editorCode;
    return true;
  });
  meter = FrameMeter{};
}

inline void stopMetering() { sim::host().onNativeCall(nullptr); }

}  // namespace bench
