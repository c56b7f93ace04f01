/*
 * Holds the edited map in one global record and keeps two lookup tables in step with it, one from
 * an item's id to its index in the list, one with the selected ids. Code that changes the list or
 * the selection updates the matching table in the same call, because findItem and isSelected start
 * from the tables. Item pointers handed out lead into the vector itself, so adding or removing an
 * item can invalidate them.
 */
#include "document/map_document.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace qor {

const char* kindWord(ItemKind kind) {
  switch (kind) {
    case ItemKind::vehicle:
      return "vehicle";
    case ItemKind::ped:
      return "ped";
    case ItemKind::prop:
      // A value outside the enum also ends up as "prop", so the result is never null.
      break;
  }
  return "prop";
}

namespace {

// From load to unload; survives leaving and re-entering the editor. The two lookups beside the
// document make finding an item and asking whether it is selected cost the same for 10 or 10,000
// items: the editor asks both for every selected item every frame while it moves them.
struct DocumentState {
  MapDocument document;
  std::unordered_map<std::uint32_t, std::size_t> itemAt;  // id -> index of its first item
  std::unordered_set<std::uint32_t> selected;              // the ids of `selection`
};
DocumentState state;
MapDocument& document = state.document;

// emplace ignores an id already present: with the same id at indexes 2 and 5, the table keeps 2.
void indexItems() {
  state.itemAt.clear();
  for (std::size_t i = 0; i < document.items.size(); ++i) {
    state.itemAt.emplace(document.items[i].id, i);
  }
}

void indexSelection() {
  state.selected.clear();
  state.selected.insert(document.selection.begin(), document.selection.end());
}

}  // namespace

const MapDocument& mapDocument() { return document; }

void resetDocument() {
  // Assigning into the existing object keeps `document` and references from mapDocument() valid;
  // the generation and the cancelled ids start over too.
  document = MapDocument{};
  state.itemAt.clear();
  state.selected.clear();
}

MapItem* findItem(std::uint32_t id) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto at = state.itemAt.find(id);
    if (at == state.itemAt.end()) return nullptr;
    // An entry counts only while the item at that index still bears the id; a stale one leads to
    // one rebuild and a second look.
    if (at->second < document.items.size() && document.items[at->second].id == id) {
      return &document.items[at->second];
    }
    indexItems();  // an id was changed through a pointer: look again
  }
  return nullptr;
}

void addItem(const MapItem& item) {
  // The size before the push is the new item's index: with 3 items in the list, it is 3.
  state.itemAt.emplace(item.id, document.items.size());
  document.items.push_back(item);
}

void addHiddenObject(const HiddenObject& hide) { document.hiddenObjects.push_back(hide); }

void eraseHiddenObject(std::size_t index) {
  if (index < document.hiddenObjects.size()) {
    auto at = document.hiddenObjects.begin() + static_cast<std::ptrdiff_t>(index);
    document.hiddenObjects.erase(at);
  }
}

void setMapName(std::string name) { document.mapName = std::move(name); }

std::uint32_t takeNextId() { return document.nextId++; }

MapItem editorCopyOf(const MapItem& source) {
  MapItem copy = source;
  copy.id = takeNextId();
  copy.entity = EntityHandle{};
  copy.adopted = 0;
  copy.homePosition = Vec4{};
  return copy;
}

std::optional<MapItem> takeItem(std::uint32_t id) {
  if (state.selected.erase(id) != 0) std::erase(document.selection, id);
  MapItem* found = findItem(id);
  if (!found) return std::nullopt;
  MapItem taken = std::move(*found);
  // The pointer's distance from data() is the index to erase. The record is moved out first, since
  // erasing shifts later items into its slot.
  document.items.erase(document.items.begin() + (found - document.items.data()));
  indexItems();  // the items after it moved down
  return taken;
}

void clearDocument() {
  document.items.clear();
  document.hiddenObjects.clear();
  document.selection.clear();
  state.itemAt.clear();
  state.selected.clear();
  document.dirty = false;
  // Unlike resetDocument, this leaves the cancelled ids in place.
  ++document.generation;
}

bool isSelected(std::uint32_t id) { return state.selected.contains(id); }

void selectOnly(std::uint32_t id) {
  document.selection.assign(1, id);
  indexSelection();
}

void toggleSelected(std::uint32_t id) {
  if (state.selected.erase(id) != 0) {
    std::erase(document.selection, id);
  } else {
    document.selection.push_back(id);
    state.selected.insert(id);
  }
}

void addSelected(std::uint32_t id) {
  // insert reports whether the id was new, so a repeated one keeps its place in the list, whose
  // first entry is the primary item.
  if (state.selected.insert(id).second) document.selection.push_back(id);
}

void clearSelection() {
  document.selection.clear();
  state.selected.clear();
}

void selectAll() {
  document.selection.clear();
  for (const MapItem& item : document.items) document.selection.push_back(item.id);
  indexSelection();
}

void setSelection(const std::vector<std::uint32_t>& ids) {
  document.selection = ids;
  indexSelection();
}

void markDirty() { document.dirty = true; }
void markClean() { document.dirty = false; }

void addCancelled(std::uint32_t id) { document.cancelledIds.push_back(id); }

bool takeCancelled(std::uint32_t id) {
  auto& cancelled = document.cancelledIds;
  auto it = std::find(cancelled.begin(), cancelled.end(), id);
  if (it == cancelled.end()) return false;
  // Removes a single entry, so an id added twice can be taken twice.
  cancelled.erase(it);
  return true;
}

}  // namespace qor
