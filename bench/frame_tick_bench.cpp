// The crosshair pick, which runs every frame the editor is open, with 0 to 10,000 placed items
// within 400 m of the camera. Reports the time per frame, the native calls per frame and the
// editor's own share: the frame's time less the time the simulated world spends answering the
// natives (each call answered through a timing observer of the host).
//
//   build/linux/bin/qor_frame_tick_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "editor/map_document.h"
#include "editor/pick.h"
#include "host/host.h"
#include "world/models.h"
#include "world/native_table.h"
#include "world/world.h"

namespace {

double nativeSeconds = 0;

// Items on a disc of 380 m around the camera, every tenth a bus, the rest crates and benches.
void placeItems(int count) {
  sim::World& world = sim::host().world();
  const char* names[] = {sim::sampleModel::crate.data(), "prop_bench_01", sim::sampleModel::bus.data()};
  qor::MapDocument& document = qor::mapDocument();
  for (int i = 0; i < count; ++i) {
    int kind = i % 10 == 9 ? 2 : i % 2;
    double angle = i * 2.399963;  // golden angle: an even spread
    double radius = 380 * std::sqrt((i + 0.5) / count);
    Vec4 position{static_cast<float>(radius * std::cos(angle)),
                  static_cast<float>(radius * std::sin(angle)), 0, 0};
    ModelKey key = sim::gameModelKey(names[kind]);
    EntityHandle entity = world.addGameEntity(
        kind == 2 ? sim::EntityType::vehicle : sim::EntityType::object, key, position,
        Vec4{0, 0, static_cast<float>(i % 360), 0});
    qor::MapItem item;
    item.id = document.nextId++;
    item.key = key;
    item.entity = entity;
    item.position = position;
    document.items.push_back(item);
  }
}

void PickPerFrame(benchmark::State& state) {
  sim::resetHost();
  qor::mapDocument() = qor::MapDocument{};
  placeItems(static_cast<int>(state.range(0)));
  sim::host().onNativeCall([](sim::NativeCall& call) {
    auto start = std::chrono::steady_clock::now();
    sim::findNative(call.hash)->handler(sim::host().world(), call);
    nativeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
  });
  const Vec4 camera{0, 0, 1.5f, 0};
  const Vec4 view{0, 0.995f, -0.0998f, 0};
  qor::pickAlongRay(camera, view, EntityHandle{});  // measures each model once
  nativeSeconds = 0;
  std::uint64_t calls = sim::host().nativeCallsTotal();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) qor::pickAlongRay(camera, view, EntityHandle{});
  double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double frames = static_cast<double>(state.iterations());
  state.counters["natives_per_frame"] =
      static_cast<double>(sim::host().nativeCallsTotal() - calls) / frames;
  state.counters["world_us_per_frame"] = nativeSeconds / frames * 1e6;
  state.counters["editor_us_per_frame"] = (total - nativeSeconds) / frames * 1e6;
  sim::host().onNativeCall(nullptr);
}
BENCHMARK(PickPerFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
