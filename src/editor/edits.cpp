#include "editor/edits.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/angle.h"
#include "base/log.h"
#include "base/world_extent.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "editor/map_edits.h"
#include "platform/natives.h"

namespace qor {
namespace {

constexpr float groundProbeHeight = 2;

bool exists(EntityHandle entity) { return !entity.isZero() && natives::entityExists(entity); }

// The entity goes where its item now is. A move asks the game nothing first: the game ignores a
// place given to an entity it no longer has, and a select-all of a big map moves every entity
// every frame, so one native an entity is all a move may cost.
void placeEntity(const MapItem& item) {
  if (!item.entity.isZero()) natives::setEntityPosition(item.entity, item.position);
}

// The sums a turn's centroid comes from, of the places the last turn left, in selection order:
// while the document is as that turn left it (its revision unchanged), the next turn of a burst
// has its centroid, the same to the bit, without a pass over the map.
struct TurnCentre {
  std::uint64_t revision = UINT64_MAX;  // none yet
  double x = 0, y = 0;
  std::size_t found = 0;
  void add(Vec4 p) {
    x += p.x;
    y += p.y;
    ++found;
  }
};
TurnCentre lastTurnCentre;  // from load to unload

// Where an item may go: `wanted` brought into the world, or where it is when `wanted` is no
// place at all. Every place an edit writes passes here, so the game never gets one it can't use.
Vec4 placeFor(Vec4 wanted, Vec4 now) { return finitePlace(wanted) ? keptInsideWorld(wanted) : now; }

bool hasStandIn(const MapItem& item) {
  return standInOf(mapDocument().hiddenObjects, item) < mapDocument().hiddenObjects.size();
}

bool isAdoptedProp(const MapItem& item) { return item.adopted && item.kind == ItemKind::prop; }

void layHide(const HiddenObject& hide) {
  natives::hideWorldModel(hide.position, hide.radius, hide.key);
  addHiddenObject(hide);
}

// Deleting the adopted entity alone would let the game put its own copy back there; one stand-in
// a home, however often the item is deleted again.
void layStandIn(const MapItem& item) {
  if (hasStandIn(item)) return;
  layHide(HiddenObject{item.model, item.key, item.homePosition, adoptedHideRadius});
}

std::vector<std::uint32_t> idsOf(const std::vector<IndexedItem>& items) {
  std::vector<std::uint32_t> ids;
  ids.reserve(items.size());
  for (const IndexedItem& recorded : items) ids.push_back(recorded.item.id);
  return ids;
}

void sortByIndex(std::vector<IndexedItem>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const IndexedItem& a, const IndexedItem& b) { return a.index < b.index; });
}

// Items back into the map at their places, without entities, which creation jobs make in the
// order given.
void restoreItems(const std::vector<IndexedItem>& items) {
  std::vector<IndexedItem> waiting = items;
  for (IndexedItem& recorded : waiting) recorded.item.entity = EntityHandle{};
  sortByIndex(waiting);
  insertItems(waiting);
  queueRestored(idsOf(items));
}

// A world object taken over goes back to the world where it stood, as the game had it.
void giveBack(const MapItem& recorded, EntityHandle entity) {
  natives::setEntityPosition(entity, recorded.homePosition);
  setEntityRotation(entity, recorded.rotation.x, recorded.rotation.y, recorded.rotation.z);
  natives::freezeEntity(entity, false);
  natives::setEntityInvincible(entity, false);
  natives::setEntityCanBeDamaged(entity, true);
}

// Takes a world object that was given back over again, as taking it over did.
void takeBackOver(MapItem& item) {
  natives::keepEntity(item.entity);
  if (item.kind == ItemKind::ped) {
    natives::pedSettingA(item.entity);
    natives::pedSettingB(item.entity);
  }
  applyItem(item);
}

void recordAdded(std::vector<IndexedItem> items) {
  if (items.empty()) return;
  pushUndo(UndoStep{UndoKind::added, std::move(items), {}, {}, {}});
  markDirty();
}

