#pragma once
// The simulated game world behind the natives. Entities have 16-byte handles that are never
// reused; the player is a ped that exists from the start unless a scenario takes it away.

#include <cstdint>
#include <map>
#include <optional>

#include "platform/game_types.h"

namespace sim {

enum class EntityType { object, vehicle, ped };

struct Entity {
  EntityHandle handle;
  EntityType type = EntityType::object;
  ModelKey model = 0;
  Vec4 position;
  bool player = false;
};

class World {
 public:
  World();

  EntityHandle player() const;  // zero while there is no player
  void setPlayerPresent(bool present);

  EntityHandle spawn(EntityType type, ModelKey model, Vec4 position);
  Entity* find(EntityHandle handle);
  bool exists(EntityHandle handle) const;
  std::size_t entityCount() const { return entities_.size(); }

  // Called by the host once per frame after the scripts have run.
  void step();

 private:
  EntityHandle nextHandle();

  std::map<std::uint64_t, Entity> entities_;  // by the handle's low word
  std::uint64_t serial_ = 0;
  EntityHandle player_;
};

}  // namespace sim
