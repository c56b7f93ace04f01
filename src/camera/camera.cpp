#include "camera/camera.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/angle.h"
#include "base/log.h"
#include "input/bindings.h"
#include "input/input.h"
#include "platform/natives.h"
#include "storage/settings.h"

namespace qor {
namespace {

// A camera that hasn't shown itself this long after its creation is taken as refused.
constexpr double renderCheckDelay = 0.4;
// The rendered camera this close to the pose is ours, whatever the rendering flag says.
constexpr float renderedNear = 2.0f;
constexpr float metresPerSecond = 12.0f;
// People press Ctrl about a tenth of a second before the letter of a shortcut: Ctrl flies down
// only once held this long with no shortcut's letter.
constexpr float ctrlFlyDelay = 0.25f;

// The fly camera and no-clip, from load to unload: used from the editor's opening to its closing;
// the pose survives closing so the next opening may start from the game camera again.
struct CameraState {
  CameraMode mode = CameraMode::off;
  int scriptCamera = -1;
  bool cameraConfirmed = false;
  double renderCheckTime = 0;
  std::vector<std::uint32_t> cameraTypes;
  std::size_t nextCameraType = 0;
  std::uint32_t typeTried = 0;
  Vec4 position;
  float yaw = 0;
  float pitch = 0;
  Vec4 returnPosition;
  Vec4 lookPrevious;
  bool lookPreviousValid = false;
  bool padFast = false;
  // This Ctrl hold: how long, whether a shortcut's letter went down in it, and whether S, the
  // letter that also flies back, went down in it and is still held.
  float ctrlHeldSeconds = 0;
  bool ctrlChorded = false;
  bool chordS = false;
};
CameraState camera;

// Whether one of the Ctrl shortcuts' letters is held, Shift or not.
bool shortcutLetterHeld() {
  for (const CtrlShortcut& shortcut : ctrlShortcuts) {
    if (keyHeld(shortcut.key)) return true;
  }
  return false;
}

float clampPitch(float pitch) { return std::fmax(-89.0f, std::fmin(89.0f, pitch)); }

// The game's camera calls speak degrees or radians, as `camera_degrees` says. What they give back
// is wrapped, so a broken angle of the game's reads as 0 instead of spreading through the pose.
float toDegrees(float gameAngle) {
  return wrapDegrees(settings().camera_degrees ? gameAngle : gameAngle / degreeFactor);
}
float toGame(float degrees) {
  return settings().camera_degrees ? degrees : degrees * degreeFactor;
}

Vec4 forward(float yawRadians, float pitchRadians) {
  return {-std::sin(yawRadians) * std::cos(pitchRadians),
          std::cos(yawRadians) * std::cos(pitchRadians), std::sin(pitchRadians), 0};
}

float distance(Vec4 a, Vec4 b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

int heldAxis(int plus, int minus) { return (keyHeld(plus) ? 1 : 0) - (keyHeld(minus) ? 1 : 0); }

// Creates and shows a camera of the next type the game creates; false once the list is used up.
bool tryNextCameraType() {
  int created = -1;
  while (created < 0) {
    if (camera.nextCameraType >= camera.cameraTypes.size()) return false;
    camera.typeTried = camera.cameraTypes[camera.nextCameraType++];
    created = natives::createCamera(camera.typeTried);
  }
  camera.scriptCamera = created;
  natives::setCameraActive(created, true);
  applyCamera();
  natives::renderScriptCameras(true);
  camera.cameraConfirmed = false;
  camera.renderCheckTime = clockSeconds() + renderCheckDelay;
  log("camera: trying type 0x%08X", camera.typeTried);
  return true;
}

void dropScriptCamera() {
  natives::setCameraActive(camera.scriptCamera, false);
  natives::destroyCamera(camera.scriptCamera);
  camera.scriptCamera = -1;
}

void renderCheck() {
  Vec4 shown = natives::renderedCameraPosition();
  // The pose starts where the game's camera is, so nearness proves something only once the two
  // are apart: a refused camera leaves the game's camera on screen, right at an unflown pose.
  bool nearPose = distance(shown, camera.position) < renderedNear &&
                  distance(natives::gameplayCameraPosition(), camera.position) >= renderedNear;
  if (natives::cameraRendering(camera.scriptCamera) || nearPose) {
    camera.cameraConfirmed = true;
    log("camera: type 0x%08X renders", camera.typeTried);
    return;
  }
  dropScriptCamera();
  if (tryNextCameraType()) return;
  natives::renderScriptCameras(false);
  natives::clearFocus();
  camera.mode = CameraMode::noClip;
  log("camera: no script camera rendered: no-clip mode");
  notify("the fly camera didn't start: using no-clip (your character flies, invisible)");
}

}  // namespace

std::uint32_t cameraTypeHash(std::string_view name) {
  std::uint32_t h = 0;
  for (char c : name) {
    auto b = static_cast<std::uint8_t>(c);
    if (b >= 'A' && b <= 'Z') b = static_cast<std::uint8_t>(b - 'A' + 'a');
    h += b;
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

void resetCamera() { camera = CameraState{}; }

CameraMode cameraMode() { return camera.mode; }
Vec4 cameraPosition() { return camera.position; }
float cameraYaw() { return camera.yaw; }
float cameraPitch() { return camera.pitch; }
bool cameraConfirmed() { return camera.cameraConfirmed; }

void setCameraPose(Vec4 position, float yaw, float pitch) {
  camera.position = {position.x, position.y, position.z, 0};
  camera.yaw = wrapDegrees(yaw);
  camera.pitch = clampPitch(pitch);
}

Vec4 returnPosition() { return camera.returnPosition; }
void setReturnPosition(Vec4 position) { camera.returnPosition = position; }
bool padFast() { return camera.padFast; }
void setPadFast(bool on) { camera.padFast = on; }

bool startFlyCamera() {
  camera.returnPosition = natives::entityPosition(natives::playerPed());
  camera.position = natives::gameplayCameraPosition();
  camera.position.w = 0;
  Vec4 r = natives::gameplayCameraRotation();
  camera.yaw = toDegrees(r.z);
  camera.pitch = toDegrees(r.x);
  camera.lookPreviousValid = false;
  // The first type twice: some builds render it only at the second try.
  camera.cameraTypes = {0x019286A9u, cameraTypeHash("DEFAULT_SCRIPTED_CAMERA"),
                        cameraTypeHash("DEFAULT_SCRIPTED_FLY_CAMERA")};
  camera.nextCameraType = 0;
  camera.mode = CameraMode::fly;
  bool created = tryNextCameraType();
  if (!created) camera.mode = CameraMode::noClip;
  return created;
}

void applyCamera() {
  if (camera.mode != CameraMode::fly || camera.scriptCamera < 0) return;
  natives::setCameraPosition(camera.scriptCamera, camera.position);
  natives::setCameraRotation(camera.scriptCamera,
                             Vec4{toGame(camera.pitch), 0, toGame(camera.yaw), 0});
  natives::setCameraFov(camera.scriptCamera, settings().fov);
}

void updateFlyCamera(float dt, bool menuShown) {
  const Settings& s = settings();
  float invert = s.invert_y ? -1.0f : 1.0f;
  float dx = 0;
  float dy = 0;
  if (mouseLook(dx, dy)) {
    camera.yaw -= dx * 0.05f * s.mouse_sensitivity;
    camera.pitch -= dy * 0.05f * s.mouse_sensitivity * invert;
  } else {
    // Without the raw mouse the game still turns its own camera: follow how far it turned.
    Vec4 r = natives::gameplayCameraRotation();
    r = {toDegrees(r.x), toDegrees(r.y), toDegrees(r.z), 0};
    if (camera.lookPreviousValid) {
      camera.yaw += wrapDegrees(r.z - camera.lookPrevious.z);
      camera.pitch += r.x - camera.lookPrevious.x;
    }
    camera.lookPrevious = r;
    camera.lookPreviousValid = true;
  }
  camera.yaw -= padRightX() * 130 * s.mouse_sensitivity * dt;
  camera.pitch += padRightY() * 90 * s.mouse_sensitivity * dt * invert;
  if (!menuShown) {  // the menu takes the arrows while it is shown
    camera.yaw += static_cast<float>(heldAxis(keyLeft, keyRight)) * 90 * dt;
    camera.pitch += static_cast<float>(heldAxis(keyUp, keyDown)) * 90 * dt;
  }
  camera.yaw = wrapDegrees(camera.yaw);
  camera.pitch = clampPitch(camera.pitch);

  // A Ctrl that becomes a shortcut, however its keys overlap in time, moves nothing: not down
  // before the letter, nor back on S after Ctrl went up first.
  bool ctrl = keyHeld(keyCtrl);
  if (ctrl) {
    camera.ctrlHeldSeconds += dt;
    if (shortcutLetterHeld()) camera.ctrlChorded = true;
    if (keyHeld(keyS)) camera.chordS = true;
  } else {
    camera.ctrlHeldSeconds = 0;
    camera.ctrlChorded = false;
  }
  if (!keyHeld(keyS)) camera.chordS = false;
  bool ctrlFlies = ctrl && !camera.ctrlChorded && camera.ctrlHeldSeconds > ctrlFlyDelay;
  bool back = keyHeld(keyS) && !camera.chordS;
  float f = static_cast<float>((keyHeld(keyW) ? 1 : 0) - (back ? 1 : 0));
  float r = static_cast<float>(heldAxis(keyD, keyA));
  float u = static_cast<float>((keyHeld(keySpace) || keyHeld(keyE) ? 1 : 0) -
                               (ctrlFlies || keyHeld(keyQ) ? 1 : 0));
  if (ctrlShortcutHeld()) f = 0;  // W with Ctrl+S held: the save, not a flight
  f += padLeftY();
  r += padLeftX();
  u += padRightTrigger() - padLeftTrigger();
  float speed = metresPerSecond * s.camera_speed *
                (keyHeld(keyShift) || camera.padFast ? 4.0f : 1.0f) * (keyHeld(keyAlt) ? 0.2f : 1.0f);
  float step = speed * dt;
  float y = camera.yaw * degreeFactor;
  float p = camera.pitch * degreeFactor;
  camera.position.x += (std::cos(y) * r - std::sin(y) * std::cos(p) * f) * step;
  camera.position.y += (std::cos(p) * std::cos(y) * f + std::sin(y) * r) * step;
  camera.position.z += (std::sin(p) * f + u) * step;
}

void cameraFrame(double now) {
  if (camera.mode == CameraMode::fly) {
    applyCamera();
    natives::setFocus(camera.position);
    if (!camera.cameraConfirmed && now >= camera.renderCheckTime) renderCheck();
  } else if (camera.mode == CameraMode::noClip) {
    EntityHandle player = natives::playerPed();
    if (player.isZero()) return;
    natives::setEntityCollision(player, false, false);
    natives::setEntityPosition(player, camera.position);
  }
}

void stopCamera(EntityHandle player) {
  if (camera.mode == CameraMode::fly) {
    if (camera.scriptCamera >= 0) dropScriptCamera();
    camera.scriptCamera = -1;
    natives::renderScriptCameras(false);
  }
  natives::clearFocus();
  if (camera.mode == CameraMode::noClip && !player.isZero()) {
    natives::setEntityPosition(player, camera.returnPosition);
  }
  camera.mode = CameraMode::off;
}

Vec4 viewDirection() {
  if (camera.mode == CameraMode::noClip) {
    Vec4 r = natives::gameplayCameraRotation();
    return forward(toDegrees(r.z) * degreeFactor, toDegrees(r.x) * degreeFactor);
  }
  return forward(camera.yaw * degreeFactor, camera.pitch * degreeFactor);
}

Vec4 viewPosition() {
  if (camera.mode == CameraMode::noClip) return natives::gameplayCameraPosition();
  return camera.position;
}

}  // namespace qor
