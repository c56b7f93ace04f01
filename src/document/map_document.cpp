#include "document/map_document.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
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

// The place in `items` of each id's first item. The editor counts ids up from 1 (takeNextId),
// so a vector by id holds them densely, and a pass over a big map updates it in the map's order
// with no hashing; an id far past the others (the editor makes none) goes to a hash map instead
// of growing the vector.
class ItemIndex {
 public:
  // The place held for `id`, or null.
  std::uint32_t* find(std::uint32_t id) {
    if (id < dense_.size()) return dense_[id] == none ? nullptr : &dense_[id];
    auto at = sparse_.find(id);
    return at == sparse_.end() ? nullptr : &at->second;
  }
  // Holds `place` for `id` unless it holds one already.
  void add(std::uint32_t id, std::size_t place) {
    auto value = static_cast<std::uint32_t>(place);
    makeRoom(id);
    if (id < dense_.size()) {
      if (dense_[id] == none) dense_[id] = value;
    } else {
      sparse_.emplace(id, value);
    }
  }
  // Room in the vector for ids up to `id`, made at once rather than doubled step by step.
  void makeRoom(std::uint32_t id) {
    if (id < dense_.size() || id >= denseLimit) return;
    std::size_t size = std::max<std::size_t>({id + std::size_t{1}, dense_.size() * 2, 1024});
    dense_.resize(std::min(size, denseLimit), none);
  }
  void erase(std::uint32_t id) {
    if (id < dense_.size()) {
      dense_[id] = none;
    } else {
      sparse_.erase(id);
    }
  }
  void clear() {
    dense_.clear();
    sparse_.clear();
  }

 private:
  static constexpr std::size_t denseLimit = std::size_t{1} << 24;  // 64 MiB at most
  static constexpr std::uint32_t none = UINT32_MAX;
  std::vector<std::uint32_t> dense_;
  std::unordered_map<std::uint32_t, std::uint32_t> sparse_;
};

// From load to unload; survives leaving and re-entering the editor. The two lookups beside the
// document make finding an item and asking whether it is selected cost the same for 10 or 10,000
// items: the editor asks both for every selected item every frame while it moves them.
struct DocumentState {
  MapDocument document;
  ItemIndex itemAt;
  std::unordered_set<std::uint32_t> selected;  // the ids of `selection`
  std::vector<std::uint32_t> edited;  // ids handed out by editItem, for takeEditedIds
  bool editedOverflow = false;
};
// More edited ids than this are not listed: rebuilding an index is then the cheaper way.
constexpr std::size_t editedListLimit = 4096;
DocumentState state;
MapDocument& document = state.document;

void indexItems() {
  state.itemAt.clear();
  for (std::size_t i = 0; i < document.items.size(); ++i) state.itemAt.add(document.items[i].id, i);
}

// After the items from `from` on moved, the items before it in place: each id's entry points at
// its first item again, updated where it is.
void reindexFrom(std::size_t from) {
  const std::vector<MapItem>& items = document.items;
  for (std::size_t k = items.size(); k-- > from;) {
    std::uint32_t* at = state.itemAt.find(items[k].id);
    if (!at) {
      state.itemAt.add(items[k].id, k);
    } else if (*at >= from) {
      *at = static_cast<std::uint32_t>(k);  // backwards: the first item's place wins
    }
  }
}

void indexSelection() {
  state.selected.clear();
  state.selected.insert(document.selection.begin(), document.selection.end());
}

void changed() { ++document.revision; }
void listChanged() {
  ++document.revision;
  ++document.listRevision;
}

}  // namespace

const MapDocument& mapDocument() { return document; }

bool standsInFor(const HiddenObject& hide, const MapItem& item) {
  constexpr float samePlace = 0.01f;
  float dx = hide.position.x - item.homePosition.x;
  float dy = hide.position.y - item.homePosition.y;
  float dz = hide.position.z - item.homePosition.z;
  return item.adopted && item.kind == ItemKind::prop && hide.key == item.key &&
         hide.radius == adoptedHideRadius && dx * dx + dy * dy + dz * dz < samePlace * samePlace;
}

