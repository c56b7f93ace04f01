#include "editor/pick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/log.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/pick_index.h"
#include "platform/natives.h"

namespace qor {

namespace {

constexpr float rayLength = 400;
constexpr float fallbackDistance = 15;
constexpr double slackBehindHit = 0.35;
constexpr double parallel = 1e-6;
constexpr double noItemYet = 1e9;
constexpr int everything = -1;

// This frame's result, from load to unload; the rest of the editor reads it until the next pick.
// `boxes` and `dragged` are scratch of one pick: each model's box, so the catalogue is searched
// once per model and frame, not once per item; the dragged ids sorted, so a drag of the whole map
// costs no search of the selection per item.
struct PickState {
  PickResult result;
  std::unordered_map<ModelKey, ItemBox> boxes;
  std::vector<std::uint32_t> dragged;
};
PickState state;

const ItemBox& boxOf(ModelKey key) {
  auto found = state.boxes.find(key);
  if (found == state.boxes.end()) found = state.boxes.emplace(key, measureItemBox(key)).first;
  return found->second;
}

// The distance along the ray at which it enters the item's box, widened so that thin props can be
// hit; false when it misses the box before `limit`.
bool entersItemBox(const MapItem& item, Vec3 position, const ItemBox& box, Vec3 from,
                   Vec3 direction, double limit, double& entry) {
  // The game turns the entity; its own offsets give the box's axes in the world.
  const Vec4 units[3] = {Vec4{1, 0, 0, 0}, Vec4{0, 1, 0, 0}, Vec4{0, 0, 1, 0}};
  double tNear = 0;
  double tFar = limit;
  for (int i = 0; i < 3; ++i) {
    Vec3 axis = sub(v3(natives::offsetToWorld(item.entity, units[i])), position);
    double lo = box.low[i];
    double hi = box.high[i];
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

enum class ItemSearch { nearTheRay, everyItem };

// Whether the game's entity is one of the map's items'. Near the ray, only the items the index
// finds around where the entity stands are looked at: an item's entity stands where the index
// knows the item may be.
bool isItemEntity(EntityHandle entity, ItemSearch search) {
  const std::vector<MapItem>& items = mapDocument().items;
  if (search == ItemSearch::everyItem) {
    for (const MapItem& item : items) {
      if (item.entity == entity) return true;
    }
    return false;
  }
  const Vec3 at = v3(natives::entityPosition(entity));
  for (std::uint32_t i : pickCandidates(at, Vec3{0, 0, 1}, 0, clockSeconds())) {
    if (items[i].entity == entity) return true;
  }
  return false;
}

// The nearest placed item whose box the ray enters before `limit`, or 0. Searching near the ray,
// items are passed over whose box the ray cannot reach by what the index knows of their places,
// before the game is asked anything; the others after their existence and position.
std::uint32_t nearestItem(Vec3 from, Vec3 direction, double limit, EntityHandle ignore,
                          bool dragging, ItemSearch search) {
  std::uint32_t nearest = 0;
  double best = noItemYet;
  const bool nearTheRay = search == ItemSearch::nearTheRay;
  state.boxes.clear();
  state.dragged.clear();
  if (dragging) {
    state.dragged = mapDocument().selection;
    // A select-all is in id order already; sorting it again cost a whole-map drag a pass.
    if (!std::is_sorted(state.dragged.begin(), state.dragged.end())) {
      std::sort(state.dragged.begin(), state.dragged.end());
    }
  }
  const std::vector<MapItem>& items = mapDocument().items;
  // Every item in the map's order, or those the index finds near the ray, in the same order: a
  // tie between two boxes goes to the earlier item either way.
  std::vector<std::uint32_t> everyIndex;
  const std::vector<std::uint32_t>* order = &everyIndex;
  const double now = clockSeconds();
  if (nearTheRay) {
    updatePickIndex(now);
    order = &pickCandidates(from, direction, limit, now);
  } else {
    everyIndex.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) everyIndex[i] = static_cast<std::uint32_t>(i);
  }
  for (std::uint32_t at : *order) {
    const MapItem& item = items[at];
    if (item.entity.isZero() || (!ignore.isZero() && item.entity == ignore)) continue;
    if (std::binary_search(state.dragged.begin(), state.dragged.end(), item.id)) continue;
    double until = std::min(best, limit);
    const ItemBox* box = nullptr;
    if (nearTheRay) {
      box = &boxOf(item.key);
      if (!mayBeNearRay(at, from, direction, until, box->reach, now)) continue;
    }
    if (!natives::entityExists(item.entity)) continue;
    Vec3 position = v3(natives::entityPosition(item.entity));
    if (nearTheRay && !item.frozen) noteItemSeen(at, position, now);
    if (length(sub(position, from)) > pickSearchRadius) continue;
    ItemBox measured;
    if (!box) {
      measured = measureItemBox(item.key);
      box = &measured;
    } else if (!rayPassesNear(position, from, direction, until, box->reach)) {
      continue;
    }
    double entry = 0;
    if (!entersItemBox(item, position, *box, from, direction, until, entry)) continue;
    if (best > entry) {
      nearest = item.id;
      best = entry;
    }
  }
  return nearest;
}

void pickAlong(Vec4 from, Vec4 direction, EntityHandle ignore, bool dragging,
               ItemSearch search) {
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
  result.hoverItemId = nearestItem(c, d, limit, ignore, dragging, search);

  // Step 3: the game's own entity, when no placed item is under the crosshair.
  if (result.hoverItemId == 0 && result.rayHit && !result.hitEntity.isZero() &&
      natives::entityExists(result.hitEntity) && !(result.hitEntity == playerPed()) &&
      !isItemEntity(result.hitEntity, search)) {
    result.hoverWorldEntity = result.hitEntity;
  }
}

}  // namespace

const PickResult& pick() { return state.result; }

void resetPick() {
  state = PickState{};
  resetPickIndex();
}

void pickAlongRay(Vec4 from, Vec4 direction, EntityHandle ignore, bool dragging) {
  pickAlong(from, direction, ignore, dragging, ItemSearch::nearTheRay);
}

void pickAlongRayAskingEveryItem(Vec4 from, Vec4 direction, EntityHandle ignore, bool dragging) {
  pickAlong(from, direction, ignore, dragging, ItemSearch::everyItem);
}

void pickAtCrosshair(EntityHandle ignore, bool dragging) {
  pickAlongRay(viewPosition(), viewDirection(), ignore, dragging);
}

}  // namespace qor
