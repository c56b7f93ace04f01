#pragma once
// What the editor draws outside its menu, once a frame while it is open and after everything else:
// the crosshair, outline boxes, axis arrows on a single selected item, the line naming the target,
// the status lines at the top right and the help bar at the bottom. Everything goes to the host's
// drawRect and drawText in screen fractions, at most 4,000 calls a frame: a big selection shows
// its nearest items' boxes in full and the rest as marks, and a box reads only its entity's
// position and rotation from the game. A draw that would reach into the menu's panel or the entry
// box, as the menu drew them this frame, is left out: what the player reads or types stays clear.
// Each frame it reads the pick, placement, document, camera, menu, input and settings as they
// are; only a selection far past what the budget shows keeps, for a few frames, which of its
// items it draws.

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
// Forgets the big selection's last choice.
void resetOverlay();

// Projects the world point `point` through the camera the screen shows: the fly camera's pose
// and the fov setting in fly camera mode, else the game's rendered camera. False when the point
// is less than 0.1 m in front of the camera; a point beside or above the view still projects,
// to coordinates outside 0 to 1.
bool worldToScreen(Vec4 point, ScreenPoint& out);

// Dots 2 px square from `from` to `to`, one about every 3 px: at least 3, at most 91. Dots off
// the screen are left out.
void drawDottedLine(ScreenPoint from, ScreenPoint to, std::uint32_t colour);

}  // namespace qor
