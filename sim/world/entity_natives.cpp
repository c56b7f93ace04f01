/*
 * Carries out the game's entity calls on the simulated World: handlers unpack arguments from a
 * NativeCall, look the entity up by its handle, and answer a value or change the entity's fields.
 * Setters share `change`, the three delete calls share `deleteAt`, and the rotation calls first
 * pass through `checkOrder`. Nothing is kept here between calls; what a setter stores in an Entity
 * is what a later getter reads back. The handle is read at index 0 and the arguments after it from
 * index 2.
 */
#include <cstring>
#include <string>

#include "world/handlers.h"
#include "world/world.h"

namespace sim::handlers {

namespace {

// The game's entity rotation calls are only simulated in the order the editor uses; any other
// order would need another composition of the three angles.
constexpr int rotationOrder = 2;

// Reports a fault for any order but 2. Callers run it before looking the entity up, so a wrong
// order is reported even when the handle finds nothing.
void checkOrder(World& world, const NativeCall& call, int index, const char* what) {
  if (call.integer(index) != rotationOrder) {
    world.fault(std::string(what) + " with rotation order " + std::to_string(call.integer(index)) +
                " is not simulated (only order 2)");
  }
}

std::int32_t flagWord(bool value) { return value ? 1 : 0; }

// Runs `apply` only when the handle finds an entity; otherwise nothing is changed. `apply`
// finishes before this returns, so the setters' lambdas may capture `call` by reference.
template <typename Change>
void change(World& world, NativeCall& call, Change apply) {
  if (Entity* entity = world.find(call.entity(0))) apply(*entity);
}

// The delete calls get the address of a handle; a deleted entity's handle is zeroed there.
void deleteAt(World& world, NativeCall& call, DeleteCall kind, const char* name) {
  auto* address = call.address<unsigned char>(0);
  if (!address) world.fault(std::string(name) + " given a null handle address");
  EntityHandle handle;
  // The caller's address is treated as raw bytes, so copying assumes nothing about its alignment.
  std::memcpy(static_cast<void*>(&handle), address, sizeof handle);
  // The caller's handle is cleared only when `remove` reports success; otherwise it keeps its old
  // value.
  if (world.remove(kind, handle)) std::memset(address, 0, sizeof handle);
}

}  // namespace

void playerPed(World& world, NativeCall& call) { call.answer(world.player()); }

void entityExists(World& world, NativeCall& call) {
  call.answer(flagWord(world.exists(call.entity(0))));
}

// When no entity is found, no answer is set at all, unlike the yes/no calls, which answer 0 then.
// The rotation, heading, model, offset and seat occupant calls work the same way.
void entityPosition(World& world, NativeCall& call) {
  if (const Entity* entity = world.find(call.entity(0))) call.answer(entity->position);
}

void entityRotation(World& world, NativeCall& call) {
  checkOrder(world, call, 2, "entity rotation");
  if (const Entity* entity = world.find(call.entity(0))) call.answer(entity->rotation);
}

void entityHeading(World& world, NativeCall& call) {
  if (const Entity* entity = world.find(call.entity(0))) call.answer(world.heading(*entity));
}

void entityModel(World& world, NativeCall& call) {
  if (const Entity* entity = world.find(call.entity(0))) call.answer(entity->model);
}

void offsetToWorld(World& world, NativeCall& call) {
  if (const Entity* entity = world.find(call.entity(0))) {
    call.answer(world.offsetToWorld(*entity, call.vector(2)));
  }
}

void isPed(World& world, NativeCall& call) {
  const Entity* entity = world.find(call.entity(0));
  call.answer(flagWord(entity && entity->type == EntityType::ped));
}

void isVehicle(World& world, NativeCall& call) {
  const Entity* entity = world.find(call.entity(0));
  call.answer(flagWord(entity && entity->type == EntityType::vehicle));
}

// A byte flag: the game sets the low byte only and the rest of the word holds whatever its own
// code left there, so a caller that reads more than the byte reads garbage.
void isPlayer(World& world, NativeCall& call) {
  const Entity* entity = world.find(call.entity(0));
  // "No" is 0xcccccccccccccc00 and "yes" is 0xcccccccccccccc01. Both are non-zero as whole words,
  // so only the low byte tells them apart.
  call.answer(std::uint64_t{0xcccccccccccccc00} | (entity && entity->player ? 1u : 0u));
}

// The four words after the position and the closing −1.0 are the game's own switches; the
// game takes them as given.
void setPosition(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) { world.setPosition(e, call.vector(2)); });
}

void setRotation(World& world, NativeCall& call) {
  checkOrder(world, call, 4, "set rotation");
  change(world, call, [&](Entity& e) {
    Vec4 r = call.vector(2);
    // The fourth component is stored as 0 whatever the caller passed, so it doesn't come back
    // through entityRotation.
    e.rotation = Vec4{r.x, r.y, r.z, 0};
  });
}

void freeze(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) { e.frozen = call.flag(2); });
}

void setCollision(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) {
    e.collision = call.flag(2);
    e.collisionSecond = call.flag(3);
  });
}

void setVisible(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) { e.visible = call.flag(2); });
}

void setInvincible(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) { e.invincible = call.flag(2); });
}

void setCanBeDamaged(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) { e.canBeDamaged = call.flag(2); });
}

void wakePhysics(World& world, NativeCall& call) {
  // Counts the calls instead of setting a flag, so repeated wakes can be told apart.
  change(world, call, [](Entity& e) { ++e.wakeCount; });
}

void setAlpha(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) { e.alpha = call.integer(2); });
}

void resetAlpha(World& world, NativeCall& call) {
  change(world, call, [](Entity& e) { e.alpha = 255; });
}

void keepEntity(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) { e.kept = call.flag(2); });
}

void deletePed(World& world, NativeCall& call) {
  deleteAt(world, call, DeleteCall::ped, "delete ped");
}

void deleteVehicle(World& world, NativeCall& call) {
  deleteAt(world, call, DeleteCall::vehicle, "delete vehicle");
}

void deleteObject(World& world, NativeCall& call) {
  deleteAt(world, call, DeleteCall::object, "delete object");
}

void pedSettingA(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) {
    // For an entity that isn't a ped the call is ignored without a fault.
    if (e.type == EntityType::ped) e.pedSettingA = call.integer(2);
  });
}

void pedSettingB(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) {
    if (e.type == EntityType::ped) e.pedSettingB = call.integer(2);
  });
}

void seatCount(World& world, NativeCall& call) {
  const Entity* entity = world.find(call.entity(0));
  // A handle that finds nothing has 0 seats. The braces refuse a narrowing conversion, so the
  // answer is a 32-bit integer.
  call.answer(std::int32_t{entity ? world.seatCount(*entity) : 0});
}

void pedInSeat(World& world, NativeCall& call) {
  if (const Entity* entity = world.find(call.entity(0))) {
    call.answer(world.pedInSeat(*entity, call.integer(2)));
  }
}

void leaveVehicle(World& world, NativeCall& call) {
  change(world, call, [&](Entity& e) { world.leaveVehicle(e); });
}

}  // namespace sim::handlers
