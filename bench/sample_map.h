#pragma once
// A map as the editor saves one, for the reader's and the writer's benchmarks: props, vehicles and
// peds of catalogue-like names spread over ±`spread` metres, turned every way, every 50th item
// taken over from the game (each writes a hide of its home too), and 100 hidden world objects.

#include <cstdint>
#include <random>

#include "document/map_document.h"
#include "storage/model_key.h"

namespace qor::bench {

inline MapDocument sampleDocument(int count, const char* name, std::uint32_t seed, float spread,
                                  bool propsOnlyTakenOver) {
  MapDocument document;
  document.mapName = name;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> place(-spread, spread);
  std::uniform_real_distribution<float> turn(-180.0f, 180.0f);
  const char* models[] = {"prop_crate_01", "prop_fence_wood_02a", "veh_hatch",
                          "prop_streetlight_double", "ped_worker", "prop_barrier_work_05"};
  for (int i = 0; i < count; ++i) {
    MapItem item;
    item.id = static_cast<std::uint32_t>(i + 1);
    item.kind = i % 6 == 2 ? ItemKind::vehicle : i % 6 == 4 ? ItemKind::ped : ItemKind::prop;
    item.model = models[i % 6];
    item.key = modelKeyOf(item.model);
    // Heights within ±100 m whatever the spread.
    item.position = Vec4{place(random), place(random), place(random) * (100.0f / spread), 0};
    item.rotation = Vec4{turn(random) / 10, turn(random) / 10, turn(random), 0};
    item.invincible = item.kind != ItemKind::prop;
    item.frozen = i % 7 != 0;
    if (i % 50 == 0 && (!propsOnlyTakenOver || item.kind == ItemKind::prop)) {
      item.adopted = 1;
      item.homePosition = Vec4{item.position.x + 3, item.position.y, item.position.z, 0};
    }
    document.items.push_back(item);
  }
  for (int i = 0; i < 100; ++i) {
    document.hiddenObjects.push_back(HiddenObject{"prop_bin_05a", modelKeyOf("prop_bin_05a"),
                                                  Vec4{place(random), place(random), 0, 0}, 1.5f});
  }
  return document;
}

}  // namespace qor::bench
