#pragma once
// The world's answers to the natives, one handler each, as the native table lists them. Words are
// read as the game reads them; queries about an entity that doesn't exist answer zeros and changes
// to one do nothing, as in the game.

#include "world/native_table.h"

namespace sim::handlers {

// Entities (entity_natives.cpp)
void playerPed(World& world, NativeCall& call);
void entityExists(World& world, NativeCall& call);
void entityPosition(World& world, NativeCall& call);
void entityRotation(World& world, NativeCall& call);
void entityHeading(World& world, NativeCall& call);
void entityModel(World& world, NativeCall& call);
void offsetToWorld(World& world, NativeCall& call);
void isPed(World& world, NativeCall& call);
void isVehicle(World& world, NativeCall& call);
void isPlayer(World& world, NativeCall& call);
void setPosition(World& world, NativeCall& call);
void setRotation(World& world, NativeCall& call);
void freeze(World& world, NativeCall& call);
void setCollision(World& world, NativeCall& call);
void setVisible(World& world, NativeCall& call);
void setInvincible(World& world, NativeCall& call);
void setCanBeDamaged(World& world, NativeCall& call);
void wakePhysics(World& world, NativeCall& call);
void setAlpha(World& world, NativeCall& call);
void resetAlpha(World& world, NativeCall& call);
void keepEntity(World& world, NativeCall& call);
void deletePed(World& world, NativeCall& call);
void deleteVehicle(World& world, NativeCall& call);
void deleteObject(World& world, NativeCall& call);
void pedSettingA(World& world, NativeCall& call);
void pedSettingB(World& world, NativeCall& call);
void seatCount(World& world, NativeCall& call);
void pedInSeat(World& world, NativeCall& call);
void leaveVehicle(World& world, NativeCall& call);

// Models (model_natives.cpp)
void requestModel(World& world, NativeCall& call);
void modelLoaded(World& world, NativeCall& call);
void modelDimensions(World& world, NativeCall& call);

// World-model hides (hide_natives.cpp)
void hideWorldModel(World& world, NativeCall& call);
void unhideWorldModel(World& world, NativeCall& call);

// Cameras (camera_natives.cpp)
void gameplayCameraPosition(World& world, NativeCall& call);
void gameplayCameraRotation(World& world, NativeCall& call);
void renderedCameraPosition(World& world, NativeCall& call);
void renderedCameraRotation(World& world, NativeCall& call);
void renderedCameraFov(World& world, NativeCall& call);
void createCamera(World& world, NativeCall& call);
void setCameraActive(World& world, NativeCall& call);
void destroyCamera(World& world, NativeCall& call);
void renderScriptCameras(World& world, NativeCall& call);
void setCameraPosition(World& world, NativeCall& call);
void setCameraRotation(World& world, NativeCall& call);
void setCameraFov(World& world, NativeCall& call);
void cameraRendering(World& world, NativeCall& call);
void setFocus(World& world, NativeCall& call);
void clearFocus(World& world, NativeCall& call);

// The ground and ray tests (ray_natives.cpp)
void groundHeight(World& world, NativeCall& call);
void startRayTest(World& world, NativeCall& call);
void rayTestResult(World& world, NativeCall& call);

// Tasks (task_natives.cpp)
void taskCreateObject(World& world, NativeCall& call);
void taskCreatePed(World& world, NativeCall& call);
void taskCreateVehicle(World& world, NativeCall& call);

}  // namespace sim::handlers