void addOne(MapItem item, bool keepEntity) {
  item.position = placeFor(item.position, Vec4{});  // its callers refuse what is outside
  addItem(item);
  if (!keepEntity) item.entity = EntityHandle{};
  recordAdded({IndexedItem{mapDocument().items.size() - 1, std::move(item)}});
}

// --- replaying steps ---

void undoAdded(UndoStep& step) {
  // A copy whose entity couldn't be made has left the map on its own: redo must not bring it back.
  std::erase_if(step.items,
                [](const IndexedItem& recorded) { return !findItem(recorded.item.id); });
  std::unordered_map<std::uint32_t, std::size_t> recordOf;
  for (std::size_t i = 0; i < step.items.size(); ++i) recordOf.emplace(step.items[i].item.id, i);
  std::vector<std::uint32_t> ids = idsOf(step.items);
  step.hides.clear();
  for (IndexedItem& taken : takeItems(ids)) {
    IndexedItem& recorded = step.items[recordOf[taken.item.id]];
    recorded.index = taken.index;
    const MapItem& now = taken.item;
    if (recorded.item.adopted && exists(now.entity) && now.entity == recorded.item.entity) {
      giveBack(recorded.item, now.entity);
      continue;
    }
    // Only the object taken over goes back to the world; one the editor made again for the item
    // (its delete undone) is the editor's, deleted as any. The world's own object at its home
    // shows again, as before it was taken over.
    deleteOrLeaveBehind(now.entity);
    std::size_t standIn = standInOf(mapDocument().hiddenObjects, now);
    if (standIn < mapDocument().hiddenObjects.size()) {
      const HiddenObject hide = mapDocument().hiddenObjects[standIn];
      natives::unhideWorldModel(hide.position, hide.radius, hide.key);
      eraseHiddenObject(standIn);
      step.hides.push_back(IndexedHide{standIn, hide});
    }
  }
  notify("undo: removed %zu", step.items.size());
}

void redoAdded(UndoStep& step) {
  // A world object given back is taken over again while it is there; every other item is made
  // again by a creation job, as a copy is.
  std::vector<IndexedItem> all = step.items;
  std::vector<std::uint32_t> waiting;
  for (IndexedItem& recorded : all) {
    if (recorded.item.adopted && exists(recorded.item.entity)) continue;
    recorded.item.entity = EntityHandle{};
    waiting.push_back(recorded.item.id);
  }
  sortByIndex(all);
  insertItems(all);
  for (const IndexedItem& recorded : step.items) {
    const MapItem* item = findItem(recorded.item.id);
    if (item && !item->entity.isZero()) {
      MapItem taken = *item;
      takeBackOver(taken);
    }
  }
  queueRestored(waiting);
  for (const IndexedHide& lifted : step.hides) {
    natives::hideWorldModel(lifted.hide.position, lifted.hide.radius, lifted.hide.key);
    insertHiddenObject(lifted.index, lifted.hide);
  }
  step.hides.clear();
  notify("redo: added %zu", step.items.size());
}

// Takes the items out of the map and the world; the places they had go into `recorded`.
void removeRecorded(std::vector<IndexedItem>& recorded) {
  std::unordered_map<std::uint32_t, std::size_t> recordOf;
  for (std::size_t i = 0; i < recorded.size(); ++i) recordOf.emplace(recorded[i].item.id, i);
  for (IndexedItem& taken : takeItems(idsOf(recorded))) {
    recorded[recordOf[taken.item.id]].index = taken.index;
    if (isAdoptedProp(taken.item)) layStandIn(taken.item);
    deleteOrLeaveBehind(taken.item.entity);
  }
}

void undoDeleted(UndoStep& step) {
  // The stand-in hide of an adopted prop stays: the game may have brought its own object back
  // under it meanwhile, and the item made again now stands in for it.
  restoreItems(step.items);
  notify("undo: brought back %zu", step.items.size());
}

void redoDeleted(UndoStep& step) {
  removeRecorded(step.items);
  notify("redo: deleted %zu", step.items.size());
}

