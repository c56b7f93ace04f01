/*
 * Fills a map by plain arithmetic on the generation and item index, with no clock or random
 * source, so separate calls give equal maps that can be compared as written bytes.
 */
#include "trial_map.h"

#include <iterator>

#include "storage/model_key.h"

namespace qor::trials {

std::size_t trialItemCount(std::uint64_t generation) {
  constexpr std::size_t counts[] = {0, 1, 3000, 12, 400, 2, 4000, 60, 1500, 150, 800, 2500};
  // Sizes repeat every 12 generations: 14 % 12 = 2 gives 3000 items. Generations 0 and 12 are both
  // empty, so only the name differs.
  return counts[generation % std::size(counts)];
}

MapDocument trialMap(std::uint64_t generation) {
  constexpr const char* models[] = {"prop_crate", "veh_van", "ped_jogger"};
  MapDocument map;
  map.mapName = "trial " + std::to_string(generation);
  std::size_t count = trialItemCount(generation);
  map.items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    MapItem item;
    item.id = static_cast<std::uint32_t>(i + 1);
    item.kind = static_cast<ItemKind>(i % 3);
    item.model = models[i % 3];
    item.key = modelKeyOf(item.model);
    item.position = {static_cast<float>(generation % 100000), static_cast<float>(i), 1.5f, 0};
    // Stays within -180 to 179 degrees: item 360 starts again at -180.
    item.rotation = {0, 0, static_cast<float>(i % 360) - 180, 0};
    item.invincible = static_cast<std::uint8_t>(i % 2);
    map.items.push_back(item);
  }
  return map;
}

}  // namespace qor::trials
