#pragma once
// One typed call per game native the editor uses. Each pushes exactly the words the game expects and
// reads its result; nothing else in the plug-in talks to nativeInit, nativePush64 or nativeCall.
// Rotations here are in the game's own unit (see rotation units in the bridge); camera angles in
// the unit `camera_degrees` names.

#include <cstdint>

#include "platform/game_types.h"

namespace qor::natives {

// Queries
EntityHandle playerPed();  // zero without a player
bool entityExists(EntityHandle entity);
Vec4 entityPosition(EntityHandle entity);
Vec4 entityRotation(EntityHandle entity);  // pitch, roll, yaw (order 2)
float entityHeading(EntityHandle entity);  // radians
ModelKey entityModel(EntityHandle entity);
Vec4 offsetToWorld(EntityHandle entity, Vec4 offset);
bool isPed(EntityHandle entity);
bool isVehicle(EntityHandle entity);
bool isPlayer(EntityHandle entity);

// Changes
void setEntityPosition(EntityHandle entity, Vec4 position);
void setEntityRotation(EntityHandle entity, Vec4 rotation);
void freezeEntity(EntityHandle entity, bool frozen);
// `second` is the game's own second switch, passed as callers give it.
void setEntityCollision(EntityHandle entity, bool collision, bool second);
void setEntityVisible(EntityHandle entity, bool visible);
void setEntityInvincible(EntityHandle entity, bool invincible);
void setEntityCanBeDamaged(EntityHandle entity, bool canBeDamaged);
void wakePhysics(EntityHandle entity);
void setEntityAlpha(EntityHandle entity, int alpha);
void resetEntityAlpha(EntityHandle entity);
void keepEntity(EntityHandle entity);
// The delete calls take the address of a handle, which the game may clear.
void deletePed(EntityHandle* entity);
void deleteVehicle(EntityHandle* entity);
void deleteObject(EntityHandle* entity);
void pedSettingA(EntityHandle ped);
void pedSettingB(EntityHandle ped);

// Vehicles
int seatCount(EntityHandle vehicle);
EntityHandle pedInSeat(EntityHandle vehicle, int seat);  // seat −1 is the driver
void leaveVehicle(EntityHandle ped);

// Models and the world
void requestModel(ModelKey model);
bool modelLoaded(ModelKey model);
void modelDimensions(ModelKey model, Vec4* min, Vec4* max);
void hideWorldModel(Vec4 position, float radius, ModelKey model);
void unhideWorldModel(Vec4 position, float radius, ModelKey model);
bool groundHeight(Vec4 position, float* height);
int startRayTest(Vec4 from, Vec4 to, int flags, EntityHandle ignore);
// Returns the status (2 = done); fills the hit flag, point, normal and entity.
int rayTestResult(int test, int* hit, Vec4* point, Vec4* normal, EntityHandle* entity);

// Cameras
Vec4 gameplayCameraPosition();
Vec4 gameplayCameraRotation();  // pitch, roll, yaw (order 2)
Vec4 renderedCameraPosition();
Vec4 renderedCameraRotation();  // pitch, roll, yaw (order 2)
float renderedCameraFov();
int createCamera(std::uint32_t type);  // negative when it failed
void setCameraActive(int camera, bool active);
void destroyCamera(int camera);
void renderScriptCameras(bool on);
void setCameraPosition(int camera, Vec4 position);
void setCameraRotation(int camera, Vec4 rotation);
void setCameraFov(int camera, float fov);
bool cameraRendering(int camera);
void setFocus(Vec4 position);
void clearFocus();

// Task path: each returns the first word of the result, the task's address.
std::uint64_t taskCreateObject(ModelKey model, Vec4 position, std::uint32_t taskType);
std::uint64_t taskCreatePed(ModelKey model, Vec4 position, float headingRadians,
                            std::uint32_t taskType);
std::uint64_t taskCreateVehicle(ModelKey model, Vec4 position, float headingRadians,
                                std::uint32_t taskType);

}  // namespace qor::natives
