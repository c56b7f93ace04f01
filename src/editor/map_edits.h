#pragma once
// The changes of the map document that reach into the world: an item's entity goes with its record,
// and the world objects a map hides are shown again when it is cleared.

#include <cstdint>

namespace qor {

// Deletes the item's entity (never the player's ped) and erases it; erases `id` from the selection
// in every case. Touches neither `dirty` nor undo.
void removeItem(std::uint32_t id);

// Deletes every entity, shows every hidden object again, empties the map and starts a new
// generation; keeps the name and nextId.
void clearMap();

}  // namespace qor
