#include "editor/pick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
// The game's axes are a rotation only up to float rounding of its world positions (about 1e-3 of
// a metre far out on the map), so a turned box reaches a little past its ideal sphere.
constexpr double turnedReachFactor = 1.01;
constexpr double turnedReachSlack = 0.05;
// How far the game may keep a frozen entity from the position the editor wrote: rounding, not
// movement (a frozen entity stays where it was put).
constexpr double frozenDrift = 0.5;

// The index's squares of ground: a frozen item is filed under the square its written position
// lies in, when its box (with the drift) reaches no farther than one square; the pick then looks
// only at the squares along the ray and their neighbours.
constexpr double cellSize = 16;
constexpr std::uint64_t notFiled = ~std::uint64_t{0};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// An item's box along its own axes, widened, and the radius around its origin that holds the box
// however the entity is turned.
struct ItemBox {
  double low[3];
  double high[3];
  double reach;
};

// This frame's result, from load to unload; the rest of the editor reads it until the next pick.
// `boxes` and `dragged` are scratch of one pick: each model's box, so the catalogue is searched
// once per model and frame, not once per item; the dragged ids sorted, so a drag of the whole map
// costs no search of the selection per item.
// The items by where they stand, kept from pick to pick: rebuilt when items came or went, and
// filed again one by one for those the edits changed since (the document lists them).
struct PickIndex {
  bool built = false;
  std::uint64_t listRevision = 0;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;  // square -> item indexes
  std::vector<std::uint64_t> cellOf;       // by item index; notFiled for those always asked
  std::vector<std::uint32_t> alwaysAsked;  // unfrozen, far-reaching or placeless, by index
  std::unordered_map<ModelKey, double> reachOf;
  // Scratch of one pick.
  std::unordered_set<std::uint64_t> visited;
  std::vector<std::uint32_t> candidates;
};

struct PickState {
  PickResult result;
  std::unordered_map<ModelKey, ItemBox> boxes;
  std::vector<std::uint32_t> dragged;
  PickIndex index;
};
PickState state;

Vec3 v3(Vec4 v) { return Vec3{v.x, v.y, v.z}; }
Vec3 sub(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec3 v) { return std::sqrt(dot(v, v)); }

ItemBox measure(ModelKey key) {
  ItemBox box{{-defaultHalfSize, -defaultHalfSize, -defaultHalfSize},
              {defaultHalfSize, defaultHalfSize, defaultHalfSize},
              0};
  Vec4 boxMin, boxMax;
  if (modelBounds(key, boxMin, boxMax)) {
    box.low[0] = boxMin.x, box.low[1] = boxMin.y, box.low[2] = boxMin.z;
    box.high[0] = boxMax.x, box.high[1] = boxMax.y, box.high[2] = boxMax.z;
  }
  double far = 0;
  for (int i = 0; i < 3; ++i) {
    box.low[i] -= widen;
    box.high[i] += widen;
    double side = std::max(std::fabs(box.low[i]), std::fabs(box.high[i]));
    far += side * side;
  }
  box.reach = std::sqrt(far) * turnedReachFactor + turnedReachSlack;
  return box;
}

const ItemBox& boxOf(ModelKey key) {
  auto found = state.boxes.find(key);
  if (found == state.boxes.end()) found = state.boxes.emplace(key, measure(key)).first;
  return found->second;
}

// Whether the ray from `from` along `direction` comes within `radius` of `centre` before
// `limit`. A box the ray enters before `limit` lies within its reach of the entity's origin.
bool rayPassesNear(Vec3 centre, Vec3 from, Vec3 direction, double limit, double radius) {
  Vec3 w = sub(centre, from);
  double t = std::clamp(dot(w, direction) / dot(direction, direction), 0.0, limit);
  Vec3 miss{w.x - t * direction.x, w.y - t * direction.y, w.z - t * direction.z};
  return dot(miss, miss) <= radius * radius;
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

// --- the index ---

std::int64_t cellIndex(double v) { return static_cast<std::int64_t>(std::floor(v / cellSize)); }

std::uint64_t cellKey(std::int64_t i, std::int64_t j) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)) << 32) |
         static_cast<std::uint32_t>(j);
}

double reachOf(ModelKey key) {
  PickIndex& index = state.index;
  auto found = index.reachOf.find(key);
  if (found == index.reachOf.end()) found = index.reachOf.emplace(key, measure(key).reach).first;
  return found->second;
}

std::uint64_t cellFor(const MapItem& item) {
  const Vec4& p = item.position;
  if (!item.frozen || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
      reachOf(item.key) + frozenDrift > cellSize) {
    return notFiled;
  }
  return cellKey(cellIndex(p.x), cellIndex(p.y));
}

void rebuildIndex() {
  PickIndex& index = state.index;
  const std::vector<MapItem>& items = mapDocument().items;
  index.cells.clear();
  index.alwaysAsked.clear();
  index.cellOf.assign(items.size(), notFiled);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint64_t cell = cellFor(items[i]);
    index.cellOf[i] = cell;
    auto at = static_cast<std::uint32_t>(i);
    if (cell == notFiled) {
      index.alwaysAsked.push_back(at);
    } else {
      index.cells[cell].push_back(at);
    }
  }
  index.built = true;
  index.listRevision = mapDocument().listRevision;
}

