#pragma once
// What the screen-centre crosshair points at, found once a frame while the editor is open: the
// game's ray for the surface, the editor's own box test for placed items, and the game's entity
// when no placed item is there.

#include <cstddef>
#include <cstdint>

#include "platform/game_types.h"

namespace qor {

// Rewritten every frame by pickAtCrosshair.
struct PickResult {
  bool rayHit = false;
  Vec4 hitPosition;  // without a hit: 15 m ahead of the camera
  Vec4 hitNormal{0, 0, 1, 0};
  EntityHandle hitEntity;  // meaningful only while rayHit
  std::uint32_t hoverItemId = 0;
  EntityHandle hoverWorldEntity;
};

const PickResult& pick();
// The result before any pick: nothing hit, nothing hovered.
void resetPick();

// `ignore` is the entity the ray passes through; zero means the player's own ped. While
// `dragging`, no selected item is picked, so a drag lands on what lies behind the selection.
void pickAtCrosshair(EntityHandle ignore, bool dragging = false);

// The fastest an unfrozen entity of the game moves, in metres a second: a car at its top speed,
// faster than anything falls through the air (about 55 m/s). The pick widens where it last saw
// such an entity by this much a second since; one flung faster (by an explosion) may go unpicked
// for the few frames until the pick asks where it is again.
inline constexpr double fastestUnfrozenSpeed = 60;
// Each unfrozen item is asked where it stands at least once every this many picks (at 60 frames
// a second, none is more than about a quarter of a second old), a share of them each pick.
inline constexpr std::size_t unfrozenRefreshPicks = 16;

// The same pick along the ray from `from` in the unit direction `direction`; pickAtCrosshair is
// this ray from the camera's view. Frozen items are taken to stand where the editor put them, and
// unfrozen ones to be no farther from where the game last said than fastestUnfrozenSpeed can
// take them, so those far from the ray cost no call to the game, but for a share of the unfrozen
// ones asked each pick where they stand now.
void pickAlongRay(Vec4 from, Vec4 direction, EntityHandle ignore, bool dragging = false);

// pickAlongRay asking the game about every item within reach, each box tested in full: the
// result pickAlongRay must always give, kept to hold it to that.
void pickAlongRayAskingEveryItem(Vec4 from, Vec4 direction, EntityHandle ignore,
                                 bool dragging = false);

}  // namespace qor
