#include "document/map_document.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace qor {

const char* kindWord(ItemKind kind) {
  switch (kind) {
    case ItemKind::vehicle:
      return "vehicle";
    case ItemKind::ped:
      return "ped";
    case ItemKind::prop:
      break;
  }
  return "prop";
}

namespace {

// From load to unload; survives leaving and re-entering the editor.
MapDocument document;

}  // namespace

const MapDocument& mapDocument() { return document; }

void resetDocument() { document = MapDocument{}; }

MapItem* findItem(std::uint32_t id) {
  auto& items = document.items;
  auto it = std::find_if(items.begin(), items.end(), [id](const MapItem& i) { return i.id == id; });
  return it == items.end() ? nullptr : &*it;
}

void addItem(const MapItem& item) { document.items.push_back(item); }

void addHiddenObject(const HiddenObject& hide) { document.hiddenObjects.push_back(hide); }

void eraseHiddenObject(std::size_t index) {
  if (index < document.hiddenObjects.size()) {
    auto at = document.hiddenObjects.begin() + static_cast<std::ptrdiff_t>(index);
    document.hiddenObjects.erase(at);
  }
}

void setMapName(std::string name) { document.mapName = std::move(name); }

std::uint32_t takeNextId() { return document.nextId++; }

std::optional<MapItem> takeItem(std::uint32_t id) {
  std::erase(document.selection, id);
  auto it = std::find_if(document.items.begin(), document.items.end(),
                         [id](const MapItem& i) { return i.id == id; });
  if (it == document.items.end()) return std::nullopt;
  MapItem taken = std::move(*it);
  document.items.erase(it);
  return taken;
}

void clearDocument() {
  document.items.clear();
  document.hiddenObjects.clear();
  document.selection.clear();
  document.dirty = false;
  ++document.generation;
}

bool isSelected(std::uint32_t id) {
  const auto& selection = document.selection;
  return std::find(selection.begin(), selection.end(), id) != selection.end();
}

void selectOnly(std::uint32_t id) { document.selection.assign(1, id); }

void toggleSelected(std::uint32_t id) {
  auto& selection = document.selection;
  auto it = std::find(selection.begin(), selection.end(), id);
  if (it != selection.end()) {
    selection.erase(it);
  } else {
    selection.push_back(id);
  }
}

void addSelected(std::uint32_t id) {
  if (!isSelected(id)) document.selection.push_back(id);
}

void clearSelection() { document.selection.clear(); }

void selectAll() {
  document.selection.clear();
  for (const MapItem& item : document.items) document.selection.push_back(item.id);
}

void setSelection(const std::vector<std::uint32_t>& ids) { document.selection = ids; }

void markDirty() { document.dirty = true; }
void markClean() { document.dirty = false; }

void addCancelled(std::uint32_t id) { document.cancelledIds.push_back(id); }

bool takeCancelled(std::uint32_t id) {
  auto& cancelled = document.cancelledIds;
  auto it = std::find(cancelled.begin(), cancelled.end(), id);
  if (it == cancelled.end()) return false;
  cancelled.erase(it);
  return true;
}

}  // namespace qor
