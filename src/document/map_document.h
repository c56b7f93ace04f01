#pragma once
// The one map being edited: its items, the world objects it hides, the selection, its name and
// own file, the counter that numbers items and whether anything changed since the last clear,
// load or save.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/game_types.h"

namespace qor {

const char* kindWord(ItemKind kind);  // "prop", "vehicle", "ped"

struct MapItem {
  std::uint32_t id = 0;  // unique for the plug-in's lifetime; 0 names no item
  ItemKind kind = ItemKind::prop;
  std::string model;  // catalogue spelling, or "0x%016llX" of the key
  ModelKey key = 0;
  Vec4 position;  // metres; the fourth lane carries nothing
  Vec4 rotation;  // pitch, roll, yaw in degrees, each within [-180, 180]
  std::uint8_t frozen = 1;
  std::uint8_t collision = 1;
  std::uint8_t visible = 1;
  std::uint8_t invincible = 0;
  std::uint8_t adopted = 0;  // one of the game's own world objects, taken over
  Vec4 homePosition;         // where an adopted object stood when taken over
  // Zero while there is none: in undo records, and in the map for a loaded item, a copy or an item
  // brought back by undo whose entity is not made yet (or, but for a copy, could not be made).
  EntityHandle entity;
};

struct HiddenObject {
  std::string model;
  ModelKey key = 0;
  Vec4 position;
  float radius = 1.5f;  // metres around position
};

struct MapDocument {
  std::vector<MapItem> items;  // in the order added: the order of saving and exporting
  std::vector<HiddenObject> hiddenObjects;
  std::vector<std::uint32_t> selection;  // no id twice; the first is the primary item
  std::string mapName = "untitled";
  // The map's own file in Maps (a name with its extension): the one it was loaded from or last
  // saved to, which a save may replace without asking. Empty for none: a new map, one loaded
  // from the autosave, one renamed since.
  std::string mapFile;
  std::uint32_t nextId = 1;  // only counts up while the plug-in is loaded
  bool dirty = false;
  // Ids whose addition was undone before their creation job ran; the job deletes what it made.
  std::vector<std::uint32_t> cancelledIds;
  // Advanced by every clearMap: a creation job queued for an earlier map sees it changed and
  // leaves nothing of that map behind.
  std::uint32_t generation = 0;
  // Advanced by every change of the items, the hides, the selection or the name: a page built
  // from the document is stale once its revision is older. `listRevision` only moves when items
  // come or go, the hides change or the map is renamed (a list of the items needs no rebuild
  // for a move).
  std::uint64_t revision = 0;
  std::uint64_t listRevision = 0;
  // Advanced by every markDirty: a save that finishes later leaves the map dirty when it changed
  // after the save began.
  std::uint64_t changes = 0;
};

// A taken-over prop stands in for the game's own object at its home: the hide that keeps that
// object away (while the prop is deleted, and in the saved map, where the prop is made anew) is
// this wide around the home.
inline constexpr float adoptedHideRadius = 0.3f;
// Whether `hide` is that stand-in hide of the adopted prop `item`.
bool standsInFor(const HiddenObject& hide, const MapItem& item);
// The index in `hides` of the stand-in hide of `item`, or hides.size() for none.
std::size_t standInOf(const std::vector<HiddenObject>& hides, const MapItem& item);

// An item with the place it has, or had, in `items`: removing items and putting them back at
// their places keeps the order the map is saved in.
struct IndexedItem {
  std::size_t index = 0;
  MapItem item;
};

// The document, for reading; changes go through the operations below.
const MapDocument& mapDocument();
// The document of a fresh load: no items, no hides, "untitled" without a file, ids from 1 again.
void resetDocument();

// The first item with `id`, or null. Callers holding ids skip the ones not found. Valid until the
// next addition or removal.
const MapItem* findItem(std::uint32_t id);
// The same item to change in place, for the editing interface (editor/edits) alone: every change
// of an item's fields is an edit, recorded there. Advances the revision.
MapItem* editItem(std::uint32_t id);
// The ids handed out by editItem since the last call, for an index of the items' places, which
// files again only what changed; `tooMany` is set (and the list empty) when more were handed out
// than the list keeps, so the index is rebuilt instead. Items coming and going show in
// listRevision.
std::vector<std::uint32_t> takeEditedIds(bool& tooMany);

// Hands the item its entity (a creation job's, or none): the world's side of the item, no edit.
void setItemEntity(std::uint32_t id, EntityHandle entity);
void addItem(const MapItem& item);
// addItem for each of `items`, in order, moved in (left empty).
void addItems(std::vector<MapItem>&& items);
// The same for items numbered already: items[i] has the id `firstId` + i, firstId is nextId and
// nextId goes on past them. Indexed without a pass over the items, so a big load's items enter
// the map for the price of their index.
void addNumberedItems(std::vector<MapItem>&& items, std::uint32_t firstId);
// Replaces the item with the same id where it stands, or adds it.
void putItem(const MapItem& item);
// Puts items back at their places, in one pass: each ends at its `index` (sorted ascending, as
// removeItems hands them out), the others keeping their order.
void insertItems(const std::vector<IndexedItem>& items);
// Erases the item with `id` and hands it back (its entity is the caller's to delete), or none;
// erases `id` from the selection in every case. Touches neither `dirty` nor undo.
std::optional<MapItem> takeItem(std::uint32_t id);
// takeItem for many ids in one pass over the map: the items found, with the places they had, in
// the order of `items` (so index ascending); every id leaves the selection.
std::vector<IndexedItem> takeItems(const std::vector<std::uint32_t>& ids);
// Empties the items, the hides and the selection, clears `dirty` and starts a new generation;
// keeps the name and nextId. The world is not touched.
void clearDocument();
void addHiddenObject(const HiddenObject& hide);
// Puts a hide at `index` of hiddenObjects (the end past it), keeping the others in order.
void insertHiddenObject(std::size_t index, const HiddenObject& hide);
// Erases the hide at `index` of hiddenObjects, keeping the others in order; nothing past the end.
void eraseHiddenObject(std::size_t index);

// A name other than the map's leaves it without a file of its own: the next save goes to the
// new name's file, and asks before replacing one that is there.
void setMapName(std::string name);
void setMapFile(std::string fileName);
// nextId, counted on: no two items get the same id while the plug-in is loaded.
std::uint32_t takeNextId();
// A copy the editor makes of `source`: a fresh id, no entity until its creation job runs, and
// never one of the game's world objects, even when its source was one. So undoing or deleting it
// deletes it, as any item the editor made, instead of handing it to the world at the source's home.
MapItem editorCopyOf(const MapItem& source);

bool isSelected(std::uint32_t id);
void selectOnly(std::uint32_t id);
void toggleSelected(std::uint32_t id);
void addSelected(std::uint32_t id);
void clearSelection();
void selectAll();
void setSelection(const std::vector<std::uint32_t>& ids);

void markDirty();
void markClean();

// Puts `id` into cancelledIds: its addition was undone while its creation job waited.
void addCancelled(std::uint32_t id);
// Takes `id` out of cancelledIds; returns whether it was there.
bool takeCancelled(std::uint32_t id);

}  // namespace qor