// Brings the index up to the document: whole when items came or went, else item by item for
// those edited since.
void updateIndex() {
  PickIndex& index = state.index;
  bool tooMany = false;
  std::vector<std::uint32_t> edited = takeEditedIds(tooMany);
  const MapDocument& document = mapDocument();
  if (!index.built || tooMany || index.listRevision != document.listRevision ||
      index.cellOf.size() != document.items.size()) {
    rebuildIndex();
    return;
  }
  for (std::uint32_t id : edited) {
    const MapItem* item = findItem(id);
    if (!item) continue;
    auto at = static_cast<std::uint32_t>(item - document.items.data());
    std::uint64_t was = index.cellOf[at];
    std::uint64_t now = cellFor(*item);
    if (was == now) continue;
    if (was == notFiled || now == notFiled) {  // the list of those always asked changes: rare
      rebuildIndex();
      return;
    }
    std::vector<std::uint32_t>& old = index.cells[was];
    old.erase(std::find(old.begin(), old.end(), at));
    if (old.empty()) index.cells.erase(was);
    index.cells[now].push_back(at);
    index.cellOf[at] = now;
  }
}

void visitAround(std::int64_t i, std::int64_t j) {
  PickIndex& index = state.index;
  for (std::int64_t di = -1; di <= 1; ++di) {
    for (std::int64_t dj = -1; dj <= 1; ++dj) {
      std::uint64_t key = cellKey(i + di, j + dj);
      if (!index.visited.insert(key).second) continue;
      auto found = index.cells.find(key);
      if (found == index.cells.end()) continue;
      index.candidates.insert(index.candidates.end(), found->second.begin(), found->second.end());
    }
  }
}

// The items that may lie near the ray from `from` to `from + limit * direction`, as indexes in
// the map's order: those filed in the squares the ray's track crosses and the squares beside
// them, and those always asked.
const std::vector<std::uint32_t>& candidatesNear(Vec3 from, Vec3 direction, double limit) {
  PickIndex& index = state.index;
  index.visited.clear();
  index.candidates = index.alwaysAsked;
  // The squares the track on the ground crosses, one after the other.
  double x = from.x, y = from.y;
  double dx = direction.x * limit, dy = direction.y * limit;
  std::int64_t i = cellIndex(x), j = cellIndex(y);
  const std::int64_t lastI = cellIndex(x + dx), lastJ = cellIndex(y + dy);
  const std::int64_t stepI = dx > 0 ? 1 : -1, stepJ = dy > 0 ? 1 : -1;
  auto firstCrossing = [](double at, double delta, std::int64_t cell, std::int64_t step) {
    if (delta == 0) return 2.0;  // never, within the track
    double edge = static_cast<double>(cell + (step > 0 ? 1 : 0)) * cellSize;
    return (edge - at) / delta;
  };
  double nextI = firstCrossing(x, dx, i, stepI), nextJ = firstCrossing(y, dy, j, stepJ);
  const double spanI = dx != 0 ? cellSize / std::fabs(dx) : 2.0;
  const double spanJ = dy != 0 ? cellSize / std::fabs(dy) : 2.0;
  visitAround(i, j);
  // Bounded, so a rounding that misses the last square can't loop for long.
  for (std::int64_t steps = 0; (i != lastI || j != lastJ) && steps < 4096; ++steps) {
    if (nextI < nextJ) {
      if (nextI > 1) break;
      i += stepI;
      nextI += spanI;
    } else {
      if (nextJ > 1) break;
      j += stepJ;
      nextJ += spanJ;
    }
    visitAround(i, j);
  }
  std::sort(index.candidates.begin(), index.candidates.end());
  return index.candidates;
}

bool isItemEntity(EntityHandle entity) {
  for (const MapItem& item : mapDocument().items) {
    if (item.entity == entity) return true;
  }
  return false;
}

enum class ItemSearch { nearTheRay, everyItem };

// The nearest placed item whose box the ray enters before `limit`, or 0. Searching near the ray,
// items are passed over whose box the ray cannot reach: a frozen one by the position the editor
// wrote, before the game is asked anything; any other after its existence and position.
std::uint32_t nearestItem(Vec3 from, Vec3 direction, double limit, EntityHandle ignore,
                          bool dragging, ItemSearch search) {
  std::uint32_t nearest = 0;
  double best = noItemYet;
  const bool nearTheRay = search == ItemSearch::nearTheRay;
  state.boxes.clear();
  state.dragged.clear();
  if (dragging) {
    state.dragged = mapDocument().selection;
    std::sort(state.dragged.begin(), state.dragged.end());
  }
  const std::vector<MapItem>& items = mapDocument().items;
  // Every item in the map's order, or those the index finds near the ray, in the same order: a
  // tie between two boxes goes to the earlier item either way.
  std::vector<std::uint32_t> everyIndex;
  const std::vector<std::uint32_t>* order = &everyIndex;
  if (nearTheRay) {
    updateIndex();
    order = &candidatesNear(from, direction, limit);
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
      Vec3 written = v3(item.position);
      double reach = box->reach + frozenDrift;
      if (item.frozen && (length(sub(written, from)) > searchRadius + frozenDrift ||
                          !rayPassesNear(written, from, direction, until, reach))) {
        continue;
      }
    }
    if (!natives::entityExists(item.entity)) continue;
    Vec3 position = v3(natives::entityPosition(item.entity));
    if (length(sub(position, from)) > searchRadius) continue;
    ItemBox measured;
    if (!box) {
      measured = measure(item.key);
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
      !isItemEntity(result.hitEntity)) {
    result.hoverWorldEntity = result.hitEntity;
  }
}

}  // namespace

const PickResult& pick() { return state.result; }

void resetPick() { state = PickState{}; }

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
