// The editor's whole per-frame work with the editor open (F1 pressed, the fly camera confirmed)
// and 0 to 10,000 placed items within 400 m of the camera: the main script's frame (input poll
// and frame tick) run by the simulated host each frame, beside the job script. Reports the time
// per frame of that work, the native calls it makes per frame and the editor's own share: the
// frame's time less the time the simulated world spends answering its natives (each call
// answered through a timing observer of the host). host_us_per_frame is the host's whole frame
// (fibers, the job script, the world's step) for comparison.
//
//   build/linux/bin/qor_frame_tick_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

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

namespace {

using Clock = std::chrono::steady_clock;

int benchModule;
qor::FrameClock frameClock;
bool inFrame = false;
double frameSeconds = 0;
double nativeSeconds = 0;
std::uint64_t frameNatives = 0;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The main script's loop, with the editor's frame timed.
void mainLoop() {
  frameClock.previous = qor::clockSeconds();
  for (;;) {
    auto start = Clock::now();
    inFrame = true;
    qor::runFrame(frameClock);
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

// Items on a disc of 380 m around the camera, every tenth a bus, the rest crates and benches.
void placeItems(int count, Vec4 centre) {
  sim::World& world = sim::host().world();
  const char* names[] = {sim::sampleModel::crate.data(), "prop_bench_01", sim::sampleModel::bus.data()};
  for (int i = 0; i < count; ++i) {
    int kind = i % 10 == 9 ? 2 : i % 2;
    double angle = i * 2.399963;  // golden angle: an even spread
    double radius = 380 * std::sqrt((i + 0.5) / count);
    Vec4 position{centre.x + static_cast<float>(radius * std::cos(angle)),
                  centre.y + static_cast<float>(radius * std::sin(angle)), 0, 0};
    ModelKey key = sim::gameModelKey(names[kind]);
    EntityHandle entity = world.addGameEntity(
        kind == 2 ? sim::EntityType::vehicle : sim::EntityType::object, key, position,
        Vec4{0, 0, static_cast<float>(i % 360), 0});
    qor::MapItem item;
    item.id = qor::takeNextId();
    item.key = key;
    item.entity = entity;
    item.position = position;
    qor::addItem(item);
  }
}

void EditorFrame(benchmark::State& state) {
  // The data folder is "QORMapEditor\" under the current folder when no plug-in module is loaded.
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "qor-frame-tick-bench";
  fs::remove_all(root);
  fs::create_directories(root / "QORMapEditor" / "Maps" / "Autoload");
  fs::path previous = fs::current_path();
  fs::current_path(root);

  qor::resetPlugin();  // each run starts as the plug-in does at load
  sim::resetHost();
  qor::loadSettings();
  scriptRegister(&benchModule, mainLoop);
  scriptRegister(&benchModule, qor::jobScript);
  keyboardHandlerRegister(qor::onKeyboardMessage);
  sim::host().runFrames(2);
  press(0x70);  // the editor key of the default settings
  sim::host().runFrames(30);  // the camera's render check comes 0.4 s after it starts
  if (!qor::editorOpen() || qor::cameraMode() != qor::CameraMode::fly || !qor::cameraConfirmed()) {
    state.SkipWithError("the editor did not open with a confirmed fly camera");
  } else {
    // Level with a slight downward look, so the ray meets the ground some 15 m ahead.
    Vec4 camera = qor::cameraPosition();
    qor::setCameraPose(Vec4{camera.x, camera.y, 1.5f, 0}, 0, -5.73f);
    placeItems(static_cast<int>(state.range(0)), qor::cameraPosition());
    sim::host().runFrames(2);  // each model measured once
    sim::host().onNativeCall([](sim::NativeCall& call) {
      auto start = Clock::now();
      sim::findNative(call.hash)->handler(sim::host().world(), call);
      if (inFrame) {
        nativeSeconds += since(start);
        ++frameNatives;
      }
      return true;
    });
    frameSeconds = nativeSeconds = 0;
    frameNatives = 0;
    auto start = Clock::now();
    for (auto _ : state) sim::host().runFrame();
    double host = since(start);
    double frames = static_cast<double>(state.iterations());
    state.counters["natives_per_frame"] = static_cast<double>(frameNatives) / frames;
    state.counters["frame_us"] = frameSeconds / frames * 1e6;
    state.counters["world_us_per_frame"] = nativeSeconds / frames * 1e6;
    state.counters["editor_us_per_frame"] = (frameSeconds - nativeSeconds) / frames * 1e6;
    state.counters["host_us_per_frame"] = host / frames * 1e6;
    sim::host().onNativeCall(nullptr);
    if (!qor::editorOpen()) state.SkipWithError("the editor closed during the run");
    press(0x70);  // leaves the editor, so the next run opens it afresh
  }
  keyboardHandlerUnregister(qor::onKeyboardMessage);
  scriptUnregister(&benchModule);
  qor::stopRawMouse();  // as detach does: the next run's reset wants the thread gone
  fs::current_path(previous);
  fs::remove_all(root);
}
BENCHMARK(EditorFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
