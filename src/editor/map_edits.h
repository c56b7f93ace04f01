#pragma once
// The changes of the map document that reach into the world: an item's entity goes with its record,
// and the world objects a map hides are shown again when it is cleared.

#include <cstdint>
#include <vector>

#include "platform/game_types.h"

namespace qor {

// Deletes the item's entity (never the player's ped) and erases it; erases `id` from the selection
// in every case. Touches neither `dirty` nor undo. An entity the game refuses to delete is kept on
// the list of left-behind entities (deleteOrLeaveBehind), which deletes it later.
void removeItem(std::uint32_t id);

// Deletes every entity, shows every hidden object again, empties the map and starts a new
// generation; keeps the name and nextId. Entities the game refuses to delete are left behind as
// with removeItem.
void clearMap();
// clearMap, but the items' entities (zero for none) are handed back for the caller to delete,
// as a big map's are, over frames.
std::vector<EntityHandle> clearMapLeavingEntities();

}  // namespace qor
