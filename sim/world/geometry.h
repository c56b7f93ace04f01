#pragma once
// The world's fixed shape: a flat ground and the buildings standing on it, which rays hit with no
// entity, and the game's ray tests, which also hit the collidable entities' boxes. A ray test's
// result is ready as soon as it is started, so a script can read it in the same frame.

#include <map>
#include <vector>

#include "platform/game_types.h"

namespace sim {

class World;

// What a ray test looks for, as the flags word gives it; −1 asks for every kind.
namespace rayFlags {
inline constexpr int map = 1;  // the ground and the buildings
inline constexpr int vehicles = 2;
inline constexpr int peds = 4;
inline constexpr int objects = 8;
}  // namespace rayFlags

// An axis-aligned box of the map: hit by rays, stood on, never an entity.
struct Building {
  Vec4 min, max;  // fourth lanes 0
};

struct RayHit {
  bool hit = false;
  Vec4 point;   // fourth lane 0
  Vec4 normal;  // unit, pointing back against the ray
  EntityHandle entity;  // zero for the ground and the buildings
};

// The ray from `from` to `to` against everything `flags` names: the ground (seen from above
// only), the buildings and the boxes of the entities whose collision is on, turned as the entity
// is turned, minus `ignore` and what a world-model hide hides. A ray that starts inside a box
// does not hit that box. The nearest surface wins.
// `scan`: nearBoxes turns only the boxes the ray comes near, with the same answers, quicker;
// everyBox turns every one, for the tests that hold the one to the other.
enum class RayScan { nearBoxes, everyBox };
RayHit castRay(const World& world, Vec4 from, Vec4 to, int flags, EntityHandle ignore,
               RayScan scan = RayScan::nearBoxes);

class Geometry {
 public:
  // The ground is a plane at `height`; without it rays fall through and nothing stands below.
  void setGround(bool present, float height = 0);
  bool groundPresent() const { return groundPresent_; }
  float groundLevel() const { return groundLevel_; }

  void addBuilding(Vec4 min, Vec4 max);
  const std::vector<Building>& buildings() const { return buildings_; }

  // The highest surface at or below `position`: the ground or a building's top. False when
  // there is none.
  bool surfaceBelow(Vec4 position, float& height) const;

  // The test is run at once and kept under a fresh handle (never 0) until it is read.
  int startRayTest(const World& world, Vec4 from, Vec4 to, int flags, EntityHandle ignore);
  // 2 with the result, after which the handle is spent; 0 for a handle with nothing behind it.
  int takeRayTest(int handle, RayHit& result);
  std::size_t pendingRayTests() const { return pending_.size(); }

 private:
  bool groundPresent_ = true;
  float groundLevel_ = 0;
  std::vector<Building> buildings_;
  std::map<int, RayHit> pending_;
  int nextTest_ = 0;
};

}  // namespace sim
