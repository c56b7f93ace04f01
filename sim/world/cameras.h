#pragma once
// The game's cameras: the gameplay camera that follows the player, the script cameras a script
// creates by type, and which of them the screen shows. A game build may refuse to render script
// cameras of some types: then the screen stays on the gameplay camera and the rendering flag reads
// 0. Angles are held in degrees here; the camera natives take and give them in the unit
// `degrees()` names.

#include <cstdint>
#include <map>
#include <set>
#include <string_view>

#include "platform/game_types.h"

namespace sim {

class World;

// A camera type's identifier as the game makes it from its name (one-at-a-time, case-folded).
std::uint32_t cameraTypeOf(std::string_view name);

class Cameras {
 public:
  explicit Cameras(const World& world) : world_(world) {}

  // --- options -------------------------------------------------------------------------------
  // The unit of the camera natives' angles: degrees, or radians (the default).
  void setDegrees(bool degrees) { degrees_ = degrees; }
  bool degrees() const { return degrees_; }
  // Script cameras of the type (or of every type) are created but never rendered.
  void setRefuses(std::uint32_t type, bool refuses);
  void setRefusesAll(bool refuses) { refusesAll_ = refuses; }
  bool refuses(std::uint32_t type) const;
  static bool knownType(std::uint32_t type);

  // --- the gameplay camera -------------------------------------------------------------------
  // Behind the player along the camera's heading and above it; where it was last while there is
  // no player.
  Vec4 gameplayPosition() const;
  Vec4 gameplayRotation() const { return {gameplayPitch_, 0, gameplayYaw_, 0}; }  // degrees
  // What the player's mouse or stick does to it: yaw wraps, pitch stops at ±89.
  void turnGameplay(float yawDegrees, float pitchDegrees);
  static constexpr float followDistance = 4.0f;
  static constexpr float followHeight = 1.5f;

  // --- script cameras ------------------------------------------------------------------------
  struct ScriptCamera {
    std::uint32_t type = 0;
    bool active = false;
    Vec4 position;
    Vec4 rotation;  // pitch, roll, yaw in degrees
    float fov = 50;
    std::uint64_t activatedAt = 0;  // order of the last activation: the latest active one renders
  };
  // A handle ≥ 0 for a type the game knows, −1 otherwise. Handles are never reused.
  int create(std::uint32_t type);
  const ScriptCamera* find(int camera) const;
  ScriptCamera* find(int camera);
  void setActive(int camera, bool active);
  void destroy(int camera);
  std::size_t scriptCameraCount() const { return scripts_.size(); }
  void renderScriptCameras(bool on) { renderScripts_ = on; }
  bool renderingScriptCameras() const { return renderScripts_; }
  // The camera is the one the screen shows now.
  bool rendering(int camera) const;

  // --- what the screen shows -----------------------------------------------------------------
  Vec4 renderedPosition() const;
  Vec4 renderedRotation() const;  // degrees
  float renderedFov() const;
  // The script camera on screen, or null when the gameplay camera is.
  const ScriptCamera* renderedScript() const;

  // --- streaming focus -----------------------------------------------------------------------
  void setFocus(Vec4 position) {
    focused_ = true;
    focus_ = position;
  }
  void clearFocus() { focused_ = false; }
  bool focused() const { return focused_; }
  Vec4 focus() const { return focus_; }

 private:
  const World& world_;
  bool degrees_ = false;
  bool refusesAll_ = false;
  std::set<std::uint32_t> refused_;

  mutable Vec4 lastGameplayPosition_;
  float gameplayYaw_ = 0;
  float gameplayPitch_ = 0;
  float gameplayFov_ = 50;

  std::map<int, ScriptCamera> scripts_;
  int nextCamera_ = 0;
  std::uint64_t activations_ = 0;
  bool renderScripts_ = false;

  bool focused_ = false;
  Vec4 focus_;
};

}  // namespace sim
