#include "world/world.h"

namespace sim {

namespace {
// The high word marks handles as the game's, so a handle made up from small numbers never matches.
constexpr std::uint64_t handleTag = 0x51D0000000000000;
constexpr ModelKey playerModel = 0x0000000070C0FFEE;
}  // namespace

World::World() { setPlayerPresent(true); }

EntityHandle World::player() const { return player_; }

void World::setPlayerPresent(bool present) {
  if (present && player_.isZero()) {
    player_ = spawn(EntityType::ped, playerModel, Vec4{0, 0, 0, 0});
    entities_[player_.lo].player = true;
  } else if (!present && !player_.isZero()) {
    entities_.erase(player_.lo);
    player_ = EntityHandle{};
  }
}

EntityHandle World::nextHandle() {
  ++serial_;
  return EntityHandle{serial_, handleTag | serial_};
}

EntityHandle World::spawn(EntityType type, ModelKey model, Vec4 position) {
  EntityHandle handle = nextHandle();
  Entity& entity = entities_[handle.lo];
  entity.handle = handle;
  entity.type = type;
  entity.model = model;
  entity.position = position;
  return handle;
}

Entity* World::find(EntityHandle handle) {
  auto it = entities_.find(handle.lo);
  if (it == entities_.end() || !(it->second.handle == handle)) return nullptr;
  return &it->second;
}

bool World::exists(EntityHandle handle) const {
  auto it = entities_.find(handle.lo);
  return it != entities_.end() && it->second.handle == handle;
}

void World::step() {}

}  // namespace sim
