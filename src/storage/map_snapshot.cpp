#include "storage/map_snapshot.h"

#include <algorithm>
#include <cassert>

namespace qor {
namespace {

// The snapshot's models, each name and key once: a map holds a few models many times over, so
// a name is compared, not copied, for each item. Looked up by key (a hash already), in an open
// table of indexes into the models.
class ModelTable {
 public:
  explicit ModelTable(std::vector<MapSnapshot::Model>& models) : models_(models) {}

  std::uint32_t indexOf(const std::string& name, ModelKey key) {
    if (last_ < models_.size() && same(models_[last_], name, key)) return last_;
    if ((models_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = slotOf(key, mask);; at = (at + 1) & mask) {
      std::uint32_t held = slots_[at];
      if (held == 0) {
        assert(models_.size() < MapSnapshot::mostModels);
        models_.push_back(MapSnapshot::Model{name, key});
        slots_[at] = last_ = static_cast<std::uint32_t>(models_.size());
        return --last_;
      }
      if (same(models_[held - 1], name, key)) return last_ = held - 1;
    }
  }

 private:
  static bool same(const MapSnapshot::Model& model, const std::string& name, ModelKey key) {
    return model.key == key && model.name == name;
  }
  static std::size_t slotOf(ModelKey key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  void grow() {
    std::vector<std::uint32_t> slots(std::max<std::size_t>(64, slots_.size() * 2), 0);
    std::size_t mask = slots.size() - 1;
    for (std::uint32_t i = 0; i < models_.size(); ++i) {
      std::size_t at = slotOf(models_[i].key, mask);
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = i + 1;
    }
    slots_.swap(slots);
  }

  std::vector<MapSnapshot::Model>& models_;
  std::vector<std::uint32_t> slots_;  // 1 + an index into models_; 0 for none
  std::uint32_t last_ = UINT32_MAX;   // the model found last: runs of one model are common
};

MapSnapshot::Place placeOf(Vec4 v) { return MapSnapshot::Place{v.x, v.y, v.z}; }

// From load to unload: the items' memory of the next snapshot, its size the part touched. Lent
// to the snapshot taken (and empty meanwhile) until that snapshot is recycled.
struct SnapshotRoomState {
  std::vector<MapSnapshot::Item> room;
  std::size_t lent = 0;  // snapshots out: while one is, no second room is readied beside it
};
SnapshotRoomState state;

// Pages touched a frame while the room grows: 64 KiB, a few dozen page faults.
constexpr std::size_t roomStep = (64 * 1024) / sizeof(MapSnapshot::Item);

// More room than this to touch is a second's steps or more.
constexpr std::size_t farBehindBytes = std::size_t{1} << 20;

// Room to grow into, so a map that grows by a few items doesn't start it anew.
std::size_t roomWanted(std::size_t items) { return items + items / 4; }

}  // namespace

MapSnapshot snapshotMap(const MapDocument& document) {
  MapSnapshot snapshot;
  snapshot.mapName = document.mapName;
  ModelTable models(snapshot.models);
  snapshot.items = std::move(state.room);
  state.room = {};
  ++state.lent;
  snapshot.items.clear();  // its memory stays: the pages touched stay touched
  snapshot.items.reserve(document.items.size());
  std::vector<const MapItem*> adoptedProps;
  for (const MapItem& item : document.items) {
    MapSnapshot::Item kept;
    kept.position = placeOf(item.position);
    kept.rotation = placeOf(item.rotation);
    kept.model = models.indexOf(item.model, item.key) & (MapSnapshot::mostModels - 1);
    kept.kind = static_cast<std::uint32_t>(item.kind) & 3u;
    kept.frozen = item.frozen != 0;
    kept.collision = item.collision != 0;
    kept.visible = item.visible != 0;
    kept.invincible = item.invincible != 0;
    snapshot.items.push_back(kept);
    // Within the one pass: a second over a big map costs as much again in memory reads.
    if (item.adopted && item.kind == ItemKind::prop) adoptedProps.push_back(&item);
  }
  const std::vector<HiddenObject>& hides = document.hiddenObjects;
  // A loaded map makes its taken-over props anew: the game's own object at home, moved or not,
  // must stay away, or it would stand there beside the new one.
  for (const MapItem* item : adoptedProps) {
    if (standInOf(hides, *item) >= hides.size()) {
      snapshot.hides.push_back(MapSnapshot::Hide{placeOf(item->homePosition), adoptedHideRadius,
                                                 models.indexOf(item->model, item->key)});
    }
  }
  snapshot.hides.reserve(snapshot.hides.size() + hides.size());
  for (const HiddenObject& hide : hides) {
    snapshot.hides.push_back(
        MapSnapshot::Hide{placeOf(hide.position), hide.radius, models.indexOf(hide.model, hide.key)});
  }
  return snapshot;
}

void recycleSnapshot(MapSnapshot&& snapshot) {
  if (state.lent > 0) --state.lent;
  offerSnapshotRoom(std::move(snapshot.items));
}

std::vector<MapSnapshot::Item> readySnapshotRoom(std::size_t items) {
  std::vector<MapSnapshot::Item> room;
  room.reserve(roomWanted(items));
  room.resize(room.capacity());
  return room;
}

void offerSnapshotRoom(std::vector<MapSnapshot::Item>&& room) {
  if (state.lent == 0 && room.capacity() > state.room.capacity()) state.room = std::move(room);
}

void keepSnapshotRoom(std::size_t items) {
  if (state.lent > 0) return;
  std::vector<MapSnapshot::Item>& room = state.room;
  const std::size_t wanted = roomWanted(items);
  if (room.capacity() < items || room.capacity() > 2 * wanted + roomStep) {
    std::vector<MapSnapshot::Item> fresh;
    fresh.reserve(wanted);  // untouched: the steps below touch it
    room.swap(fresh);
  }
  if (room.size() < room.capacity()) {
    room.resize(std::min(room.capacity(), room.size() + roomStep));
  }
}

bool snapshotRoomFarBehind(std::size_t items) {
  const std::vector<MapSnapshot::Item>& room = state.room;
  return state.lent == 0 && room.capacity() < items &&
         (roomWanted(items) - room.size()) * sizeof(MapSnapshot::Item) > farBehindBytes;
}

std::size_t snapshotRoom() { return state.room.size(); }

void resetSnapshotRoom() { state = SnapshotRoomState{}; }

}  // namespace qor
