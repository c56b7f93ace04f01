#include "editor/selection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/angle.h"
#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/map_edits.h"
#include "editor/pick.h"
#include "editor/snap.h"
#include "editor/edits.h"
#include "input/bindings.h"
#include "input/input.h"
#include "platform/natives.h"
#include "storage/settings.h"

namespace qor {
namespace {

// From load to unload; survives leaving and re-entering the editor, as the selection does.
SelectionState state;

constexpr float turnSpeed = 60;    // degrees a second while a key or button is held
constexpr float keyMoveSpeed = 2;  // metres a second
constexpr float padMoveSpeed = 1.5f;
constexpr float padFastFactor = 4;
constexpr float wheelShiftFactor = 3;
constexpr float wheelSpeedFactor = 1.25f;
constexpr double mouseDragDelay = 0.2;
constexpr double padDragDelay = 0.25;
constexpr double glideSeconds = 0.35;
constexpr float stillDistance = 0.001f;
constexpr float levelRay = 1e-4f;
constexpr float farthestDragPlane = 300;

bool exists(EntityHandle entity) { return !entity.isZero() && natives::entityExists(entity); }

// The first selected item in the map (the primary one, unless its id has left the map), or
// null; one still waiting for its entity counts (it is made where it is by then).
const MapItem* primaryItem() {
  for (std::uint32_t id : mapDocument().selection) {
    if (const MapItem* item = findItem(id)) return item;
  }
  return nullptr;
}

// A key pair's amount this frame: a step a press (auto-repeats count), or a steady rate while held.
float keyPair(int plus, int minus, float step, float speed, float dt) {
  // With a step, a press gives exactly that step, whatever the frame time and whether Shift or Alt
  // is held.
  if (step > 0) return (keyPressed(plus) ? step : 0) - (keyPressed(minus) ? step : 0);
  float shift = keyHeld(keyShift) ? 5.0f : 1.0f;
  float alt = keyHeld(keyAlt) ? 0.2f : 1.0f;
  // The difference of the two held states is -1, 0 or 1, so holding both keys gives no movement.
  return static_cast<float>(keyHeld(plus) - keyHeld(minus)) * speed * shift * alt * dt;
}

float padPair(int plus, int minus, float step, float speed, float dt) {
  if (step > 0) return (padRepeat(plus) ? step : 0) - (padRepeat(minus) ? step : 0);
  return static_cast<float>(padHeld(plus) - padHeld(minus)) * speed * dt;
}

// A move of the selection by `delta` on the ground; with a grid step, along the ground's axis the
// camera-turned move mostly points along, by whole steps (at least one), the primary item landing
// on the grid in x and y: a press always moves it, always onto the grid, and a row of presses
// keeps to one line of the grid.
Vec4 groundMove(Vec4 delta, float grid) {
  if (!(grid > 0) || (delta.x == 0 && delta.y == 0)) return delta;
  const MapItem* primary = primaryItem();
  if (!primary) return delta;
  const Vec4 at = primary->position;
  Vec4 to{snapTo(at.x, grid), snapTo(at.y, grid), at.z, 0};
  const bool alongX = std::fabs(delta.x) >= std::fabs(delta.y);
  const float along = alongX ? delta.x : delta.y;
  const double steps = std::max(1.0, std::round(static_cast<double>(std::fabs(along) / grid)));
  // The first line of the grid at least that many steps away that way, from on a line or off.
  const double lines = static_cast<double>(alongX ? at.x : at.y) / grid;
  constexpr double onALine = 1e-4;
  const double next = along > 0 ? std::ceil(lines + steps - onALine)
                                : std::floor(lines - steps + onALine);
  (alongX ? to.x : to.y) = static_cast<float>(next * grid);
  return Vec4{to.x - at.x, to.y - at.y, delta.z, 0};
}

bool selectedEntity(EntityHandle entity) {
  if (entity.isZero()) return false;
  for (std::uint32_t id : mapDocument().selection) {
    const MapItem* item = findItem(id);
    if (item && item->entity == entity) return true;
  }
  return false;
}

// Where the primary item would go this frame: on the surface under the crosshair, or where the
// view meets the level of the item; false when the view never meets it.
bool dragPoint(const MapItem& primary, Vec4& target) {
  const PickResult& hit = pick();
  // A hit on a selected item is refused, or the group would climb onto itself; the level plane
  // below is used instead.
  if (settings().surface_snap && hit.rayHit && !selectedEntity(hit.hitEntity)) {
    target = hit.hitPosition;
    Vec4 low, high;
    if (modelBounds(primary.key, low, high)) target.z -= low.z;
    return true;
  }
  Vec4 from = viewPosition();
  Vec4 direction = viewDirection();
  if (std::fabs(direction.z) < levelRay) return false;
  // Distance along the view to the item's height: from z 12 down to z 2 with a direction z of -0.5
  // it is 20. A negative result lies behind the camera.
  float along = (primary.position.z - from.z) / direction.z;
  if (along < 0 || along > farthestDragPlane) return false;
  target = Vec4{from.x + along * direction.x, from.y + along * direction.y, primary.position.z, 0};
  return true;
}

void dragSelection(double now, const MapItem& primary) {
  Vec4 target;
  if (!dragPoint(primary, target)) return;
  if (!state.dragOffsetTaken) {
    state.dragOffset = Vec4{primary.position.x - target.x, primary.position.y - target.y,
                            primary.position.z - target.z, 0};
    state.dragOffsetTaken = true;
  }
  float keep = dragGlide(now - state.dragStartTime);
  float grid = currentGridStep();
  Vec4 next{snapTo(target.x + keep * state.dragOffset.x, grid),
            snapTo(target.y + keep * state.dragOffset.y, grid),
            target.z + keep * state.dragOffset.z, 0};
  const Vec4& at = primary.position;
  if (std::hypot(next.x - at.x, next.y - at.y, next.z - at.z) < stillDistance) return;
  std::vector<Vec4>& positions = state.dragPositions;
  positions.clear();
  for (const Vec4& offset : state.memberOffsets) {
    positions.push_back(Vec4{next.x + offset.x, next.y + offset.y, next.z + offset.z, 0});
  }
  moveItemsTo(now, state.draggedIds, positions);
}

void startDrag(double now, const MapItem& primary) {
  state.dragStartTime = now;
  state.dragging = true;
  state.dragOffsetTaken = false;
  state.memberOffsets.clear();
  state.draggedIds = mapDocument().selection;
  for (std::uint32_t id : state.draggedIds) {
    const MapItem* item = findItem(id);
    if (!item) {
      state.memberOffsets.push_back(Vec4{});
      continue;
    }
    state.memberOffsets.push_back(Vec4{item->position.x - primary.position.x,
                                       item->position.y - primary.position.y,
                                       item->position.z - primary.position.z, 0});
    // The dragged items must not stop the crosshair's ray nor push what they pass.
    if (exists(item->entity)) natives::setEntityCollision(item->entity, false, false);
  }
}

}  // namespace

const SelectionState& selectionState() { return state; }
bool rotateMode() { return state.rotateMode; }
void setRotateMode(bool on) { state.rotateMode = on; }
bool dragging() { return state.dragging; }
void resetSelection() { state = SelectionState{}; }

void clickSelect(ClickSource source, double now, const TakeOver& takeOver) {
  const PickResult& hit = pick();
  std::uint32_t hovered = hit.hoverItemId;
  EntityHandle world = hit.hoverWorldEntity;
  bool shift = keyHeld(keyShift);
  std::uint32_t made = 0;
  if (hovered != 0) {
    if (shift) {
      toggleSelected(hovered);
    } else {
      selectOnly(hovered);
    }
  } else if (!world.isZero()) {
    // A missing callback counts as a refusal. On 0 the present selection stays as it was.
    made = takeOver ? takeOver(world) : 0;
    if (made != 0) {
      if (shift) {
        addSelected(made);
      } else {
        selectOnly(made);
      }
    }
  } else {
    if (hit.rayHit) {
      notify(
          "that's part of the map itself (buildings, roads, ground): only props, vehicles and "
          "peds can be selected");
    }
    if (!shift) clearSelection();
  }
  noteClick(source, now, made);
}

void noteClick(ClickSource source, double now, std::uint32_t madeId) {
  const PickResult& hit = pick();
  const MapDocument& document = mapDocument();
  log("click: item %u, world %s, %zu items, %zu selected", hit.hoverItemId,
      hit.hoverWorldEntity.isZero() ? "no" : "yes", document.items.size(),
      document.selection.size());
  // The pick was made before the click, so it can't name an item that the click itself created;
  // madeId stands in for it.
  std::uint32_t on = hit.hoverItemId != 0 ? hit.hoverItemId : madeId;
  // Asked after the selection has changed: a Shift click that takes the hovered item out of the
  // selection arms nothing.
  state.dragArmed = source != ClickSource::key && on != 0 && isSelected(on);
  state.dragByPad = source == ClickSource::pad;
  state.clickTime = now;
}

void duplicateInPlace() {
  std::vector<MapItem> copiesMade;
  for (std::uint32_t id : mapDocument().selection) {
    if (const MapItem* item = findItem(id)) copiesMade.push_back(editorCopyOf(*item));
  }
  std::vector<std::uint32_t> copies = addCopies(copiesMade);
  if (copies.empty()) return;
  setSelection(copies);
  notify("duplicated %zu (move them with RMB or IJKL)", copies.size());
}

void keyboardManipulate(double now, float dt) {
  if (mapDocument().selection.empty()) return;
  float grid = currentGridStep();
  float angle = currentAngleStep();
  float yaw = keyPair(keyX, keyZ, angle, turnSpeed, dt);
  if (!state.rotateMode) {
    float forward = keyPair(keyI, keyK, grid, keyMoveSpeed, dt);
    float right = keyPair(keyL, keyJ, grid, keyMoveSpeed, dt);
    float up = keyPair(keyO, keyU, grid, keyMoveSpeed, dt);
    if (forward != 0 || right != 0 || up != 0) {
      double heading = static_cast<double>(cameraYaw() * degreeFactor);
      float s = static_cast<float>(std::sin(heading)), c = static_cast<float>(std::cos(heading));
      Vec4 delta{-s * forward + c * right, s * right + c * forward, up, 0};
      moveSelectionBy(now, groundMove(delta, grid));
    }
    if (yaw != 0) turnSelectionBy(now, 0, 0, yaw);
    return;
  }
  float pitch = keyPair(keyI, keyK, angle, turnSpeed, dt);
  float roll = keyPair(keyL, keyJ, angle, turnSpeed, dt);
  float extraYaw = keyPair(keyO, keyU, angle, turnSpeed, dt);
  if (pitch == 0 && roll == 0 && extraYaw + yaw == 0) return;
  turnSelectionBy(now, pitch, roll, extraYaw + yaw);
}

void padManipulate(double now, float dt, bool menuShown) {
  if (mapDocument().selection.empty()) return;
  float grid = currentGridStep();
  float angle = currentAngleStep();
  if (!padHeld(padRightStick)) {
    float yaw = padPair(padLeftShoulder, padRightShoulder, angle, turnSpeed, dt);
    if (yaw != 0) turnSelectionBy(now, 0, 0, yaw);
  }
  if (menuShown) return;  // the d-pad works the menu then
  float fast = padFast() ? padFastFactor : 1;
  if (state.rotateMode) {
    float pitch = padPair(padUp, padDown, angle, turnSpeed * fast, dt);
    float roll = padPair(padRight, padLeft, angle, turnSpeed * fast, dt);
    if (pitch != 0 || roll != 0) turnSelectionBy(now, pitch, roll, 0);
    return;
  }
  float up = padPair(padUp, padDown, grid, padMoveSpeed * fast, dt);
  float slide = padPair(padRight, padLeft, grid, padMoveSpeed * fast, dt);
  if (up == 0 && slide == 0) return;
  double heading = static_cast<double>(cameraYaw() * degreeFactor);
  float s = static_cast<float>(std::sin(heading)), c = static_cast<float>(std::cos(heading));
  moveSelectionBy(now, groundMove(Vec4{c * slide, s * slide, up, 0}, grid));
}

bool wheelTurnSelection(double now) {
  int steps = wheelSteps();
  if (steps == 0 || mapDocument().selection.empty()) return false;
  turnSelectionBy(now, 0, 0, wheelDegrees(steps, currentAngleStep(), keyHeld(keyShift)));
  return true;
}

void dragUpdate(double now, bool placing) {
  // A selection changed under the drag ends it: the drag carries the items it started with.
  if (mapDocument().selection.empty() || placing ||
      (state.dragging && mapDocument().selection != state.draggedIds)) {
    endDrag();
    state.dragArmed = false;
    return;
  }
  bool holding = false;
  if (state.dragArmed) {
    holding = state.dragByPad ? padHeld(padA) : mouseHeld(mouseLeft);
    if (!holding) state.dragArmed = false;
  }
  double delay = state.dragByPad ? padDragDelay : mouseDragDelay;
  if (!mouseHeld(mouseRight) && !(holding && now - state.clickTime > delay)) {
    endDrag();
    return;
  }
  const MapItem* found = primaryItem();
  if (!found) {
    endDrag();
    return;
  }
  const MapItem& primary = *found;
  if (!state.dragging) {
    startDrag(now, primary);  // nothing moves on the first frame
    return;
  }
  dragSelection(now, primary);
}

void endDrag() {
  if (!state.dragging) return;
  state.dragging = false;
  // Every item the drag carried gets its collision back, whatever the selection is by now.
  for (std::uint32_t id : state.draggedIds) {
    const MapItem* item = findItem(id);
    if (item && exists(item->entity)) {
      natives::setEntityCollision(item->entity, item->collision != 0, true);
    }
  }
  state.draggedIds.clear();
}

EntityHandle dragPickIgnore() {
  if (!state.dragging) return EntityHandle{};
  const MapItem* primary = primaryItem();
  return primary ? primary->entity : EntityHandle{};
}

float wheelDegrees(int steps, float angleStep, bool shift) {
  float step = angleStep > 0 ? angleStep : angleStepWhenOff;
  return static_cast<float>(steps) * step * (shift ? wheelShiftFactor : 1);
}

float wheelCameraSpeed(float speed, int steps) {
  float changed = speed * std::pow(wheelSpeedFactor, static_cast<float>(steps));
  return std::max(std::min(changed, cameraSpeedRange.high), cameraSpeedRange.low);
}

float dragGlide(double elapsed) {
  // Without the floor at 0, the share would turn negative after 0.35 seconds and push the item
  // past the target.
  return static_cast<float>(std::max(0.0, 1 - elapsed / glideSeconds));
}

}  // namespace qor
