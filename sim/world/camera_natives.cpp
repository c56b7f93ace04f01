/*
 * Answers a script's camera calls by reading their arguments, passing them to the world's Cameras
 * and writing back the result. The handlers keep no state, so what one call sets, later calls see
 * through world.cameras(). Rotations pass through toGame on the way out and fromGame on the way
 * in, because Cameras holds degrees while scripts may use radians. The setters look a camera up by
 * handle and do nothing when there is none.
 */
#include <string>

#include "world/cameras.h"
#include "world/handlers.h"
#include "world/world.h"

namespace sim::handlers {
namespace {

constexpr float radiansPerDegree = 0.017453292f;

// Only the rotation order the editor uses is simulated, as for entities.
void checkOrder(World& world, const NativeCall& call, int index, const char* what) {
  if (call.integer(index) != 2) {
    world.fault(std::string(what) + " with rotation order " + std::to_string(call.integer(index)) +
                " is not simulated (only order 2)");
  }
}

// Angles cross the natives in the game's camera unit; the cameras hold degrees.
Vec4 toGame(const World& world, Vec4 degrees) {
  // With radians set, a yaw of 90 leaves as about 1.5708; with degrees set it leaves as 90.
  if (world.cameras().degrees()) return degrees;
  return {degrees.x * radiansPerDegree, degrees.y * radiansPerDegree,
          degrees.z * radiansPerDegree, 0};
}

Vec4 fromGame(const World& world, Vec4 angles) {
  // The inverse of toGame, so a rotation that is set and read back keeps its value up to float
  // rounding. The fourth component is cleared in either unit.
  if (world.cameras().degrees()) return {angles.x, angles.y, angles.z, 0};
  return {angles.x / radiansPerDegree, angles.y / radiansPerDegree, angles.z / radiansPerDegree, 0};
}

std::int32_t flagWord(bool value) { return value ? 1 : 0; }

}  // namespace

void gameplayCameraPosition(World& world, NativeCall& call) {
  call.answer(world.cameras().gameplayPosition());
}

void gameplayCameraRotation(World& world, NativeCall& call) {
  checkOrder(world, call, 0, "gameplay camera rotation");
  call.answer(toGame(world, world.cameras().gameplayRotation()));
}

void renderedCameraPosition(World& world, NativeCall& call) {
  call.answer(world.cameras().renderedPosition());
}

void renderedCameraRotation(World& world, NativeCall& call) {
  checkOrder(world, call, 0, "rendered camera rotation");
  call.answer(toGame(world, world.cameras().renderedRotation()));
}

void renderedCameraFov(World& world, NativeCall& call) {
  call.answer(world.cameras().renderedFov());
}

void createCamera(World& world, NativeCall& call) {
  // The answer is the new handle, or -1 when the type is unknown, so a script must test for a
  // negative value rather than for 0.
  call.answer(static_cast<std::int32_t>(
      world.cameras().create(static_cast<std::uint32_t>(call.word(0)))));
}

void setCameraActive(World& world, NativeCall& call) {
  world.cameras().setActive(call.integer(0), call.flag(1));
}

void destroyCamera(World& world, NativeCall& call) { world.cameras().destroy(call.integer(0)); }

void renderScriptCameras(World& world, NativeCall& call) {
  world.cameras().renderScriptCameras(call.flag(0));
}

void setCameraPosition(World& world, NativeCall& call) {
  if (Cameras::ScriptCamera* camera = world.cameras().find(call.integer(0))) {
    Vec4 p = call.vector(1);
    camera->position = {p.x, p.y, p.z, 0};
  }
}

void setCameraRotation(World& world, NativeCall& call) {
  checkOrder(world, call, 3, "set camera rotation");
  if (Cameras::ScriptCamera* camera = world.cameras().find(call.integer(0))) {
    camera->rotation = fromGame(world, call.vector(1));
  }
}

void setCameraFov(World& world, NativeCall& call) {
  if (Cameras::ScriptCamera* camera = world.cameras().find(call.integer(0))) {
    // Unlike a rotation, the field of view is stored as given, whichever unit degrees() names.
    camera->fov = call.real(1);
  }
}

void cameraRendering(World& world, NativeCall& call) {
  // Compares with the camera on screen now, so an active camera still answers 0 while script
  // rendering is off or a later activation covers it.
  call.answer(flagWord(world.cameras().rendering(call.integer(0))));
}

void setFocus(World& world, NativeCall& call) {
  Vec4 p = call.vector(0);
  world.cameras().setFocus({p.x, p.y, p.z, 0});
}

void clearFocus(World& world, NativeCall&) { world.cameras().clearFocus(); }

}  // namespace sim::handlers
