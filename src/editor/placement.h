#pragma once
// Placing a new item: a ghost of the chosen model (translucent, frozen, without collision,
// invincible) follows the crosshair every frame, snapped to the grid and standing on the surface;
// the user turns and tilts it and clicks to put it down. The ghost itself becomes the new item's
// entity and the next ghost of the same model comes up at once, until placing is cancelled.

#include <cstdint>
#include <string>

#include "document/map_document.h"
#include "platform/game_types.h"
#include "storage/catalogue.h"

namespace qor {

// What is being placed, and its ghost.
struct PlacementState {
  bool placing = false;
  ItemKind placeKind = ItemKind::prop;
  std::string placeModel;  // catalogue spelling
  ModelKey placeKey = 0;
  EntityHandle previewEntity;  // zero while the ghost isn't made yet
  Vec4 previewRotation;        // pitch, roll, yaw in degrees, each within [-180, 180]
  // Advanced by every start and cancel: a ghost job that finishes under an older number is stale
  // and deletes what it made.
  std::uint32_t previewGeneration = 0;
  bool previewPending = false;  // a ghost job is queued or running
};

const PlacementState& placement();
bool placing();
// Not placing, no ghost, generation 0. The world is not touched.
void resetPlacement();

// Begins placing `key` turned to `rotation` (degrees). Choosing the model being placed again,
// while its ghost exists or is on the way, only turns the ghost; anything else cancels the
// current placing and queues a "preview" job for a new ghost at the crosshair.
void startPlacing(ItemKind kind, const std::string& model, ModelKey key, Vec4 rotation);

// A model chosen from the catalogue: clears the selection, keeps the ghost's yaw while placing
// (else faces the camera, snapped to the angle step) and notes the model as recently used.
void startPlacingFromCatalogue(const CatalogueEntry& entry);

// Places more of `item`: clears the selection and starts with its kind, model and rotation.
void copyToPlace(const MapItem& item);

// Places more of the game's own `entity`, as the game has it turned. False, with a message, when
// its model isn't in the catalogue.
bool copyWorldObject(EntityHandle entity);

// Deletes the ghost and ends placing; a ghost job still on the way deletes what it makes.
void cancelPlacing();

// Every frame after the pick: the ghost goes to the crosshair point, grid-snapped in x and y,
// standing on the surface and, with align_to_surface, tilted to it.
void updatePreview();

// Puts the ghost down as a new item (an added undo step) and starts the next ghost of the same
// model and rotation. Returns the new item's id, 0 while no ghost exists yet.
std::uint32_t commitPlacement();

// Turns the ghost by wheel notches: the angle step a notch (5 degrees when off), three times
// with Shift held.
void placementWheel(int steps);

// Turns (X / Z, pad LB / RB) and, with `tiltMode`, tilts (I / K pitch, L / J roll, and the d-pad
// while the menu is hidden) the ghost for one frame of `dt` seconds.
void placementKeys(float dt, bool tiltMode, bool menuVisible);

}  // namespace qor