std::size_t standInOf(const std::vector<HiddenObject>& hides, const MapItem& item) {
  for (std::size_t i = 0; i < hides.size(); ++i) {
    if (standsInFor(hides[i], item)) return i;
  }
  return hides.size();
}

void resetDocument() {
  // The revisions go on counting: a page built before the reset is stale after it.
  std::uint64_t revision = document.revision + 1;
  document = MapDocument{};
  document.revision = document.listRevision = revision;
  state.itemAt.clear();
  state.selected.clear();
  state.edited.clear();
  state.editedOverflow = false;
}

namespace {

MapItem* itemWithId(std::uint32_t id) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::uint32_t* at = state.itemAt.find(id);
    if (!at) return nullptr;
    if (*at < document.items.size() && document.items[*at].id == id) return &document.items[*at];
    indexItems();  // an id was changed through a pointer: look again
  }
  return nullptr;
}

}  // namespace

const MapItem* findItem(std::uint32_t id) { return itemWithId(id); }

MapItem* editItem(std::uint32_t id) {
  MapItem* item = itemWithId(id);
  if (!item) return nullptr;
  changed();
  if (state.edited.size() < editedListLimit) {
    state.edited.push_back(id);
  } else {
    state.editedOverflow = true;
  }
  return item;
}

std::vector<std::uint32_t> takeEditedIds(bool& tooMany) {
  tooMany = state.editedOverflow;
  state.editedOverflow = false;
  std::vector<std::uint32_t> ids;
  if (tooMany) {
    state.edited.clear();  // its room kept: a burst over many items fills it every frame
  } else {
    ids.swap(state.edited);
  }
  return ids;
}

void setItemEntity(std::uint32_t id, EntityHandle entity) {
  if (MapItem* item = itemWithId(id)) item->entity = entity;
}

void addItem(const MapItem& item) {
  state.itemAt.add(item.id, document.items.size());
  document.items.push_back(item);
  listChanged();
}

namespace {

// Moves the items in behind the others, indexed already.
void appendItems(std::vector<MapItem>&& items) {
  if (document.items.empty()) {
    document.items.swap(items);
  } else {
    document.items.insert(document.items.end(), std::make_move_iterator(items.begin()),
                          std::make_move_iterator(items.end()));
  }
  items.clear();
  listChanged();
}

}  // namespace

void addItems(std::vector<MapItem>&& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    state.itemAt.add(items[i].id, document.items.size() + i);
  }
  appendItems(std::move(items));
}

void addNumberedItems(std::vector<MapItem>&& items, std::uint32_t firstId) {
  assert(firstId == document.nextId && (items.empty() || items.front().id == firstId));
  const std::size_t count = items.size();
  const std::size_t first = document.items.size();
  if (count > 0) state.itemAt.makeRoom(firstId + static_cast<std::uint32_t>(count - 1));
  for (std::size_t i = 0; i < count; ++i) {
    state.itemAt.add(firstId + static_cast<std::uint32_t>(i), first + i);
  }
  document.nextId = firstId + static_cast<std::uint32_t>(count);
  appendItems(std::move(items));
}

void putItem(const MapItem& item) {
  if (MapItem* existing = itemWithId(item.id)) {
    *existing = item;
    listChanged();
  } else {
    addItem(item);
  }
}

void insertItems(const std::vector<IndexedItem>& items) {
  if (items.empty()) return;
  std::vector<MapItem>& kept = document.items;
  const std::size_t keptCount = kept.size();
  // The kept items ahead of each put one: as many as its index asks for, once those ahead of the
  // one before it are counted, and never more than there are.
  std::vector<std::size_t> keptAhead(items.size());
  std::size_t ahead = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].index > i) ahead = std::max(ahead, std::min(keptCount, items[i].index - i));
    keptAhead[i] = ahead;
  }
  // Merged in place from the back, so only the items behind the first put one move.
  kept.resize(keptCount + items.size());
  std::size_t from = keptCount;
  std::size_t to = kept.size();
  for (std::size_t i = items.size(); i-- > 0;) {
    while (from > keptAhead[i]) kept[--to] = std::move(kept[--from]);
    kept[--to] = items[i].item;
  }
  reindexFrom(keptAhead.front());
  listChanged();
}

