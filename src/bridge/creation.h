#pragma once
// Every prop, vehicle and ped the editor puts into the world is made here, on the job script,
// because making one waits across frames: first through the game's task system, then, when that
// fails for any reason, through the host's own creation calls.

#include <cstdint>

#include "editor/map_document.h"
#include "platform/game_types.h"

namespace qor {

// Loads the model (up to 4 s) and creates the entity; heading in degrees (props take none).
// Only on the job script. On failure logs why and returns false.
bool createEntity(ItemKind kind, ModelKey key, Vec4 position, float headingDegrees,
                  EntityHandle& out);

// Queues a "create" job that makes the item's entity and puts the item into the map (replacing a
// record with the same id). False when the job queue refused it.
bool queueCreate(const MapItem& item);

// Creation jobs queued and not yet finished.
std::int32_t pendingCreates();

}  // namespace qor
