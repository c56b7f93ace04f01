/*
 * Finds the nearest surface a segment hits and the highest surface under a point. castRay gathers
 * candidates from the ground, the buildings and the world's entities, each measured as a fraction
 * t of the same segment, so hits from different sources compare directly. Entity boxes are met by
 * bringing the ray into the entity's frame, which lets enterBox serve both fixed and turned boxes.
 * Geometry owns the ground and buildings, and stores each ray test's result between startRayTest
 * and the takeRayTest that consumes it.
 */
#include "world/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "world/world.h"

namespace sim {

namespace {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

Vec3 v3(Vec4 v) { return Vec3{v.x, v.y, v.z}; }
Vec3 sub(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec4 v4(Vec3 v) {
  return Vec4{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), 0};
}

// Where a ray enters a box given in the box's own frame: `origin` and `delta` along its three
// axes. Only an entry ahead of the start and within the segment counts; a ray that starts inside
// sees no surface of this box.
struct Entry {
  double t = 0;
  int axis = 0;
  double side = 0;  // −1: the min face, +1: the max face
};

// Clips the segment against the pair of planes on each axis: the box is entered at the latest of
// the near crossings, provided that comes before the earliest far one. With x from −5, delta 10
// and a box from −1 to 1, the crossings are 0.4 and 0.6, so t is 0.4 on the min face. `entry` may
// be partly written on failure; read it only after true.
bool enterBox(const double origin[3], const double delta[3], const double low[3],
              const double high[3], Entry& entry) {
  double tNear = -std::numeric_limits<double>::infinity();
  double tFar = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    // Parallel to these faces there is no crossing to divide for: the ray is either outside the
    // pair for good or not limited by this axis.
    if (std::fabs(delta[i]) < 1e-12) {
      if (origin[i] < low[i] || origin[i] > high[i]) return false;
      continue;
    }
    double t1 = (low[i] - origin[i]) / delta[i];
    double t2 = (high[i] - origin[i]) / delta[i];
    double side = -1;
    // Travelling towards lower values, the ray meets the max face first.
    if (t1 > t2) {
      std::swap(t1, t2);
      side = 1;
    }
    if (t1 > tNear) {
      tNear = t1;
      entry.axis = i;
      entry.side = side;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  // Zero or less means the ray starts in or on the box, or the box lies behind; above 1 it lies
  // past the end. A segment of no length leaves tNear at −infinity and so hits nothing.
  if (tNear <= 0 || tNear > 1) return false;
  entry.t = tNear;
  return true;
}

bool finite(Vec4 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int flagOf(EntityType type) {
  switch (type) {
    case EntityType::object:
      return rayFlags::objects;
    case EntityType::vehicle:
      return rayFlags::vehicles;
    case EntityType::ped:
      return rayFlags::peds;
  }
  return 0;
}

// Keeps the nearer of what was found and a new hit at `t` along the ray.
struct Nearest {
  double t = std::numeric_limits<double>::infinity();
  Vec3 normal;
  EntityHandle entity;

  void offer(double at, Vec3 n, EntityHandle e) {
    // Strictly nearer, so on a tie the first offer stays: ground before buildings, buildings
    // before entities.
    if (at < t) {
      t = at;
      normal = n;
      entity = e;
    }
  }
};

// Whether the segment from `start` (the entity's place taken as the origin) along `delta` passes
// wide of the box however it is turned: the box lies inside the ball through its farthest corner.
// The turned axes are rounded to floats at the entity's place, which the ball is grown by; where
// that rounding is coarse, far out, nothing passes wide.
bool passesWide(Vec3 start, Vec3 delta, const ModelInfo& model, Vec3 position) {
  auto farther = [](float a, float b) {
    return std::max(std::fabs(static_cast<double>(a)), std::fabs(static_cast<double>(b)));
  };
  const Vec3 corner{farther(model.min.x, model.max.x), farther(model.min.y, model.max.y),
                    farther(model.min.z, model.max.z)};
  // The added 1 keeps the allowance above zero for an entity at the world's origin. The limit
  // below is reached once a coordinate is about 524,287 from zero, and from there each box gets
  // the full test.
  const double place =
      std::max({std::fabs(position.x), std::fabs(position.y), std::fabs(position.z)}) + 1;
  const double rounding = 4 * place * std::numeric_limits<float>::epsilon();
  if (!(rounding < 0.25)) return false;
  const double reach = std::sqrt(dot(corner, corner)) / (1 - 2 * rounding) + 1e-3;
  // This is the squared length, which makes t the fraction where the segment comes closest to the
  // entity. From (−5, 3, 0) along (10, 0, 0), t is 50 / 100 = 0.5 and the nearest point is (0, 3,
  // 0); a box with corners at ±1 reaches about 1.733, so the ray passes wide.
  const double length = dot(delta, delta);
  const double t = length > 0 ? std::clamp(-dot(start, delta) / length, 0.0, 1.0) : 0.0;
  const Vec3 nearest{start.x + delta.x * t, start.y + delta.y * t, start.z + delta.z * t};
  return dot(nearest, nearest) > reach * reach;  // false for a NaN anywhere
}

}  // namespace

RayHit castRay(const World& world, Vec4 fromPoint, Vec4 toPoint, int flags, EntityHandle ignore,
               RayScan scan) {
  const Geometry& geometry = world.geometry();
  const Vec3 from = v3(fromPoint);
  const Vec3 delta = sub(v3(toPoint), from);
  Nearest nearest;

  if (flags & rayFlags::map) {
    double ground = geometry.groundLevel();
    // Starting above and ending at or below the plane means delta.z is negative, so the division
    // is sound and t falls in (0, 1]. From 10 down to −10 over ground at 0, t is 10 / 20 = 0.5.
    if (geometry.groundPresent() && from.z > ground && from.z + delta.z <= ground) {
      nearest.offer((from.z - ground) / -delta.z, Vec3{0, 0, 1}, EntityHandle{});
    }
    for (const Building& building : geometry.buildings()) {
      const double origin[3] = {from.x, from.y, from.z};
      const double d[3] = {delta.x, delta.y, delta.z};
      const double low[3] = {building.min.x, building.min.y, building.min.z};
      const double high[3] = {building.max.x, building.max.y, building.max.z};
      Entry entry;
      if (!enterBox(origin, d, low, high, entry)) continue;
      double n[3] = {0, 0, 0};
      n[entry.axis] = entry.side;
      nearest.offer(entry.t, Vec3{n[0], n[1], n[2]}, EntityHandle{});
    }
  }

  const std::vector<const Entity*> entities =
      scan == RayScan::nearBoxes ? world.entitiesNear(fromPoint, toPoint) : world.entities();
  for (const Entity* entity : entities) {
    if (!(flags & flagOf(entity->type)) || !entity->collision || entity->handle == ignore ||
        world.hiddenByModelHide(*entity)) {
      continue;
    }
    const ModelInfo* model = world.model(entity->model);
    // Bounds that aren't finite would defeat the comparisons in enterBox, so such a model can't be
    // hit.
    if (!model || !finite(model->min) || !finite(model->max)) continue;
    const Vec3 position = v3(entity->position);
    const Vec3 start = sub(from, position);
    if (scan == RayScan::nearBoxes && passesWide(start, delta, *model, position)) continue;
    Vec3 axes[3];
    const Vec4 units[3] = {Vec4{1, 0, 0, 0}, Vec4{0, 1, 0, 0}, Vec4{0, 0, 1, 0}};
    const World::Turn turn = world.turnOf(*entity);
    for (int i = 0; i < 3; ++i) {
      // Turning a unit offset and taking the position off again leaves the direction of that axis
      // of the entity in the world.
      axes[i] = sub(v3(world.offsetToWorld(*entity, units[i], turn)), position);
    }
    // Projecting onto the entity's axes undoes its turn, so the model's own bounds can be used as
    // they are. Start and delta are projected alike, which keeps t valid along the world ray.
    const double origin[3] = {dot(start, axes[0]), dot(start, axes[1]), dot(start, axes[2])};
    const double d[3] = {dot(delta, axes[0]), dot(delta, axes[1]), dot(delta, axes[2])};
    const double low[3] = {model->min.x, model->min.y, model->min.z};
    const double high[3] = {model->max.x, model->max.y, model->max.z};
    Entry entry;
    if (!enterBox(origin, d, low, high, entry)) continue;
    // The face was found in the entity's frame; its normal in the world is the turned axis, signed
    // by the side.
    const Vec3 axis = axes[entry.axis];
    nearest.offer(entry.t, Vec3{axis.x * entry.side, axis.y * entry.side, axis.z * entry.side},
                  entity->handle);
  }

  RayHit result;
  // Still infinite when nothing was offered; the default result then says no hit.
  if (!std::isfinite(nearest.t)) return result;
  result.hit = true;
  result.point = v4(Vec3{from.x + delta.x * nearest.t, from.y + delta.y * nearest.t,
                         from.z + delta.z * nearest.t});
  result.normal = v4(nearest.normal);
  result.entity = nearest.entity;
  return result;
}

void Geometry::setGround(bool present, float height) {
  groundPresent_ = present;
  groundLevel_ = height;
}

// Takes two opposite corners in whichever order and sorts each lane: (4, 0, 0) and (1, 5, 3)
// become min (1, 0, 0) and max (4, 5, 3). enterBox and surfaceBelow rely on min not exceeding max.
void Geometry::addBuilding(Vec4 min, Vec4 max) {
  buildings_.push_back(
      Building{Vec4{std::min(min.x, max.x), std::min(min.y, max.y), std::min(min.z, max.z), 0},
               Vec4{std::max(min.x, max.x), std::max(min.y, max.y), std::max(min.z, max.z), 0}});
}

// Edges count as part of a roof, and a surface exactly at the position's height counts as below.
// With ground at 0 and a roof at 10, a point at 12 gets 10, while one at 5 inside the building
// gets 0. `height` is left untouched when nothing is found.
bool Geometry::surfaceBelow(Vec4 position, float& height) const {
  bool found = false;
  float best = 0;
  auto consider = [&](float surface) {
    if (surface <= position.z && (!found || surface > best)) {
      best = surface;
      found = true;
    }
  };
  if (groundPresent_) consider(groundLevel_);
  for (const Building& building : buildings_) {
    if (position.x >= building.min.x && position.x <= building.max.x &&
        position.y >= building.min.y && position.y <= building.max.y) {
      consider(building.max.z);
    }
  }
  if (found) height = best;
  return found;
}

int Geometry::startRayTest(const World& world, Vec4 from, Vec4 to, int flags,
                           EntityHandle ignore) {
  if (++nextTest_ <= 0) nextTest_ = 1;
  // The stored hit describes the world as it is now; entities that move before the result is read
  // don't change it.
  pending_[nextTest_] = castRay(world, from, to, flags, ignore);
  return nextTest_;
}

// Reading removes the entry, so a second call with the same handle returns 0 and leaves `result`
// as it was.
int Geometry::takeRayTest(int handle, RayHit& result) {
  auto it = pending_.find(handle);
  if (it == pending_.end()) return 0;
  result = it->second;
  pending_.erase(it);
  return 2;
}

}  // namespace sim
