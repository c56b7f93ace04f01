#pragma once
// The one map being edited: its items, the world objects it hides, the selection, its name, the
// counter that numbers items and whether anything changed since the last clear, load or save.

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
  std::uint32_t nextId = 1;  // only counts up while the plug-in is loaded
  bool dirty = false;
  // Ids whose addition was undone before their creation job ran; the job deletes what it made.
  std::vector<std::uint32_t> cancelledIds;
  // Advanced by every clearMap: a creation job queued for an earlier map sees it changed and
  // leaves nothing of that map behind.
  std::uint32_t generation = 0;
};

// The document, for reading; changes go through the operations below.
const MapDocument& mapDocument();
// The document of a fresh load: no items, no hides, "untitled", ids from 1 again.
void resetDocument();

// The first item with `id`, or null. Callers holding ids skip the ones not found. The item may be
// changed in place through the pointer, until the next addition or removal.
MapItem* findItem(std::uint32_t id);
void addItem(const MapItem& item);
// Erases the item with `id` and hands it back (its entity is the caller's to delete), or none;
// erases `id` from the selection in every case. Touches neither `dirty` nor undo.
std::optional<MapItem> takeItem(std::uint32_t id);
// Empties the items, the hides and the selection, clears `dirty` and starts a new generation;
// keeps the name and nextId. The world is not touched.
void clearDocument();
void addHiddenObject(const HiddenObject& hide);
// Erases the hide at `index` of hiddenObjects, keeping the others in order; nothing past the end.
void eraseHiddenObject(std::size_t index);

void setMapName(std::string name);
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