// Swaps the recorded places with the items' own: the step then replays the other way.
void swapPlaces(UndoStep& step) {
  for (ItemPlace& place : step.places) {
    MapItem* item = editItem(place.id);
    if (!item) continue;
    std::swap(item->position, place.position);
    std::swap(item->rotation, place.rotation);
    applyItem(*item);
  }
}

void swapFlags(UndoStep& step) {
  for (ItemFlags& flags : step.flags) {
    MapItem* item = editItem(flags.id);
    if (!item) continue;
    std::swap(item->frozen, flags.frozen);
    std::swap(item->collision, flags.collision);
    std::swap(item->visible, flags.visible);
    std::swap(item->invincible, flags.invincible);
    applyItem(*item);
  }
}

void showHides(const UndoStep& step) {
  // Newest first, so each index is where its hide is.
  for (auto it = step.hides.rbegin(); it != step.hides.rend(); ++it) {
    const HiddenObject& hide = it->hide;
    natives::unhideWorldModel(hide.position, hide.radius, hide.key);
    eraseHiddenObject(it->index);
  }
}

void layHides(const UndoStep& step) {
  for (const IndexedHide& recorded : step.hides) {
    natives::hideWorldModel(recorded.hide.position, recorded.hide.radius, recorded.hide.key);
    insertHiddenObject(recorded.index, recorded.hide);
  }
}

void undoJoined(UndoStep& step) {
  removeRecorded(step.items);
  showHides(step);
  notify("undo: took out %zu items and %zu hides", step.items.size(), step.hides.size());
}

void redoJoined(UndoStep& step) {
  restoreItems(step.items);
  layHides(step);
  notify("redo: joined %zu items and %zu hides", step.items.size(), step.hides.size());
}

void replay(UndoStep& step, bool backwards) {
  const std::size_t n = step.kind == UndoKind::moved   ? step.places.size()
                        : step.kind == UndoKind::flags ? step.flags.size()
                        : step.kind == UndoKind::hidden || step.kind == UndoKind::shown
                            ? step.hides.size()
                            : step.items.size();
  switch (step.kind) {
    case UndoKind::added:
      backwards ? undoAdded(step) : redoAdded(step);
      break;
    case UndoKind::deleted:
      backwards ? undoDeleted(step) : redoDeleted(step);
      break;
    case UndoKind::joined:
      backwards ? undoJoined(step) : redoJoined(step);
      break;
    case UndoKind::moved:
      swapPlaces(step);
      if (backwards) {
        notify("undo: moved back %zu", n);
      } else {
        notify("redo: moved %zu", n);
      }
      break;
    case UndoKind::flags:
      swapFlags(step);
      if (backwards) {
        notify("undo: switched back %zu", n);
      } else {
        notify("redo: switched %zu", n);
      }
      break;
    case UndoKind::hidden:
    case UndoKind::shown:
      if ((step.kind == UndoKind::hidden) != backwards) {
        layHides(step);
        notify("%s: hid %zu world objects", backwards ? "undo" : "redo", n);
      } else {
        showHides(step);
        notify("%s: showed %zu world objects again", backwards ? "undo" : "redo", n);
      }
      break;
  }
  recountStep(step);
  markDirty();
}

// The selected items in the map, in selection order, those still waiting for their entity
// included (it is made where they are by then).
template <typename Change>
void changeSelected(double now, Change change) {
  const std::vector<std::uint32_t>& selection = mapDocument().selection;
  if (selection.empty()) return;
  UndoStep& step = moveStepAt(now);
  roomForMoved(step, selection.size());
  for (std::uint32_t id : selection) {
    MapItem* item = editItem(id);
    if (!item) continue;
    noteMoved(step, *item);
    change(*item);
  }
  markDirty();
}

}  // namespace

void addPlacedItem(const MapItem& item) { addOne(item, false); }

void addAdoptedItem(const MapItem& item) { addOne(item, true); }

