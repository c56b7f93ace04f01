#pragma once
// The changes of the map document that reach into the world: an item's entity goes with its record,
// and the world objects a map hides are shown again when it is cleared.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/game_types.h"

namespace qor {

// Deletes the item's entity (never the player's ped) and erases it; erases `id` from the selection
// in every case. Touches neither `dirty` nor undo. An entity the game refuses to delete is kept on
// the list of left-behind entities, which retryLeftBehind deletes later.
void removeItem(std::uint32_t id);

// Deletes an entity the editor made that is going (never the player's ped); one the game refuses
// to delete goes on the list of left-behind entities.
void deleteOrLeaveBehind(EntityHandle entity);

// Deletes every entity, shows every hidden object again, empties the map and starts a new
// generation; keeps the name and nextId. Entities the game refuses to delete are left behind as
// with removeItem.
void clearMap();

// Once every 2 s (from the frame tick, `now` in seconds of clockSeconds): tries again to delete
// each left-behind entity, forgets those that are gone and those a map item holds again, and the
// first time one still stays, tells the user once (again only after the list has emptied).
void retryLeftBehind(double now);

// How many entities are left behind now.
std::size_t leftBehindCount();
// The left-behind entities themselves, for tests and the monkey.
const std::vector<EntityHandle>& leftBehindEntities();

// Back to the load-time state: nothing left behind. The entities themselves are not touched.
void resetMapEdits();

}  // namespace qor
