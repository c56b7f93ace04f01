#pragma once
// The editor's own camera pose, flown by mouse, keys and stick, shown through a script camera of
// the game, with no-clip (the invisible player carried along) when no script camera renders.

#include <cstdint>
#include <string_view>

#include "platform/game_types.h"

namespace qor {

enum class CameraMode : int { off = 0, fly = 1, noClip = 2 };

CameraMode cameraMode();
Vec4 cameraPosition();  // metres, fourth lane 0
float cameraYaw();      // degrees, [-180, 180]; 0 looks along +y, positive turns left
float cameraPitch();    // degrees, [-89, 89]; positive looks up
void setCameraPose(Vec4 position, float yaw, float pitch);
Vec4 returnPosition();  // where the player goes back to when the editor closes in no-clip
void setReturnPosition(Vec4 position);
bool padFast();
void setPadFast(bool on);
bool cameraConfirmed();  // the current script camera passed its render check

// A camera type's identifier: the one-at-a-time hash of its name, A to Z folded to lower case.
std::uint32_t cameraTypeHash(std::string_view name);

// Off, with the pose of load time. The game is not touched: a script camera of the game stays.
void resetCamera();

// Saves the return position, takes the pose from the game camera and starts the fly camera, or
// falls back to no-clip. True when a script camera was created.
bool startFlyCamera();
// Look and flight for one frame.
void updateFlyCamera(float dt, bool menuShown);
// The fly camera's per-frame update and render check, or the no-clip step.
void cameraFrame(double now);
// Writes the pose into the script camera (fly camera mode only).
void applyCamera();
// Removes the script camera (leaving the editor), puts `player` back at the return position when
// it flew in no-clip, and sets the mode to off.
void stopCamera(EntityHandle player);
// The forward unit vector of the view (fourth lane 0).
Vec4 viewDirection();
// The camera point other subsystems measure from: the pose, or in no-clip the game's camera.
Vec4 viewPosition();

}  // namespace qor