std::vector<std::uint32_t> addCopies(const std::vector<MapItem>& copies) {
  std::vector<IndexedItem> recorded;
  std::vector<std::uint32_t> ids;
  std::size_t outside = 0;
  for (const MapItem& copy : copies) {
    if (!insideWorld(copy.position)) {  // a layout reaching past the world's edge
      ++outside;
      continue;
    }
    queueCopy(copy);
    if (!findItem(copy.id)) continue;  // the creation queue refused it
    recorded.push_back(IndexedItem{mapDocument().items.size() - 1, copy});
    recorded.back().item.entity = EntityHandle{};
    ids.push_back(copy.id);
  }
  if (outside > 0) notify("%zu copies would be outside the world: left out", outside);
  recordAdded(std::move(recorded));
  return ids;
}

void joinMap(const std::vector<MapItem>& items, const std::vector<HiddenObject>& hides) {
  UndoStep step{UndoKind::joined, {}, {}, {}, {}};
  step.items.reserve(items.size());
  for (const MapItem& read : items) {
    MapItem item = read;
    item.id = takeNextId();
    item.entity = EntityHandle{};
    item.adopted = 0;  // the other map's taken-over objects are made anew, as a load makes them
    item.position = placeFor(item.position, Vec4{});
    step.items.push_back(IndexedItem{mapDocument().items.size() + step.items.size(), item});
  }
  restoreItems(step.items);
  for (const HiddenObject& hide : hides) {
    step.hides.push_back(IndexedHide{mapDocument().hiddenObjects.size(), hide});
    layHide(hide);
  }
  if (step.items.empty() && step.hides.empty()) return;
  pushUndo(std::move(step));
  markDirty();
}

void deleteItems(const std::vector<std::uint32_t>& ids) {
  std::vector<IndexedItem> recorded;
  std::unordered_set<std::uint32_t> seen;
  for (std::uint32_t id : ids) {
    const MapItem* item = findItem(id);
    if (!item || !seen.insert(id).second) continue;
    recorded.push_back(IndexedItem{0, *item});
    recorded.back().item.entity = EntityHandle{};
  }
  if (recorded.empty()) return;
  removeRecorded(recorded);
  pushUndo(UndoStep{UndoKind::deleted, std::move(recorded), {}, {}, {}});
  markDirty();
}

void moveSelectionBy(double now, Vec4 delta) {
  changeSelected(now, [&](MapItem& item) {
    Vec4& p = item.position;
    p = placeFor(Vec4{p.x + delta.x, p.y + delta.y, p.z + delta.z, 0}, p);
    placeEntity(item);
  });
}

void turnSelectionBy(double now, float pitch, float roll, float yaw) {
  const std::vector<std::uint32_t>& selection = mapDocument().selection;
  bool aboutCentroid = selection.size() > 1 && yaw != 0;
  TurnCentre& centre = lastTurnCentre;
  if (aboutCentroid && centre.revision != mapDocument().revision) {
    centre = TurnCentre{};
    for (std::uint32_t id : selection) {
      if (const MapItem* item = findItem(id)) centre.add(item->position);
    }
  }
  double cx = 0, cy = 0;
  if (centre.found > 0) {
    cx = centre.x / static_cast<double>(centre.found);
    cy = centre.y / static_cast<double>(centre.found);
  }
  double c = std::cos(static_cast<double>(yaw * degreeFactor));
  double s = std::sin(static_cast<double>(yaw * degreeFactor));
  TurnCentre after;
  changeSelected(now, [&](MapItem& item) {
    Vec4& p = item.position;
    if (aboutCentroid) {
      double dx = p.x - cx, dy = p.y - cy;
      p = placeFor(Vec4{static_cast<float>(cx + dx * c - dy * s),
                        static_cast<float>(cy + dx * s + dy * c), p.z, 0},
                   p);
    }
    after.add(p);
    Vec4& r = item.rotation;
    r.x = wrapDegrees(r.x + pitch);
    r.y = wrapDegrees(r.y + roll);
    r.z = wrapDegrees(r.z + yaw);
    if (!item.entity.isZero()) {
      placeEntity(item);
      setEntityRotation(item.entity, r.x, r.y, r.z);
    }
  });
  after.revision = mapDocument().revision;
  centre = after;
}

