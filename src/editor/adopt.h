#pragma once
// The game's own world objects: taking one over into the map as an adopted item, which keeps its
// place and is saved and edited like a placed one, and hiding one, which the map remembers.

#include <cstdint>

#include "platform/game_types.h"

namespace qor {

// Takes `entity` over as an adopted item (an added undo step) and returns its id. 0 without a
// word for nothing, a vanished entity or the player's own ped; 0 with a message for another
// player or a vehicle with a player aboard, before anyone is made to leave it. Everyone else in a
// vehicle taken over gets out.
std::uint32_t takeOverEntity(EntityHandle entity);

// Hides the world object under the crosshair (1.5 m around it, its model only) and keeps the hide
// with the map; no undo step.
void hideLookedAtObject();

}  // namespace qor
