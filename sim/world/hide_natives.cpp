// The game's hides of its own world objects: kept as a list, applied to what the game placed.

#include <algorithm>
#include <cmath>

#include "world/handlers.h"
#include "world/world.h"

namespace sim {

void World::hideModel(Vec4 position, float radius, ModelKey model) {
  modelHides_.push_back(ModelHide{Vec4{position.x, position.y, position.z, 0}, radius, model});
}

bool World::unhideModel(Vec4 position, float radius, ModelKey model) {
  auto it = std::find_if(modelHides_.begin(), modelHides_.end(), [&](const ModelHide& hide) {
    return hide.position.x == position.x && hide.position.y == position.y &&
           hide.position.z == position.z && hide.radius == radius && hide.model == model;
  });
  if (it == modelHides_.end()) return false;
  modelHides_.erase(it);
  return true;
}

bool World::hiddenByModelHide(const Entity& entity) const {
  if (!entity.placedByGame) return false;
  return std::any_of(modelHides_.begin(), modelHides_.end(), [&](const ModelHide& hide) {
    double dx = entity.position.x - hide.position.x;
    double dy = entity.position.y - hide.position.y;
    double dz = entity.position.z - hide.position.z;
    return hide.model == entity.model && std::sqrt(dx * dx + dy * dy + dz * dz) <= hide.radius;
  });
}

namespace handlers {

// Position (two words), radius, model, and two switches the game's own scripts always set to 1.
void hideWorldModel(World& world, NativeCall& call) {
  world.hideModel(call.vector(0), call.real(2), call.word(3));
}

// Position (two words), radius, model, and a switch left at 0.
void unhideWorldModel(World& world, NativeCall& call) {
  world.unhideModel(call.vector(0), call.real(2), call.word(3));
}

}  // namespace handlers
}  // namespace sim
