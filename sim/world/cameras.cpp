/*
 * Keeps the gameplay camera and the script cameras, and decides which one is on screen. A script
 * camera shows only after it has been created and activated and script rendering is on, with its
 * type not refused. renderedScript makes that choice afresh on each call, and the rendered getters
 * and rendering() all rely on it, so they agree with each other.
 */
#include "world/cameras.h"

#include <cmath>

#include "world/world.h"

namespace sim {
namespace {

constexpr double radiansPerDegree = 3.14159265358979323846 / 180;

// The types this game build has. Any other identifier makes no camera.
constexpr std::string_view knownTypeNames[] = {
    "DEFAULT_SCRIPTED_CAMERA", "DEFAULT_SCRIPTED_FLY_CAMERA", "DEFAULT_ANIMATED_CAMERA",
    "DEFAULT_SPLINE_CAMERA"};

}  // namespace

std::uint32_t cameraTypeOf(std::string_view name) {
  std::uint32_t h = 0;
  for (char c : name) {
    // Through unsigned char, a byte above 127 adds the same positive amount whether or not char is
    // signed.
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
    h += b;
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

bool Cameras::knownType(std::uint32_t type) {
  for (std::string_view name : knownTypeNames) {
    if (cameraTypeOf(name) == type) return true;
  }
  return false;
}

void Cameras::setRefuses(std::uint32_t type, bool refuses) {
  if (refuses) {
    refused_.insert(type);
  } else {
    refused_.erase(type);
  }
}

bool Cameras::refuses(std::uint32_t type) const { return refusesAll_ || refused_.count(type) > 0; }

Vec4 Cameras::gameplayPosition() const {
  // The position is worked out only when asked for, so without a player the answer is the one from
  // the last query that found one. With the player at the origin and yaw 90, the camera is at (4,
  // 0, 1.5).
  if (const Entity* player = world_.find(world_.player())) {
    double yaw = gameplayYaw_ * radiansPerDegree;
    // Forward at yaw h is (−sin h, cos h): the camera stands the other way from the player.
    lastGameplayPosition_ = {
        player->position.x + static_cast<float>(std::sin(yaw) * followDistance),
        player->position.y - static_cast<float>(std::cos(yaw) * followDistance),
        player->position.z + followHeight, 0};
  }
  return lastGameplayPosition_;
}

void Cameras::turnGameplay(float yawDegrees, float pitchDegrees) {
  // A turn of 30 from yaw 170 gives 200, which wraps to -160. The loops also bring back turns of
  // more than a full circle.
  gameplayYaw_ += yawDegrees;
  while (gameplayYaw_ > 180) gameplayYaw_ -= 360;
  while (gameplayYaw_ < -180) gameplayYaw_ += 360;
  gameplayPitch_ = std::fmax(-89.0f, std::fmin(89.0f, gameplayPitch_ + pitchDegrees));
}

int Cameras::create(std::uint32_t type) {
  // Tested before the counter moves, so an unknown type uses up no handle.
  if (!knownType(type)) return -1;
  int camera = nextCamera_++;
  scripts_[camera].type = type;
  return camera;
}

const Cameras::ScriptCamera* Cameras::find(int camera) const {
  auto it = scripts_.find(camera);
  return it == scripts_.end() ? nullptr : &it->second;
}

Cameras::ScriptCamera* Cameras::find(int camera) {
  auto it = scripts_.find(camera);
  return it == scripts_.end() ? nullptr : &it->second;
}

void Cameras::setActive(int camera, bool active) {
  if (ScriptCamera* script = find(camera)) {
    script->active = active;
    // Activating a camera that is already active stamps it again and so brings it in front of the
    // others.
    if (active) script->activatedAt = ++activations_;
  }
}

// If this camera was on screen, the choice falls to the remaining active ones. Pointers that find
// gave for it are dead afterwards.
void Cameras::destroy(int camera) { scripts_.erase(camera); }

const Cameras::ScriptCamera* Cameras::renderedScript() const {
  if (!renderScripts_) return nullptr;
  const ScriptCamera* latest = nullptr;
  for (const auto& [handle, script] : scripts_) {
    if (script.active && (!latest || script.activatedAt > latest->activatedAt)) latest = &script;
  }
  // Refusal is tested on the latest camera only. If camera 0 was activated first and camera 1, of
  // a refused type, second, the gameplay camera shows, not camera 0.
  if (!latest || refuses(latest->type)) return nullptr;
  return latest;
}

bool Cameras::rendering(int camera) const {
  const ScriptCamera* shown = renderedScript();
  // The null test comes first because find gives null for an unknown handle, which would otherwise
  // equal a null `shown` and read as rendering.
  return shown && shown == find(camera);
}

Vec4 Cameras::renderedPosition() const {
  const ScriptCamera* shown = renderedScript();
  return shown ? shown->position : gameplayPosition();
}

Vec4 Cameras::renderedRotation() const {
  const ScriptCamera* shown = renderedScript();
  return shown ? shown->rotation : gameplayRotation();
}

float Cameras::renderedFov() const {
  const ScriptCamera* shown = renderedScript();
  return shown ? shown->fov : gameplayFov_;
}

}  // namespace sim
