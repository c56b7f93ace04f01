/*
 * Runs the placing of one item from a chosen model to an entity in the map. Starting queues a job
 * that makes the ghost; each frame updatePreview then writes the picked point and the stored
 * rotation to it. The turning functions change only that stored rotation, so a turn made while the
 * model loads isn't lost. Committing hands the ghost's entity to a new map item and starts over,
 * while cancelling deletes it. The file's one state object ties these together, and its generation
 * number tells a finished job whether its ghost is still wanted.
 */
#include "editor/placement.h"

#include <cmath>
#include <utility>

#include "base/angle.h"
#include "base/job_queue.h"
#include "base/log.h"
#include "base/world_extent.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "editor/pick.h"
#include "editor/snap.h"
#include "editor/edits.h"
#include "input/bindings.h"
#include "input/input.h"
#include "platform/natives.h"
#include "storage/favourites.h"
#include "storage/settings.h"

namespace qor {
namespace {

// From load to unload. A placing lasts until cancelPlacing (Esc, leaving the editor, clearing the
// map) or a ghost that fails to load.
PlacementState state;

constexpr float turnSpeed = 60;  // degrees per second while a key or button is held
constexpr int ghostAlpha = 170;

void makeGhost(EntityHandle entity) {
  natives::setEntityCollision(entity, false, false);
  natives::freezeEntity(entity, true);
  natives::setEntityAlpha(entity, ghostAlpha);
  natives::setEntityInvincible(entity, true);
}

// A copy of what the job needs, taken at the start, so that later changes to the state can't mix
// into a creation under way.
struct PreviewRequest {
  std::uint32_t generation = 0;
  ItemKind kind = ItemKind::prop;
  ModelKey key = 0;
  Vec4 position;
  Vec4 rotation;
};

void runPreviewJob(const PreviewRequest& request) {
  EntityHandle made;
  // Only the yaw goes in here; pitch and roll reach the ghost with the next updatePreview.
  bool ok = createEntity(request.kind, request.key, request.position, request.rotation.z, made);
  if (state.previewGeneration != request.generation) {
    // Cancelled or restarted while the model loaded: leave no ghost behind.
    if (ok) deleteOrLeaveBehind(made);
    return;
  }
  // Cleared only after the generation check, or a stale job would clear the flag of the newer job.
  state.previewPending = false;
  if (ok) {
    state.previewEntity = made;
    makeGhost(made);
  } else {
    notify("this model didn't load: %s", state.placeModel.c_str());
    state.placing = false;
  }
}

// The change of one angle for a key pair: a step per press with a step, else a turn while held.
float keyTurn(int plus, int minus, float step, float speed, float dt) {
  // With a step, speed and dt play no part, and both keys pressed together cancel out. Without
  // one, 60 degrees a second over 0.02 s gives 1.2 degrees.
  if (step > 0) return (keyPressed(plus) ? step : 0) - (keyPressed(minus) ? step : 0);
  return (static_cast<float>(keyHeld(plus)) - static_cast<float>(keyHeld(minus))) * speed * dt;
}

float padTurn(int plus, int minus, float step, float speed, float dt) {
  if (step > 0) return (padRepeat(plus) ? step : 0) - (padRepeat(minus) ? step : 0);
  return (static_cast<float>(padHeld(plus)) - static_cast<float>(padHeld(minus))) * speed * dt;
}

// Changes the stored angles only. While updatePreview aligns the ghost to a surface it overwrites
// pitch and roll, so then only the yaw lasts.
void turnBy(float pitch, float roll, float yaw) {
  if (pitch == 0 && roll == 0 && yaw == 0) return;
  Vec4& r = state.previewRotation;
  r.x = wrapDegrees(r.x + pitch);
  r.y = wrapDegrees(r.y + roll);
  r.z = wrapDegrees(r.z + yaw);
}

}  // namespace

const PlacementState& placement() { return state; }
bool placing() { return state.placing; }

void resetPlacement() { state = PlacementState{}; }

void startPlacing(ItemKind kind, const std::string& model, ModelKey key, Vec4 rotation) {
  rotation.w = 0;
  // A ghost that has vanished with no job pending fails this test, so choosing its model again
  // makes a new one.
  if (state.placing && state.placeKey == key &&
      (entityAlive(state.previewEntity) || state.previewPending)) {
    state.previewRotation = rotation;
    return;
  }
  // Must come before the fields are set, since it clears placing and previewPending.
  cancelPlacing();
  state.placing = true;
  state.placeKind = kind;
  state.placeModel = model;
  state.placeKey = key;
  state.previewGeneration += 1;
  state.previewRotation = rotation;
  state.previewPending = true;
  Vec4 at = pick().hitPosition;
  at.w = 0;
  PreviewRequest request{state.previewGeneration, kind, key, at, rotation};
  if (!queueJob("preview", [request] { runPreviewJob(request); })) {
    // The queue said so; without a job no ghost ever comes.
    state.previewPending = false;
    state.placing = false;
  }
}

void startPlacingFromCatalogue(const CatalogueEntry& entry) {
  clearSelection();
  // A camera yaw of 30 gives 210, wrapped to -150. Pitch and roll start again at 0, even for the
  // model already being placed.
  float yaw = state.placing ? state.previewRotation.z : wrapDegrees(cameraYaw() + 180);
  float step = currentAngleStep();
  if (step > 0) yaw = wrapDegrees(snapTo(yaw, step));
  startPlacing(entry.kind, entry.model, entry.key, Vec4{0, 0, yaw, 0});
  noteRecent(entry.model);
}

void copyToPlace(const MapItem& item) {
  clearSelection();
  startPlacing(item.kind, item.model, item.key, item.rotation);
}

// Unlike copyToPlace, this leaves the selection alone. On failure a placing under way carries on.
bool copyWorldObject(EntityHandle entity) {
  ModelKey key = entityModel(entity);
  std::int32_t index = findCatalogueIndex(key);
  if (index < 0) {
    notify("this world object's model isn't in the catalogue");
    return false;
  }
  const CatalogueEntry& entry = catalogue()[static_cast<std::size_t>(index)];
  Vec4 r = entityRotationDegrees(entity);
  startPlacing(entry.kind, entry.model, key,
               Vec4{wrapDegrees(r.x), wrapDegrees(r.y), wrapDegrees(r.z), 0});
  return true;
}

void cancelPlacing() {
  if (entityAlive(state.previewEntity)) deleteOrLeaveBehind(state.previewEntity);
  // Makes any job still on its way stale.
  state.previewGeneration += 1;
  state.previewEntity = EntityHandle{};
  state.placing = false;
  state.previewPending = false;
}

void updatePreview() {
  if (!state.placing || !entityAlive(state.previewEntity)) return;
  const PickResult& hit = pick();
  Vec4 target{hit.hitPosition.x, hit.hitPosition.y, hit.hitPosition.z, 0};
  float grid = currentGridStep();
  if (grid > 0) {
    target.x = snapTo(target.x, grid);
    target.y = snapTo(target.y, grid);
  }
  const Settings& s = settings();
  Vec4 boxMin, boxMax;
  if (s.surface_snap && hit.rayHit && modelBounds(state.placeKey, boxMin, boxMax)) {
    // Lifts the origin so that the box's bottom meets the surface: a hit at z 10 with boxMin.z of
    // -0.5 gives 10.5.
    target.z -= boxMin.z;
  }
  Vec4& r = state.previewRotation;
  if (s.align_to_surface && hit.rayHit) {
    // Keeps the yaw and measures the normal along the ghost's forward and right axes. At yaw 0, a
    // normal of (0, -0.5, 0.866), a slope rising towards +y, gives pitch 30 and roll 0. The result
    // is stored, so the committed item keeps the tilt.
    float psi = r.z * degreeFactor;
    Vec4 n = hit.hitNormal;
    float pitch = -std::atan2(-std::sin(psi) * n.x + std::cos(psi) * n.y, n.z);
    float roll = std::atan2(std::cos(psi) * n.x + std::sin(psi) * n.y, n.z);
    r.x = wrapDegrees(pitch / degreeFactor);
    r.y = wrapDegrees(roll / degreeFactor);
  }
  natives::setEntityPosition(state.previewEntity, target);
  setEntityRotation(state.previewEntity, r.x, r.y, r.z);
}

std::uint32_t commitPlacement() {
  if (!entityAlive(state.previewEntity)) return 0;
  const Vec4 at = natives::entityPosition(state.previewEntity);
  // Checked before takeNextId, so a refused place uses up no id.
  if (!insideWorld(at)) {  // the crosshair is past the world's edge: the ghost stays a ghost
    notify("that's outside the world the editor edits: place it nearer");
    return 0;
  }
  MapItem item;
  item.id = takeNextId();
  item.kind = state.placeKind;
  item.model = state.placeModel;
  item.key = state.placeKey;
  item.position = Vec4{at.x, at.y, at.z, 0};
  item.rotation = state.previewRotation;
  item.invincible = state.placeKind == ItemKind::prop ? 0 : 1;
  item.entity = state.previewEntity;
  natives::resetEntityAlpha(item.entity);
  applyItem(item);
  addPlacedItem(item);

  // The entity belongs to the item now. Were the handle kept, the cancelPlacing inside
  // startPlacing would delete it.
  state.previewEntity = EntityHandle{};
  state.previewPending = false;
  state.placing = false;
  // The next ghost of the same model, turned the same way.
  PlacementState was = state;
  startPlacing(was.placeKind, was.placeModel, was.placeKey, was.previewRotation);
  return item.id;
}

void placementWheel(int steps) {
  if (steps == 0) return;
  float step = currentAngleStep();
  if (!(step > 0)) step = angleStepWhenOff;
  float times = keyHeld(keyShift) ? 3.0f : 1.0f;
  // Two notches with a step of 15 and Shift held turn 90 degrees; negative steps turn the other
  // way.
  turnBy(0, 0, static_cast<float>(steps) * step * times);
}

void placementKeys(float dt, bool tiltMode, bool menuVisible) {
  float step = currentAngleStep();
  // Shift and Alt together cancel out (5 * 0.2 = 1). This matters only with the angle step off, as
  // keyTurn otherwise ignores speed.
  float m = (keyHeld(keyShift) ? 5.0f : 1.0f) * (keyHeld(keyAlt) ? 0.2f : 1.0f);
  float keySpeed = turnSpeed * m;

  float yaw = keyTurn(keyX, keyZ, step, keySpeed, dt);
  // The shoulder buttons don't turn the ghost while the right stick is held down.
  if (!padHeld(padRightStick)) {
    yaw += padTurn(padLeftShoulder, padRightShoulder, step, turnSpeed, dt);
  }
  float pitch = 0;
  float roll = 0;
  if (tiltMode) {
    pitch = keyTurn(keyI, keyK, step, keySpeed, dt);
    roll = keyTurn(keyL, keyJ, step, keySpeed, dt);
    if (!menuVisible) {
      float padSpeed = turnSpeed * (padFast() ? 4.0f : 1.0f);
      pitch += padTurn(padUp, padDown, step, padSpeed, dt);
      roll += padTurn(padRight, padLeft, step, padSpeed, dt);
    }
  }
  turnBy(pitch, roll, yaw);
}

}  // namespace qor
