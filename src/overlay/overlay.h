#pragma once
// What the editor draws outside its menu, once a frame while it is open and after everything else:
// the crosshair, outline boxes, axis arrows on a single selected item, the line naming the target,
// the status lines at the top right and the help bar at the bottom. Everything goes to the host's
// drawRect and drawText in screen fractions. The overlay keeps no state: each frame it reads the
// pick, placement, document, camera, menu, input and settings as they are.

#include <cstdint>

#include "platform/game_types.h"

namespace qor {

// A point on the screen in fractions, 0 to 1 from the top-left corner; beyond them off screen.
struct ScreenPoint {
  float x = 0;
  float y = 0;
};

// The whole overlay for this frame.
void drawOverlay();

// Projects the world point `point` through the camera the screen shows: the fly camera's pose
// and the fov setting in fly camera mode, else the game's rendered camera. False when the point
// is less than 0.1 m in front of the camera; a point beside or above the view still projects,
// to coordinates outside 0 to 1.
bool worldToScreen(Vec4 point, ScreenPoint& out);

// The model box of `key` (a 1 m cube about the origin when the model has none) around `entity`,
// turned with it, as 12 dotted edges in `colour`. Nothing for a missing entity or one more than
// 300 m from the camera; an edge is drawn only when both its corners project.
void drawEntityBox(EntityHandle entity, ModelKey key, std::uint32_t colour);

// Dotted arrows 1.5 m along the entity's own x (red), y (green) and z (blue) axes, from its
// position. Nothing for a missing entity or one whose position doesn't project.
void drawAxisArrows(EntityHandle entity);

// Dots 2 px square from `from` to `to`, one about every 3 px: at least 3, at most 91. Dots off
// the screen are left out.
void drawDottedLine(ScreenPoint from, ScreenPoint to, std::uint32_t colour);

}  // namespace qor
