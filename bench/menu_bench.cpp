// The menu's frame on a full page: twenty rows of every kind (some labels too long for their
// value), scrolled down so the scroll bar shows, the cursor on a number row whose help wraps to
// three lines, the keyboard in use. drawMenu runs on a script of the simulated host once a frame,
// after the poll, as the frame tick runs it, and draws into the host's frame. Reports the time of
// one drawMenu call and the host's draw calls it makes (rectangles and texts of the frame).
//
//   build/linux/bin/qor_menu_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "app/entry.h"
#include "host/host.h"
#include "input/input.h"
#include "platform/host.h"
#include "ui/menu.h"
#include "ui/menu_draw.h"

namespace {

using Clock = std::chrono::steady_clock;

int menuModule;
double drawSeconds = 0;

void menuScript() {
  for (;;) {
    qor::pollInput();
    auto start = Clock::now();
    qor::ui::drawMenu();
    drawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    scriptWait(0);
  }
}

// What the rows show; they outlive the menu.
struct Values {
  bool flags[4] = {true, false, true, false};
  std::int32_t counts[5] = {3, 10, 250, 1, 45};
  float lengths[5] = {2.5f, 0.25f, 10, 1.5f, 90};
  std::int32_t choices[3] = {0, 2, 1};
};
Values values;

void buildFullPage() {
  qor::ui::Page& page = qor::ui::pageAt(qor::ui::addPage("Copy Tools"));
  qor::ui::addPage("Sub");
  const char* help = "Spacing between the copies laid along the line, in metres, measured from the "
                     "centre of one copy to the centre of the next.";
  for (int i = 0; i < 4; ++i) {
    page.addToggle("Align Copies To Surface " + std::to_string(i), &values.flags[i],
                   "Copies stand on the ground.", {});
  }
  for (int i = 0; i < 5; ++i) {
    page.addInt("Line Count " + std::to_string(i), &values.counts[i], 1, 500, 1, "%d", help, {});
  }
  for (int i = 0; i < 5; ++i) {
    page.addFloat("Circle: Face Centre Radius " + std::to_string(i), &values.lengths[i], 0, 100,
                  0.25f, "%.2f m", help, {});
  }
  for (int i = 0; i < 3; ++i) {
    page.addChoice("Grid Pattern " + std::to_string(i), &values.choices[i],
                   {"Square", "Staggered", "Diagonal"}, "How the grid's rows sit.", {});
  }
  page.addLink("More", 1, "Opens the next page.", {}).setValueText([] {
    return std::string("12 items");
  });
  page.addInfo("Selected", "", [] { return std::string("3 of 12"); });
  page.addAction("Make Line", "Lays the copies out.", [] {});
  qor::ui::resetMenu();
  page.cursor = 13;  // the last number row, in a window scrolled to rows 3 to 17
  page.top = 3;
}

std::size_t helpLines() {
  std::size_t n = 0;
  for (const sim::DrawText& t : sim::host().frameTexts()) {
    n += t.scale == 0.0135f && t.alignment == 0;
  }
  return n;
}

void DrawMenuFullPage(benchmark::State& state) {
  qor::resetPlugin();
  sim::resetHost();
  buildFullPage();
  scriptRegister(&menuModule, menuScript);
  sim::host().runFrame();
  if (helpLines() < 3) state.SkipWithError("the help box does not wrap to three lines");
  drawSeconds = 0;
  std::uint64_t rects = 0;
  std::uint64_t texts = 0;
  for (auto _ : state) {
    sim::host().runFrame();
    rects += sim::host().frameRects().size();
    texts += sim::host().frameTexts().size();
  }
  double calls = static_cast<double>(state.iterations());
  state.counters["draw_menu_us"] = drawSeconds / calls * 1e6;
  state.counters["rects_per_call"] = static_cast<double>(rects) / calls;
  state.counters["texts_per_call"] = static_cast<double>(texts) / calls;
  state.counters["host_calls_per_call"] = static_cast<double>(rects + texts) / calls;
  state.counters["help_lines"] = static_cast<double>(helpLines());
  scriptUnregister(&menuModule);
  qor::resetPlugin();
}
BENCHMARK(DrawMenuFullPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