void moveItemsTo(double now, const std::vector<std::uint32_t>& ids,
                 const std::vector<Vec4>& positions) {
  if (ids.empty()) return;
  UndoStep& step = moveStepAt(now);
  roomForMoved(step, std::min(ids.size(), positions.size()));
  for (std::size_t i = 0; i < ids.size() && i < positions.size(); ++i) {
    MapItem* item = editItem(ids[i]);
    if (!item) continue;
    noteMoved(step, *item);
    item->position = placeFor(positions[i], item->position);
    placeEntity(*item);
  }
  markDirty();
}

void snapSelectionToGround(double now) {
  closeMoveStep();  // each press is a step of its own
  changeSelected(now, [](MapItem& item) {
    if (!exists(item.entity)) return;
    Vec4 probe = item.position;
    probe.z += groundProbeHeight;
    float ground = 0;
    if (!natives::groundHeight(probe, &ground) || !std::isfinite(ground)) return;
    Vec4 low, high;
    float bottom = modelBounds(item.key, low, high) ? low.z : 0;
    item.rotation.x = 0;
    item.rotation.y = 0;
    item.position = placeFor(Vec4{item.position.x, item.position.y, ground - bottom, 0},
                             item.position);
    applyItem(item);
  });
  closeMoveStep();
}

void setItemPlace(std::uint32_t id, Vec4 position, Vec4 rotation) {
  MapItem* item = editItem(id);
  if (!item) return;
  ItemPlace before{id, item->position, item->rotation};
  item->position = placeFor(position, item->position);
  item->rotation = keptRotation(rotation);
  applyItem(*item);
  pushUndo(UndoStep{UndoKind::moved, {}, {before}, {}, {}});
  markDirty();
}

void setItemFlags(std::uint32_t id, FlagValues flags) {
  MapItem* item = editItem(id);
  if (!item) return;
  ItemFlags before{id, item->frozen, item->collision, item->visible, item->invincible};
  item->frozen = flags.frozen ? 1 : 0;
  item->collision = flags.collision ? 1 : 0;
  item->visible = flags.visible ? 1 : 0;
  item->invincible = flags.invincible ? 1 : 0;
  applyItem(*item);
  pushUndo(UndoStep{UndoKind::flags, {}, {}, {before}, {}});
  markDirty();
}

void setItemsFrozen(const std::vector<std::uint32_t>& ids, bool frozen) {
  UndoStep step{UndoKind::flags, {}, {}, {}, {}};
  for (std::uint32_t id : ids) {
    MapItem* item = editItem(id);
    if (!item) continue;
    step.flags.push_back(ItemFlags{id, item->frozen, item->collision, item->visible,
                                   item->invincible});
    item->frozen = frozen ? 1 : 0;
    applyItem(*item);
  }
  if (step.flags.empty()) return;
  pushUndo(std::move(step));
  markDirty();
}

void hideWorldObject(const HiddenObject& hide) {
  layHide(hide);
  std::size_t index = mapDocument().hiddenObjects.size() - 1;
  pushUndo(UndoStep{UndoKind::hidden, {}, {}, {}, {IndexedHide{index, hide}}});
  markDirty();
}

void showHiddenObject(std::size_t index) {
  const std::vector<HiddenObject>& hides = mapDocument().hiddenObjects;
  if (index >= hides.size()) return;
  HiddenObject hide = hides[index];
  natives::unhideWorldModel(hide.position, hide.radius, hide.key);
  eraseHiddenObject(index);
  pushUndo(UndoStep{UndoKind::shown, {}, {}, {}, {IndexedHide{index, std::move(hide)}}});
  markDirty();
}

void renameMap(std::string name) {
  setMapName(std::move(name));
  markDirty();
}

void resetEdits() { lastTurnCentre = TurnCentre{}; }

void undo() {
  UndoStep* step = stepToUndo();
  if (!step) {
    notify("nothing to undo");
    return;
  }
  replay(*step, true);
}

void redo() {
  UndoStep* step = stepToRedo();
  if (!step) {
    notify("nothing to redo");
    return;
  }
  replay(*step, false);
}

}  // namespace qor
