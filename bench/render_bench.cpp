// The sandbox's frame: the renderer drawing 1,000 entities in view, the ground, a building row
// and the editor's menu on a full page of twenty rows with a help box over them, at 1280 by 720
// (and the full 1920 by 1080 screen). The window shows 60 frames a second, so one frame must stay
// well inside 16.7 ms.
//
//   build/linux/bin/qor_render_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/entry.h"
#include "host/host.h"
#include "input/input.h"
#include "platform/host.h"
#include "render/renderer.h"
#include "ui/menu.h"
#include "ui/menu_draw.h"
#include "world/cameras.h"
#include "world/geometry.h"
#include "world/models.h"
#include "world/world.h"

namespace {

int menuModule;

void menuScript() {
  for (;;) {
    qor::pollInput();
    qor::ui::drawMenu();
    scriptWait(0);
  }
}

struct Values {
  bool flags[6] = {true, false, true, false, true, false};
  std::int32_t counts[7] = {3, 10, 250, 1, 45, 7, 8};
  float lengths[7] = {2.5f, 0.25f, 10, 1.5f, 90, 3, 4};
};
Values values;

// Twenty rows of toggles and numbers, the cursor on a number whose help wraps.
void buildFullPage() {
  qor::ui::Page& page = qor::ui::pageAt(qor::ui::addPage("Copy Tools"));
  const char* help = "Spacing between the copies laid along the line, in metres, measured from the "
                     "centre of one copy to the centre of the next.";
  for (int i = 0; i < 6; ++i) {
    page.addToggle("Align Copies To Surface " + std::to_string(i), &values.flags[i],
                   "Copies stand on the ground.", {});
  }
  for (int i = 0; i < 7; ++i) {
    page.addInt("Line Count " + std::to_string(i), &values.counts[i], 1, 500, 1, "%d", help, {});
  }
  for (int i = 0; i < 7; ++i) {
    page.addFloat("Circle: Face Centre Radius " + std::to_string(i), &values.lengths[i], 0, 100,
                  0.25f, "%.2f m", help, {});
  }
  qor::ui::resetMenu();
  page.cursor = 8;
}

// 1,000 props, vehicles and peds in a block of 40 by 25 in front of a camera looking down on it,
// some turned and some translucent, as a busy map looks while placing.
void buildWorld() {
  sim::World& world = sim::host().world();
  world.setPlayerPresent(false);
  ModelKey models[3] = {sim::gameModelKey(sim::sampleModel::crate),
                        sim::gameModelKey(sim::sampleModel::hatch),
                        sim::gameModelKey(sim::sampleModel::worker)};
  sim::EntityType types[3] = {sim::EntityType::object, sim::EntityType::vehicle,
                              sim::EntityType::ped};
  for (int i = 0; i < 1000; ++i) {
    int kind = i % 7 == 0 ? 1 : (i % 5 == 0 ? 2 : 0);
    Vec4 place{static_cast<float>(i % 40) * 3 - 60, static_cast<float>(i / 40) * 3 + 10, 0, 0};
    EntityHandle e = world.addGameEntity(types[kind], models[kind], place,
                                         {0, 0, static_cast<float>(i * 37 % 360), 0});
    if (i % 9 == 0) world.find(e)->alpha = 150;
  }
  for (int i = 0; i < 6; ++i) {
    float x = static_cast<float>(i) * 22 - 66;
    world.geometry().addBuilding({x, 95, 0, 0}, {x + 16, 110, 12, 0});
  }
  sim::Cameras& cameras = world.cameras();
  int camera = cameras.create(sim::cameraTypeOf("DEFAULT_SCRIPTED_CAMERA"));
  cameras.find(camera)->position = {0, -18, 22, 0};
  cameras.find(camera)->rotation = {-32, 0, 0, 0};
  cameras.find(camera)->fov = 60;
  cameras.setActive(camera, true);
  cameras.renderScriptCameras(true);
}

void RenderFrame(benchmark::State& state) {
  qor::resetPlugin();
  sim::resetHost();
  buildFullPage();
  buildWorld();
  scriptRegister(&menuModule, menuScript);
  sim::host().runFrame();  // the menu's frame, drawn once; the renderer reads the last one
  if (sim::host().frameTexts().size() < 20) state.SkipWithError("the menu drew too little");
  qor::sandbox::Renderer renderer;
  qor::sandbox::Image image;
  image.width = static_cast<int>(state.range(0));
  image.height = static_cast<int>(state.range(1));
  renderer.render(sim::host().world(), sim::host(), image);  // the texts' first rendering
  for (auto _ : state) {
    renderer.render(sim::host().world(), sim::host(), image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["entities"] = static_cast<double>(sim::host().world().entityCount());
  state.counters["draw_calls"] = static_cast<double>(sim::host().frameRects().size() +
                                                     sim::host().frameTexts().size());
  scriptUnregister(&menuModule);
  qor::resetPlugin();
}
BENCHMARK(RenderFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
