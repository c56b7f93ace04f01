#pragma once
// What must hold of the undo history against the map it records, and the map as an undo and the
// redo after it must leave it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/map_document.h"

namespace monkey {

// For each id seen in the map, whether its entity was made at its first sight. An item that
// waited for its entity then (a copy) may leave the map later without a step: a copy whose
// entity can't be made goes.
using Sightings = std::unordered_map<std::uint32_t, bool>;

// Empty when the history holds together with the map, else what broke.
std::string checkHistory(const Sightings& seen);

// The map as undo and redo must give it back: the items without their entities (creation makes
// new ones), the hides and the name.
struct MapPicture {
  std::vector<qor::MapItem> items;
  std::vector<qor::HiddenObject> hides;
  std::string name;
};
MapPicture pictureOfMap();
// Empty when `after` shows the same map as `before`, else the first difference.
std::string differences(const MapPicture& before, const MapPicture& after);

}  // namespace monkey
