// The overlay's frame with 100 selected items in view: crates, benches and buses spread over a
// disc 15 m across, seen from 30 m away through the fly camera, each with its dotted box; the
// status column and the keyboard's help bar. drawOverlay runs on a script of the simulated host
// once a frame, after the poll and the pick, as the frame tick runs it. Reports the time of one
// drawOverlay call with the world's answers to its natives taken out (the plug-in's own time),
// the natives it calls and the host's draw calls it makes.
//
//   build/linux/bin/qor_overlay_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "editor_harness.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/pick.h"
#include "host/host.h"
#include "input/input.h"
#include "overlay/overlay.h"
#include "platform/host.h"
#include "world/native_table.h"

namespace {

int overlayModule;

struct OverlayMeter {
  bool inOverlay = false;
  double overlaySeconds = 0;
  double nativeSeconds = 0;
  std::uint64_t natives = 0;
};
OverlayMeter meter;

void overlayScript() {
  qor::startFlyCamera();
  // 30 m behind the disc's centre and 12 m up, looking down at it.
  qor::setCameraPose(Vec4{0, -30, 12, 0}, 0, -21);
  for (;;) {
    qor::pollInput();
    qor::pickAtCrosshair(EntityHandle{});
    auto start = bench::Clock::now();
    meter.inOverlay = true;
    qor::drawOverlay();
    meter.inOverlay = false;
    meter.overlaySeconds += bench::since(start);
    scriptWait(0);
  }
}

void DrawOverlayHundredSelected(benchmark::State& state) {
  qor::resetPlugin();
  sim::resetHost();
  std::vector<std::uint32_t> ids = bench::placeItems(100, Vec4{0, 0, 0, 0}, 7.5);
  qor::setSelection(ids);
  sim::host().onNativeCall([](sim::NativeCall& call) {
    auto start = bench::Clock::now();
    sim::findNative(call.hash)->handler(sim::host().world(), call);
    if (meter.inOverlay) {
      meter.nativeSeconds += bench::since(start);
      ++meter.natives;
    }
    return true;
  });
  scriptRegister(&overlayModule, overlayScript);
  sim::host().runFrame();
  // Every item's box in view: 12 edges of at least 3 dots each.
  std::uint64_t boxDots = 0;
  for (const sim::DrawRect& r : sim::host().frameRects()) boxDots += r.colour == 0xFFB020FF;
  if (boxDots < 100 * 12 * 3) state.SkipWithError("not every selected item's box is drawn");
  meter = OverlayMeter{};
  std::uint64_t rects = 0;
  std::uint64_t texts = 0;
  for (auto _ : state) {
    sim::host().runFrame();
    rects += sim::host().frameRects().size();
    texts += sim::host().frameTexts().size();
  }
  double calls = static_cast<double>(state.iterations());
  state.counters["overlay_us"] = meter.overlaySeconds / calls * 1e6;
  state.counters["plugin_us"] = (meter.overlaySeconds - meter.nativeSeconds) / calls * 1e6;
  state.counters["natives_per_call"] = static_cast<double>(meter.natives) / calls;
  state.counters["rects_per_call"] = static_cast<double>(rects) / calls;
  state.counters["texts_per_call"] = static_cast<double>(texts) / calls;
  state.counters["host_calls_per_call"] =
      static_cast<double>(rects + texts + meter.natives) / calls;
  state.counters["box_dots"] = static_cast<double>(boxDots);
  sim::host().onNativeCall(nullptr);
  scriptUnregister(&overlayModule);
  qor::resetPlugin();
}
BENCHMARK(DrawOverlayHundredSelected)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
