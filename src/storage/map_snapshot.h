#pragma once
// The map as it stood at one moment, for a file worker to write while the editor goes on: taken
// within a frame, so it holds little, and into memory kept ready for it, so a big map's snapshot
// asks the system for no fresh pages in that frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/map_document.h"

namespace qor {

// What the writer needs of a map, copied in one pass so a worker can write the map as it stood.
// Kept small, since it is taken within a frame: each model (name and key) once, and per item only
// its place, turn, kind, flags and model; the Hide lines to write (the adopted props' stand-ins
// first, then the map's hides) the same way.
struct MapSnapshot {
  struct Model {
    std::string name;
    ModelKey key = 0;
  };
  struct Place {
    float x = 0, y = 0, z = 0;
    Vec4 vec() const { return Vec4{x, y, z, 0}; }
  };
  // More models than any map could hold; the table stops at them.
  static constexpr std::uint32_t mostModels = std::uint32_t{1} << 26;
  struct Item {
    Place position;
    Place rotation;
    std::uint32_t model : 26;  // in `models`
    std::uint32_t kind : 2;    // an ItemKind
    std::uint32_t frozen : 1, collision : 1, visible : 1, invincible : 1;
  };
  struct Hide {
    Place position;
    float radius = 0;
    std::uint32_t model = 0;
  };
  std::string mapName;
  std::vector<Model> models;
  std::vector<Item> items;
  std::vector<Hide> hides;

  const Model& modelOf(const Item& item) const { return models[item.model]; }
  const Model& modelOf(const Hide& hide) const { return models[hide.model]; }
};

// The snapshot of `document`, in one pass over its items.
MapSnapshot snapshotMap(const MapDocument& document);

// Hands a snapshot's memory back once its work is done, for the next one.
void recycleSnapshot(MapSnapshot&& snapshot);

// Every frame, with the map's item count: readies the memory of the next snapshot a bounded step
// at a time (a few dozen pages), so a snapshot taken later finds its pages touched already.
void keepSnapshotRoom(std::size_t items);

// Whether the memory kept ready is so far short of a snapshot of `items` items (a map that grew
// by thousands at once) that its steps would take seconds: then readySnapshotRoom is for it.
bool snapshotRoomFarBehind(std::size_t items);

// Memory for the snapshot of a map of `items` items, with room to grow and its pages touched:
// any thread, so a worker that makes a big map (a load) readies its snapshot's memory too.
std::vector<MapSnapshot::Item> readySnapshotRoom(std::size_t items);
// Keeps `room` for the next snapshot when it is more than the memory kept ready.
void offerSnapshotRoom(std::vector<MapSnapshot::Item>&& room);

// The memory kept ready, in items; for tests and benchmarks.
std::size_t snapshotRoom();

// Frees the memory kept ready, as at load.
void resetSnapshotRoom();

}  // namespace qor
