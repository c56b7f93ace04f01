#pragma once
// Small operations on one game entity that the rest of the editor builds on.

#include <cstdint>
#include <vector>

#include "document/map_document.h"
#include "platform/game_types.h"

namespace qor {

// Which unit the game's entity rotation calls take, found once at run time.
enum class RotationUnits : std::int32_t { unknown = 0, degrees = 1, radians = 2 };
RotationUnits rotationUnits();

// Forgets the unit, every measured model box and the left-behind entities, as at load. The
// entities themselves are not touched.
void resetEntity();

// Writes the item's position, rotation and four flags into its entity, in the game's fixed order
// (position before rotation, freeze before collision). Does nothing for a missing entity.
void applyItem(const MapItem& item);

// Turns the entity to pitch, roll, yaw given in degrees, converted to the game's unit.
void setEntityRotation(EntityHandle entity, float pitch, float roll, float yaw);

// The entity's rotation (pitch, roll, yaw) converted to degrees; the fourth lane 0.
Vec4 entityRotationDegrees(EntityHandle entity);

// Deletes the entity; true when it is gone, and then the handle is zeroed. Never deletes the
// player's own ped (false, nothing touched).
bool deleteEntity(EntityHandle& entity);

// Deletes an entity the editor made that is going (never the player's ped); one the game refuses
// to delete goes on the list of left-behind entities, which retryLeftBehind deletes later.
void deleteOrLeaveBehind(EntityHandle entity);

// Once every 2 s (from the frame tick, `now` in seconds of clockSeconds): tries again to delete
// each left-behind entity, forgets those that are gone and those a map item holds again, and the
// first time one still stays, tells the user once (again only after the list has emptied).
void retryLeftBehind(double now);

// The entities left behind now.
const std::vector<EntityHandle>& leftBehindEntities();

// The handle is not all-zero and the entity exists.
bool entityAlive(EntityHandle entity);

// The entity's model, or 0 for an all-zero handle.
ModelKey entityModel(EntityHandle entity);

// The model's box: the catalogue entry's own bounds when it has them, without asking the game;
// otherwise the game's, false (and zero corners) when it gives no valid one. Each model is
// measured once.
bool modelBounds(ModelKey key, Vec4& min, Vec4& max);

// Settles rotationUnits on the first entity that answers: turns it to a yaw of 1.0 in whatever
// unit the game takes and reads its heading. Leaves the entity turned.
void probeRotationUnits(EntityHandle entity);

}  // namespace qor
