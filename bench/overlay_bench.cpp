// The overlay's frame with 100, 1,000, 10,000 and 100,000 selected items in view: crates,
// benches and buses spread over a disc 15 m across, seen from 30 m away through the fly camera;
// the status column and the keyboard's help bar. drawOverlay runs on a script of the simulated
// host once a frame, after the poll and the pick, as the frame tick runs it. Reports the time of
// one drawOverlay call (overlay_us, the world's answers included) and without the world's answers
// to its natives (plugin_us), the natives it calls and the host's draw calls it makes. Past
// 20,000 selected the nearest are chosen every 4th frame: that figure is the mean of a frame
// that chooses and three that draw the chosen.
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
// Selected items whose place projects onto the screen, counted in the first frame.
int itemsOnScreen = 0;
bool countOnScreen = false;

void overlayScript() {
  qor::startFlyCamera();
  // 30 m behind the disc's centre and 12 m up, looking down at it.
  qor::setCameraPose(Vec4{0, -30, 12, 0}, 0, -21);
  for (;;) {
    qor::pollInput();
    qor::pickAtCrosshair(EntityHandle{});
    if (countOnScreen) {
      itemsOnScreen = 0;
      for (std::uint32_t id : qor::mapDocument().selection) {
        qor::ScreenPoint p;
        const qor::MapItem* item = qor::findItem(id);
        if (item && qor::worldToScreen(item->position, p) && p.x > 0 && p.x < 1 && p.y > 0 &&
            p.y < 1) {
          ++itemsOnScreen;
        }
      }
      countOnScreen = false;
    }
    auto start = bench::Clock::now();
    meter.inOverlay = true;
    qor::drawOverlay();
    meter.inOverlay = false;
    meter.overlaySeconds += bench::since(start);
    scriptWait(0);
  }
}

void DrawOverlaySelected(benchmark::State& state) {
  qor::resetPlugin();
  sim::resetHost();
  int count = static_cast<int>(state.range(0));
  std::vector<std::uint32_t> ids = bench::placeItems(count, Vec4{0, 0, 0, 0}, 7.5);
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
  countOnScreen = true;
  sim::host().runFrame();
  if (itemsOnScreen != count) state.SkipWithError("not every selected item is on the screen");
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
  state.counters["draws_per_call"] = static_cast<double>(rects + texts) / calls;
  state.counters["host_calls_per_call"] =
      static_cast<double>(rects + texts + meter.natives) / calls;
  sim::host().onNativeCall(nullptr);
  scriptUnregister(&overlayModule);
  qor::resetPlugin();
}
BENCHMARK(DrawOverlaySelected)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
