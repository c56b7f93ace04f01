// The game's ground query and ray tests, answered from the world's geometry.

#include <cmath>
#include <cstring>

#include "world/geometry.h"
#include "world/handlers.h"
#include "world/world.h"

namespace sim::handlers {

namespace {

void store(void* address, const void* value, std::size_t size) { std::memcpy(address, value, size); }

}  // namespace

// Position (two words), the address of the height and of a 16-byte result the game fills with
// the surface's normal. Without ground below it answers false and writes nothing.
void groundHeight(World& world, NativeCall& call) {
  auto* height = call.address<unsigned char>(2);
  auto* scratch = call.address<unsigned char>(3);
  if (!height || !scratch) world.fault("ground height given a null address");
  float found = 0;
  if (!world.geometry().surfaceBelow(call.vector(0), found)) return;
  store(height, &found, sizeof found);
  const Vec4 up{0, 0, 1, 0};
  store(scratch, &up, sizeof up);
  call.answer(std::int32_t{1});
}

// From (two words), to (two words), the flags, the entity to pass through (two words) and a
// last word of the game's own, taken as given.
void startRayTest(World& world, NativeCall& call) {
  call.answer(std::int32_t{world.geometry().startRayTest(world, call.vector(0), call.vector(2),
                                                         call.integer(4), call.entity(5))});
}

// The test, then the addresses of the hit flag (32 bits), the point, the normal and the entity,
// then 0. A spent or unknown test answers 0 and leaves them alone.
void rayTestResult(World& world, NativeCall& call) {
  auto* hit = call.address<unsigned char>(1);
  auto* point = call.address<unsigned char>(2);
  auto* normal = call.address<unsigned char>(3);
  auto* entity = call.address<unsigned char>(4);
  if (!hit || !point || !normal || !entity) world.fault("ray test result given a null address");
  RayHit result;
  std::int32_t status = world.geometry().takeRayTest(call.integer(0), result);
  if (status == 2) {
    std::int32_t flag = result.hit ? 1 : 0;
    store(hit, &flag, sizeof flag);
    store(point, &result.point, sizeof result.point);
    store(normal, &result.normal, sizeof result.normal);
    store(entity, &result.entity, sizeof result.entity);
  }
  call.answer(status);
}

}  // namespace sim::handlers
