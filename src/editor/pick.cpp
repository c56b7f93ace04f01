#include "editor/pick.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "bridge/entity.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "platform/natives.h"

namespace qor {

namespace {

constexpr float rayLength = 400;
constexpr float fallbackDistance = 15;
constexpr double searchRadius = 400;
constexpr double widen = 0.05;
constexpr double defaultHalfSize = 0.5;
constexpr double slackBehindHit = 0.35;
constexpr double parallel = 1e-6;
constexpr double noItemYet = 1e9;
constexpr int everything = -1;

// This frame's result, from load to unload; the rest of the editor reads it until the next pick.
struct PickState {
  PickResult result;
};
PickState state;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

Vec3 v3(Vec4 v) { return Vec3{v.x, v.y, v.z}; }
Vec3 sub(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec3 v) { return std::sqrt(dot(v, v)); }

// The distance along the ray at which it enters the item's box, widened so that thin props can be
// hit; false when it misses the box before `limit`.
bool entersItemBox(const MapItem& item, Vec3 from, Vec3 direction, double limit, double& entry) {
  Vec3 position = v3(natives::entityPosition(item.entity));
  if (length(sub(position, from)) > searchRadius) return false;

  Vec4 boxMin, boxMax;
  double low[3] = {-defaultHalfSize, -defaultHalfSize, -defaultHalfSize};
  double high[3] = {defaultHalfSize, defaultHalfSize, defaultHalfSize};
  if (modelBounds(item.key, boxMin, boxMax)) {
    low[0] = boxMin.x, low[1] = boxMin.y, low[2] = boxMin.z;
    high[0] = boxMax.x, high[1] = boxMax.y, high[2] = boxMax.z;
  }

  // The game turns the entity; its own offsets give the box's axes in the world.
  const Vec4 units[3] = {Vec4{1, 0, 0, 0}, Vec4{0, 1, 0, 0}, Vec4{0, 0, 1, 0}};
  double tNear = 0;
  double tFar = limit;
  for (int i = 0; i < 3; ++i) {
    Vec3 axis = sub(v3(natives::offsetToWorld(item.entity, units[i])), position);
    double lo = low[i] - widen;
    double hi = high[i] + widen;
    double o = dot(sub(from, position), axis);
    double d = dot(axis, direction);
    if (std::fabs(d) < parallel) {
      if (o < lo || o > hi) return false;
      continue;
    }
    double t1 = (lo - o) / d;
    double t2 = (hi - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tNear = std::max(tNear, t1);
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  entry = tNear;
  return true;
}

bool isItemEntity(EntityHandle entity) {
  for (const MapItem& item : mapDocument().items) {
    if (item.entity == entity) return true;
  }
  return false;
}

}  // namespace

const PickResult& pick() { return state.result; }

void resetPick() { state = PickState{}; }

void pickAlongRay(Vec4 from, Vec4 direction, EntityHandle ignore, bool dragging) {
  EntityHandle player;
  bool playerKnown = false;
  auto playerPed = [&] {
    if (!playerKnown) player = natives::playerPed();
    playerKnown = true;
    return player;
  };

  // Step 1: the game's ray, for the surface under the crosshair.
  const Vec4 end{from.x + rayLength * direction.x, from.y + rayLength * direction.y,
                 from.z + rayLength * direction.z, 0};
  int test = natives::startRayTest(from, end, everything, ignore.isZero() ? playerPed() : ignore);
  int hit = 0;
  Vec4 point, normal;
  EntityHandle entity;
  int status = natives::rayTestResult(test, &hit, &point, &normal, &entity);

  PickResult& result = state.result;
  result = PickResult{};
  const Vec3 c = v3(from);
  const Vec3 d = v3(direction);
  double limit = rayLength;
  if (status == 2 && hit != 0 && std::isfinite(point.x)) {
    result.rayHit = true;
    result.hitPosition = point;
    result.hitNormal = normal;
    result.hitEntity = entity;
    limit = length(sub(v3(point), c)) + slackBehindHit;
  } else {
    result.hitPosition = Vec4{from.x + fallbackDistance * direction.x,
                              from.y + fallbackDistance * direction.y,
                              from.z + fallbackDistance * direction.z, 0};
  }

  // Step 2: the placed items, by the editor's own box test, nearest entry first.
  double best = noItemYet;
  for (const MapItem& item : mapDocument().items) {
    if (item.entity.isZero() || (!ignore.isZero() && item.entity == ignore)) continue;
    if (dragging && isSelected(item.id)) continue;
    if (!natives::entityExists(item.entity)) continue;
    double entry = 0;
    if (!entersItemBox(item, c, d, std::min(best, limit), entry)) continue;
    if (best > entry) {
      result.hoverItemId = item.id;
      best = entry;
    }
  }

  // Step 3: the game's own entity, when no placed item is under the crosshair.
  if (result.hoverItemId == 0 && result.rayHit && !result.hitEntity.isZero() &&
      natives::entityExists(result.hitEntity) && !(result.hitEntity == playerPed()) &&
      !isItemEntity(result.hitEntity)) {
    result.hoverWorldEntity = result.hitEntity;
  }
}

void pickAtCrosshair(EntityHandle ignore, bool dragging) {
  pickAlongRay(viewPosition(), viewDirection(), ignore, dragging);
}

}  // namespace qor