void addHiddenObject(const HiddenObject& hide) {
  document.hiddenObjects.push_back(hide);
  listChanged();
}

void insertHiddenObject(std::size_t index, const HiddenObject& hide) {
  std::vector<HiddenObject>& hides = document.hiddenObjects;
  index = std::min(index, hides.size());
  hides.insert(hides.begin() + static_cast<std::ptrdiff_t>(index), hide);
  listChanged();
}

void eraseHiddenObject(std::size_t index) {
  if (index < document.hiddenObjects.size()) {
    auto at = document.hiddenObjects.begin() + static_cast<std::ptrdiff_t>(index);
    document.hiddenObjects.erase(at);
    listChanged();
  }
}

void setMapName(std::string name) {
  if (name != document.mapName) document.mapFile.clear();
  document.mapName = std::move(name);
  listChanged();
}

void setMapFile(std::string fileName) {
  document.mapFile = std::move(fileName);
  changed();
}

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
  if (state.selected.erase(id) != 0) {
    std::erase(document.selection, id);
    changed();
  }
  MapItem* found = itemWithId(id);
  if (!found) return std::nullopt;
  MapItem taken = std::move(*found);
  document.items.erase(document.items.begin() + (found - document.items.data()));
  indexItems();  // the items after it moved down
  listChanged();
  return taken;
}

std::vector<IndexedItem> takeItems(const std::vector<std::uint32_t>& ids) {
  std::unordered_set<std::uint32_t> leaving(ids.begin(), ids.end());
  std::vector<IndexedItem> taken;
  std::vector<MapItem>& items = document.items;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (leaving.contains(items[i].id)) {
      taken.push_back(IndexedItem{i, std::move(items[i])});
    } else {
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
  }
  items.resize(kept);
  std::size_t selected = document.selection.size();
  std::erase_if(document.selection, [&](std::uint32_t id) { return leaving.contains(id); });
  if (document.selection.size() != selected) indexSelection();
  if (!taken.empty()) {
    for (const IndexedItem& gone : taken) state.itemAt.erase(gone.item.id);
    reindexFrom(taken.front().index);
  }
  listChanged();
  return taken;
}

void clearDocument() {
  document.items.clear();
  document.hiddenObjects.clear();
  document.selection.clear();
  state.itemAt.clear();
  state.selected.clear();
  document.dirty = false;
  ++document.generation;
  listChanged();
}

bool isSelected(std::uint32_t id) { return state.selected.contains(id); }

void selectOnly(std::uint32_t id) {
  document.selection.assign(1, id);
  indexSelection();
  changed();
}

void toggleSelected(std::uint32_t id) {
  if (state.selected.erase(id) != 0) {
    std::erase(document.selection, id);
  } else {
    document.selection.push_back(id);
    state.selected.insert(id);
  }
  changed();
}

void addSelected(std::uint32_t id) {
  if (state.selected.insert(id).second) {
    document.selection.push_back(id);
    changed();
  }
}

void clearSelection() {
  if (document.selection.empty()) return;
  document.selection.clear();
  state.selected.clear();
  changed();
}

void selectAll() {
  document.selection.clear();
  for (const MapItem& item : document.items) document.selection.push_back(item.id);
  indexSelection();
  changed();
}

void setSelection(const std::vector<std::uint32_t>& ids) {
  document.selection = ids;
  indexSelection();
  changed();
}

void markDirty() {
  document.dirty = true;
  ++document.changes;
  changed();
}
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
