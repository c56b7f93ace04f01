#include "document/map_document.h"

#include <algorithm>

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

MapDocument& mapDocument() {
  static MapDocument document;
  return document;
}

MapItem* findItem(std::uint32_t id) {
  auto& items = mapDocument().items;
  auto it = std::find_if(items.begin(), items.end(), [id](const MapItem& i) { return i.id == id; });
  return it == items.end() ? nullptr : &*it;
}

void addItem(const MapItem& item) { mapDocument().items.push_back(item); }

std::optional<MapItem> takeItem(std::uint32_t id) {
  MapDocument& document = mapDocument();
  std::erase(document.selection, id);
  auto it = std::find_if(document.items.begin(), document.items.end(),
                         [id](const MapItem& i) { return i.id == id; });
  if (it == document.items.end()) return std::nullopt;
  MapItem taken = std::move(*it);
  document.items.erase(it);
  return taken;
}

void clearDocument() {
  MapDocument& document = mapDocument();
  document.items.clear();
  document.hiddenObjects.clear();
  document.selection.clear();
  document.dirty = false;
  ++document.generation;
}

bool isSelected(std::uint32_t id) {
  const auto& selection = mapDocument().selection;
  return std::find(selection.begin(), selection.end(), id) != selection.end();
}

void selectOnly(std::uint32_t id) { mapDocument().selection.assign(1, id); }

void toggleSelected(std::uint32_t id) {
  auto& selection = mapDocument().selection;
  auto it = std::find(selection.begin(), selection.end(), id);
  if (it != selection.end()) {
    selection.erase(it);
  } else {
    selection.push_back(id);
  }
}

void addSelected(std::uint32_t id) {
  if (!isSelected(id)) mapDocument().selection.push_back(id);
}

void clearSelection() { mapDocument().selection.clear(); }

void selectAll() {
  MapDocument& document = mapDocument();
  document.selection.clear();
  for (const MapItem& item : document.items) document.selection.push_back(item.id);
}

void setSelection(const std::vector<std::uint32_t>& ids) { mapDocument().selection = ids; }

void markDirty() { mapDocument().dirty = true; }

bool takeCancelled(std::uint32_t id) {
  auto& cancelled = mapDocument().cancelledIds;
  auto it = std::find(cancelled.begin(), cancelled.end(), id);
  if (it == cancelled.end()) return false;
  cancelled.erase(it);
  return true;
}

}  // namespace qor
