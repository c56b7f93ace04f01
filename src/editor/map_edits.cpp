#include "editor/map_edits.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/log.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/placement.h"
#include "editor/undo.h"
#include "platform/natives.h"

namespace qor {
namespace {

constexpr double retryInterval = 2.0;

// Entities whose items went while the game kept them in the world: out of the map, so unsaved and
// never deletable through it, and deleted here once the game allows. From load to unload.
struct MapEditsState {
  std::vector<EntityHandle> leftBehind;
  double nextRetry = 0;
  bool told = false;  // the user heard of the ones left now; again once the list has emptied
};
MapEditsState state;

}  // namespace

void deleteOrLeaveBehind(EntityHandle entity) {
  if (deleteEntity(entity) || entity == natives::playerPed()) return;
  if (std::find(state.leftBehind.begin(), state.leftBehind.end(), entity) !=
      state.leftBehind.end()) {
    return;
  }
  if (state.leftBehind.empty()) {
    state.nextRetry = clockSeconds() + retryInterval;
    log("map: the game kept an entity it was told to delete; trying again every 2 s");
  }
  state.leftBehind.push_back(entity);
}

namespace {

bool heldByAnItem(EntityHandle entity) {
  const std::vector<MapItem>& items = mapDocument().items;
  return std::any_of(items.begin(), items.end(),
                     [entity](const MapItem& item) { return item.entity == entity; });
}

}  // namespace

void removeItem(std::uint32_t id) {
  if (std::optional<MapItem> item = takeItem(id)) deleteOrLeaveBehind(item->entity);
}

void clearMap() {
  const MapDocument& document = mapDocument();
  cancelPlacing();
  for (const MapItem& item : document.items) deleteOrLeaveBehind(item.entity);
  for (const HiddenObject& hide : document.hiddenObjects) {
    natives::unhideWorldModel(hide.position, hide.radius, hide.key);
  }
  clearDocument();
  clearUndo();
}

void retryLeftBehind(double now) {
  if (state.leftBehind.empty() || now < state.nextRetry) return;
  state.nextRetry = now + retryInterval;
  // One taken into the map again is the map's once more; the others go if the game lets them.
  std::erase_if(state.leftBehind, [](EntityHandle entity) {
    return heldByAnItem(entity) || deleteEntity(entity);
  });
  if (state.leftBehind.empty()) {
    state.told = false;
    return;
  }
  if (state.told) return;
  state.told = true;
  notify("%zu removed object(s) the game won't delete stay in the world, outside the map; deleted "
         "as soon as the game allows",
         state.leftBehind.size());
}

std::size_t leftBehindCount() { return state.leftBehind.size(); }

const std::vector<EntityHandle>& leftBehindEntities() { return state.leftBehind; }

void resetMapEdits() { state = MapEditsState{}; }

}  // namespace qor
