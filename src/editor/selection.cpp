/*
 * Turns clicks, keys, pad buttons and the wheel into changes of the selected map items, writing
 * each new place or angle to the item and, where its entity exists, to the game. The input
 * handlers work out an amount for the frame, call recordMove while the items still hold their old
 * values, and only then move or turn them. A drag runs across frames: a click arms it, dragUpdate
 * starts it once the button has been held long enough, and later frames place the whole group
 * relative to its first item. Ending the drag restores the collision that starting it took away,
 * so paths that stop dragging go through endDrag.
 */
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
#include "editor/undo.h"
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
constexpr float wheelDefaultStep = 5;
constexpr float wheelShiftFactor = 3;
constexpr float wheelSpeedFactor = 1.25f;
constexpr float slowestCamera = 0.1f;
constexpr float fastestCamera = 10;
constexpr double mouseDragDelay = 0.2;
constexpr double padDragDelay = 0.25;
constexpr double glideSeconds = 0.35;
// In metres: a smaller change counts as standing still and records no move.
constexpr float stillDistance = 0.001f;
// Below this slope the view is nearly level, and dividing by it would send the meeting point off
// towards infinity.
constexpr float levelRay = 1e-4f;
constexpr float farthestDragPlane = 300;
constexpr float groundProbeHeight = 2;
constexpr float adoptedHideRadius = 0.3f;

bool exists(EntityHandle entity) { return !entity.isZero() && natives::entityExists(entity); }

