/*
 * Drops records from the document, then deletes their entities through the handles taken out with
 * them; both ways of clearing the map share one routine.
 */
#include "editor/map_edits.h"

#include <optional>

#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/placement.h"
#include "editor/undo.h"
#include "platform/natives.h"

namespace qor {

void removeItem(std::uint32_t id) {
  if (std::optional<MapItem> item = takeItem(id)) deleteOrLeaveBehind(item->entity);
}

void clearMap() {
  for (EntityHandle entity : clearMapLeavingEntities()) deleteOrLeaveBehind(entity);
}

std::vector<EntityHandle> clearMapLeavingEntities() {
  const MapDocument& document = mapDocument();
  cancelPlacing();
  std::vector<EntityHandle> entities;
  entities.reserve(document.items.size());
  for (const MapItem& item : document.items) entities.push_back(item.entity);
  for (const HiddenObject& hide : document.hiddenObjects) {
    natives::unhideWorldModel(hide.position, hide.radius, hide.key);
  }
  // Both loops above read the live document through a reference, so they must finish before this
  // empties it.
  clearDocument();
  clearUndo();
  return entities;
}

}  // namespace qor
