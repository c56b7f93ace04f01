#pragma once
// Selecting placed items by clicking them, and moving, turning, tilting, dragging and duplicating
// the selection with the mouse, the keyboard or a controller. The changes themselves go through
// the editing interface (editor/edits.h).

#include <cstdint>
#include <functional>
#include <vector>

#include "document/map_document.h"
#include "platform/game_types.h"

namespace qor {

struct SelectionState {
  // Keys and pad turn and tilt instead of moving; while placing, the preview's tilt mode.
  bool rotateMode = false;
  bool dragging = false;
  // The last click landed on an already selected item: holding the button on may start a drag.
  bool dragArmed = false;
  bool dragByPad = false;  // that click came from pad A
  double clickTime = 0;
  double dragStartTime = 0;
  bool dragOffsetTaken = false;
  Vec4 dragOffset;  // primary item position minus the first drag target
  // The ids the drag carries (the selection when it started) and, for each, its position minus
  // the primary item's at drag start.
  std::vector<std::uint32_t> draggedIds;
  std::vector<Vec4> memberOffsets;
  // Room kept from frame to frame so that a drag allocates nothing once it has started; no rule
  // reads it.
  std::vector<Vec4> dragPositions;
};

const SelectionState& selectionState();
bool rotateMode();
void setRotateMode(bool on);
bool dragging();
// As at load: move mode, no drag.
void resetSelection();

// Where a click came from: the drag arms on a mouse or pad A click, never on the F key.
enum class ClickSource { mouse, key, pad };

// Takes the hovered world object over into the map; the new item's id, or 0.
using TakeOver = std::function<std::uint32_t(EntityHandle)>;

// A click while selecting: the hovered item is selected (Shift toggles), else the hovered world
// object is taken over and selected (Shift adds), else the selection is cleared (not with Shift),
// with a word when the click hit the map itself. Then noteClick.
void clickSelect(ClickSource source, double now, const TakeOver& takeOver);
// Logs the click and arms the drag when it landed on a selected item; `madeId` is an item the
// click just made, 0 if none. Placing clicks go through this alone, which leaves the drag unarmed.
void noteClick(ClickSource source, double now, std::uint32_t madeId);

// Copies of the selected items on their sources, created by jobs; the copies become the selection.
void duplicateInPlace();

// The per-frame handlers while selecting (the placement turns its preview instead): keys, then
// the controller, then the drag. `menuShown`: the d-pad works the menu then, not the selection.
void keyboardManipulate(double now, float dt);
void padManipulate(double now, float dt, bool menuShown);
// Turns the selection by this frame's wheel notches; false with nothing selected or turned.
bool wheelTurnSelection(double now);
// Starts, carries on or ends the drag; every drag ends while placing.
void dragUpdate(double now, bool placing);
// Ends a drag under way and gives every entity it carried its collision back.
void endDrag();
// The entity the crosshair's ray passes through: the primary item's while dragging, so the drag
// lands on what lies behind it; zero otherwise.
EntityHandle dragPickIgnore();

// The numbers behind the handlers.
// Degrees `steps` wheel notches turn by: the angle step (5 when off) a notch, three with Shift.
float wheelDegrees(int steps, float angleStep, bool shift);
// The camera speed after `steps` notches with nothing placed or selected: 1.25 a notch, kept
// within [0.1, 10].
float wheelCameraSpeed(float speed, int steps);
// How far (0 to 1) of the offset from the target a drag still keeps `elapsed` seconds after it
// began: the item glides onto the crosshair instead of jumping.
float dragGlide(double elapsed);

}  // namespace qor