// The selected items in the map, in selection order, those still waiting for their entity
// included (it is made where they are by then). Filled into a buffer that keeps its room, so a
// burst of moves allocates nothing after its first frame; valid until the next call, which finds
// the same items while the selection stays as it is.
const std::vector<MapItem*>& selectedItems() {
  std::vector<MapItem*>& found = state.selectedBuffer;
  found.clear();
  for (std::uint32_t id : mapDocument().selection) {
    // An id without an item is skipped, so this list can be shorter than the selection and its
    // indices need not match.
    if (MapItem* item = findItem(id)) found.push_back(item);
  }
  return found;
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

bool selectedEntity(EntityHandle entity) {
  // Items still waiting for their entity hold a zero handle, so a zero argument would otherwise
  // match one of them.
  if (entity.isZero()) return false;
  for (const MapItem* item : selectedItems()) {
    if (item->entity == entity) return true;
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

void dragSelection(double now, MapItem& primary) {
  Vec4 target;
  if (!dragPoint(primary, target)) return;
  // Taken at the first frame that has a target, so that the target plus the whole offset is where
  // the item already stands.
  if (!state.dragOffsetTaken) {
    state.dragOffset = Vec4{primary.position.x - target.x, primary.position.y - target.y,
                            primary.position.z - target.z, 0};
    state.dragOffsetTaken = true;
  }
  // The share of the offset still kept: 0.07 seconds into the drag it is 0.8, so an item that
  // began 1 m off the target is held 0.8 m from it.
  float keep = dragGlide(now - state.dragStartTime);
  float grid = currentGridStep();
  // The grid applies after the glide, so the item moves from line to line in x and y while z
  // changes smoothly.
  Vec4 next{snapTo(target.x + keep * state.dragOffset.x, grid),
            snapTo(target.y + keep * state.dragOffset.y, grid),
            target.z + keep * state.dragOffset.z, 0};
  const Vec4& at = primary.position;
  // Must come before recordMove, so that holding the button without moving records nothing.
  if (std::hypot(next.x - at.x, next.y - at.y, next.z - at.z) < stillDistance) return;
  recordMove(now);
  const std::vector<std::uint32_t>& selection = mapDocument().selection;
  // Offsets are matched to ids by index. Places are computed from the offsets taken at the start,
  // not by adding up each frame's change, so the group keeps its shape and rounding doesn't build
  // up.
  for (std::size_t i = 0; i < selection.size() && i < state.memberOffsets.size(); ++i) {
    MapItem* item = findItem(selection[i]);
    if (!item) continue;
    const Vec4& offset = state.memberOffsets[i];
    item->position = Vec4{next.x + offset.x, next.y + offset.y, next.z + offset.z, 0};
    if (exists(item->entity)) natives::setEntityPosition(item->entity, item->position);
  }
}

void startDrag(double now, const MapItem& primary) {
  state.dragStartTime = now;
  state.dragging = true;
  state.dragOffsetTaken = false;
  state.memberOffsets.clear();
  for (std::uint32_t id : mapDocument().selection) {
    const MapItem* item = findItem(id);
    if (!item) {
      // A missing item still takes a slot, which keeps the later offsets in line with their ids.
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

void moveSelectionBy(Vec4 delta) {
  for (MapItem* item : selectedItems()) {
    Vec4& p = item->position;
    p = Vec4{p.x + delta.x, p.y + delta.y, p.z + delta.z, p.w + delta.w};
    if (exists(item->entity)) natives::setEntityPosition(item->entity, p);
  }
}

void rotateSelectionBy(float pitch, float roll, float yaw) {
  const std::vector<MapItem*>& items = selectedItems();
  // Summed in double, because float sums of large map coordinates would lose the small differences
  // that the turn depends on.
  double cx = 0, cy = 0;
  for (const MapItem* item : items) {
    cx += item->position.x;
    cy += item->position.y;
  }
  if (!items.empty()) {
    cx /= static_cast<double>(items.size());
    cy /= static_cast<double>(items.size());
  }
  bool aboutCentroid = mapDocument().selection.size() > 1 && yaw != 0;
  double c = std::cos(static_cast<double>(yaw * degreeFactor));
  double s = std::sin(static_cast<double>(yaw * degreeFactor));
  for (MapItem* item : items) {
    Vec4& p = item->position;
    if (aboutCentroid) {
      double dx = p.x - cx, dy = p.y - cy;
      // With items at x 0 and x 2, both at y 0, the centroid is (1, 0); a yaw of 90 sends them to
      // (1, -1) and (1, 1). Each item also turns by the same yaw below, so the group turns like
      // one rigid body.
      p.x = static_cast<float>(cx + dx * c - dy * s);
      p.y = static_cast<float>(cy + dx * s + dy * c);
    }
    Vec4& r = item->rotation;
    r.x = wrapDegrees(r.x + pitch);
    r.y = wrapDegrees(r.y + roll);
    r.z = wrapDegrees(r.z + yaw);
    if (exists(item->entity)) {
      natives::setEntityPosition(item->entity, p);
      setEntityRotation(item->entity, r.x, r.y, r.z);
    }
  }
}

void snapToGround(double now) {
  // Recorded ahead of the loop, while the items still have their old heights and tilts.
  recordMove(now);
  for (MapItem* item : selectedItems()) {
    if (!exists(item->entity)) continue;
    Vec4 probe = item->position;
    // Probing from above the origin lets an item that has sunk a little still find the ground over
    // it.
    probe.z += groundProbeHeight;
    float ground = 0;
    // Without a usable height the item is left entirely alone, tilt included.
    if (!natives::groundHeight(probe, &ground) || !std::isfinite(ground)) continue;
    Vec4 low, high;
    float bottom = modelBounds(item->key, low, high) ? low.z : 0;
    // The item is levelled because the box's lowest z holds only for an untilted model. With
    // ground at 30 and a lowest z of -0.4, the origin goes to 30.4.
    item->rotation.x = 0;
    item->rotation.y = 0;
    item->position.z = ground - bottom;
    applyItem(*item);
  }
  closeMoveStep();  // each G press is a step of its own
}

// The ids come by value, so a caller can hand over the selection itself even though removing items
// may change it. All copies and hides are made in the first loop, while the items can still be
// found; removal waits for the second.
void deleteItems(std::vector<std::uint32_t> ids) {
  UndoStep step{UndoKind::deleted, {}};
  for (std::uint32_t id : ids) {
    const MapItem* item = findItem(id);
    if (!item) continue;
    MapItem copy = *item;
    // The undo copy names no entity, so bringing the item back doesn't lean on the handle of the
    // one being deleted.
    copy.entity = EntityHandle{};
    step.items.push_back(copy);
    if (item->adopted && item->kind == ItemKind::prop) {
      // Deleting the adopted entity alone would let the game put its own copy back there.
      HiddenObject hide{item->model, item->key, item->homePosition, adoptedHideRadius};
      natives::hideWorldModel(hide.position, hide.radius, hide.key);
      addHiddenObject(hide);
    }
  }
  for (std::uint32_t id : ids) removeItem(id);
  if (!step.items.empty()) pushUndo(std::move(step));
}

void duplicateInPlace() {
  UndoStep step{UndoKind::added, {}};
  std::vector<std::uint32_t> copies;
  std::vector<MapItem> copiesMade;
  for (const MapItem* item : selectedItems()) {
    copiesMade.push_back(editorCopyOf(*item));
  }
  // Added only now: adding to the map moves the items the selection's pointers point at.
  for (const MapItem& copy : copiesMade) {
    queueCopy(copy);
    step.items.push_back(copy);
    copies.push_back(copy.id);
  }
  // With nothing to copy, the selection and the undo history stay untouched.
  if (copies.empty()) return;
  pushUndo(std::move(step));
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
      recordMove(now);
      // Turns forward and right into map axes by the camera's yaw; up needs no turning. At yaw 90,
      // forward 1 becomes (-1, 0) and right 1 becomes (0, 1).
      moveSelectionBy(Vec4{-s * forward + c * right, s * right + c * forward, up, 0});
    }
    if (yaw != 0) {
      recordMove(now);
      rotateSelectionBy(0, 0, yaw);
    }
    return;
  }
  float pitch = keyPair(keyI, keyK, angle, turnSpeed, dt);
  float roll = keyPair(keyL, keyJ, angle, turnSpeed, dt);
  float extraYaw = keyPair(keyO, keyU, angle, turnSpeed, dt);
  // The two yaw pairs are summed, so X and U pressed together cancel out and record nothing, while
  // X and O turn twice as far.
  if (pitch == 0 && roll == 0 && extraYaw + yaw == 0) return;
  recordMove(now);
  rotateSelectionBy(pitch, roll, extraYaw + yaw);
}

void padManipulate(double now, float dt, bool menuShown) {
  if (mapDocument().selection.empty()) return;
  float grid = currentGridStep();
  float angle = currentAngleStep();
  if (!padHeld(padRightStick)) {
    float yaw = padPair(padLeftShoulder, padRightShoulder, angle, turnSpeed, dt);
    if (yaw != 0) {
      recordMove(now);
      rotateSelectionBy(0, 0, yaw);
    }
  }
  if (menuShown) return;  // the d-pad works the menu then
  // Speeds up held movement only: with a grid or angle step set, padPair returns the step and
  // ignores the speed.
  float fast = padFast() ? padFastFactor : 1;
  if (state.rotateMode) {
    float pitch = padPair(padUp, padDown, angle, turnSpeed * fast, dt);
    float roll = padPair(padRight, padLeft, angle, turnSpeed * fast, dt);
    if (pitch != 0 || roll != 0) {
      recordMove(now);
      rotateSelectionBy(pitch, roll, 0);
    }
    return;
  }
  float up = padPair(padUp, padDown, grid, padMoveSpeed * fast, dt);
  float slide = padPair(padRight, padLeft, grid, padMoveSpeed * fast, dt);
  if (up == 0 && slide == 0) return;
  double heading = static_cast<double>(cameraYaw() * degreeFactor);
  float s = static_cast<float>(std::sin(heading)), c = static_cast<float>(std::cos(heading));
  recordMove(now);
  // The d-pad has no forward direction: left and right slide along the camera's right, up and down
  // change the height.
  moveSelectionBy(Vec4{c * slide, s * slide, up, 0});
}

bool wheelTurnSelection(double now) {
  int steps = wheelSteps();
  // The result tells the caller whether the notches were used here.
  if (steps == 0 || mapDocument().selection.empty()) return false;
  recordMove(now);
  rotateSelectionBy(0, 0, wheelDegrees(steps, currentAngleStep(), keyHeld(keyShift)));
  return true;
}

void dragUpdate(double now, bool placing) {
  if (mapDocument().selection.empty() || placing) {
    endDrag();
    state.dragArmed = false;
    return;
  }
  bool holding = false;
  if (state.dragArmed) {
    holding = state.dragByPad ? padHeld(padA) : mouseHeld(mouseLeft);
    // Releasing the button disarms, so pressing it again needs a fresh click on a selected item
    // before it can drag.
    if (!holding) state.dragArmed = false;
  }
  double delay = state.dragByPad ? padDragDelay : mouseDragDelay;
  // The right button drags at once, with no arming. A left click at 10.0 seconds starts dragging
  // only after 10.2, so a short click merely selects.
  if (!mouseHeld(mouseRight) && !(holding && now - state.clickTime > delay)) {
    endDrag();
    return;
  }
  const std::vector<MapItem*>& items = selectedItems();
  if (items.empty()) {
    endDrag();
    return;
  }
  MapItem& primary = *items.front();
  if (!state.dragging) {
    // This frame's pick was made while the items could still stop the ray, so movement waits for a
    // pick made with their collision off.
    startDrag(now, primary);  // nothing moves on the first frame
    return;
  }
  dragSelection(now, primary);
}

void endDrag() {
  if (!state.dragging) return;
  state.dragging = false;
  for (const MapItem* item : selectedItems()) {
    // Goes back to the item's own collision setting, so one that was set to have none doesn't gain
    // it by being dragged.
    if (exists(item->entity)) natives::setEntityCollision(item->entity, item->collision != 0, true);
  }
}

EntityHandle dragPickIgnore() {
  if (!state.dragging) return EntityHandle{};
  const std::vector<MapItem*>& items = selectedItems();
  // An item still waiting for its entity gives zero here, which the pick takes to mean the
  // player's ped.
  return items.empty() ? EntityHandle{} : items.front()->entity;
}

float wheelDegrees(int steps, float angleStep, bool shift) {
  float step = angleStep > 0 ? angleStep : wheelDefaultStep;
  return static_cast<float>(steps) * step * (shift ? wheelShiftFactor : 1);
}

float wheelCameraSpeed(float speed, int steps) {
  // Notches multiply, so the change feels even at any speed: from 1, two notches up give 1.5625
  // and one down gives 0.8.
  float changed = speed * std::pow(wheelSpeedFactor, static_cast<float>(steps));
  return std::max(std::min(changed, fastestCamera), slowestCamera);
}

float dragGlide(double elapsed) {
  // Without the floor at 0, the share would turn negative after 0.35 seconds and push the item
  // past the target.
  return static_cast<float>(std::max(0.0, 1 - elapsed / glideSeconds));
}

}  // namespace qor
