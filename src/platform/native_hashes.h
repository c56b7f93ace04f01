/*
 * Names the natives as typed constants, which natives.cpp turns back into numbers when it begins a
 * call through `nativeInit`. The values are plain data with no logic behind them: a wrong digit
 * still compiles and shows up at run time, when the host is asked for a different native.
 */
#pragma once
// The game natives the editor calls, by their 64-bit hash. This is the one table of them.

#include <cstdint>

// The 64-bit underlying type is needed because the values don't fit in 32 bits. The scoped form
// keeps names such as `entityPosition` from clashing with the wrapper functions of the same name.
enum class NativeHash : std::uint64_t {
  // Queries
  playerPed = 0x6471f11ff69d8a77,
  entityExists = 0xd1f0e9882bd42914,
  entityPosition = 0x6c660bb25792a0f9,
  entityRotation = 0x3cd34b701f635079,
  entityHeading = 0x91d0aaf83dcf226a,
  entityModel = 0x6def2c9a2589560c,
  offsetToWorld = 0x4f1ed7b7e7660cd7,
  isPed = 0xd225b15a307e896e,
  isVehicle = 0xa03313b33c26950b,
  isPlayer = 0x73934974edacb3cb,
  // Changes
  setPosition = 0xf9f5fd94f97bc258,
  setRotation = 0x0121bbe16337ceb2,
  freeze = 0x294e68ab82610485,
  setCollision = 0xf6bac47309907df6,
  setVisible = 0x37b27ed0e86b4b03,
  setInvincible = 0x3bd903475a3c78c9,
  setCanBeDamaged = 0x46f179e0f2f92add,
  wakePhysics = 0x09931cbb0403bb8c,
  setAlpha = 0xe2618458f20896d4,
  resetAlpha = 0xb88626548bb4610b,
  keepEntity = 0xf7d1a79123e63d77,
  deletePed = 0x066c9a3a33f10ebf,
  deleteVehicle = 0x73b58f071df56f62,
  deleteObject = 0x42e65b68b32c7387,
  pedSettingA = 0x9268240b607556b2,
  pedSettingB = 0xf043fd1068e2c789,
  // Vehicles
  seatCount = 0xea19d1f9563aa0e3,
  pedInSeat = 0x8f49ac9944bf22dd,
  leaveVehicle = 0x834cdf67555cb075,
  // Models and the world
  requestModel = 0x9db903cf05d701c5,
  modelLoaded = 0x622a2e49ed7c4747,
  modelDimensions = 0x2fab58182347222a,
  hideWorldModel = 0x04c3bbd9f967b74c,
  unhideWorldModel = 0x8909dec5c0c7567a,
  groundHeight = 0x9ce61954d5d63565,
  startRayTest = 0x5ce1aa79c886f927,
  rayTestResult = 0xaef704e212175383,
  // Cameras
  gameplayCameraPosition = 0xf467a691a6acdfdf,
  gameplayCameraRotation = 0xa7d6a859fdad2d4a,
  renderedCameraPosition = 0x13d4be90acad1fda,
  renderedCameraRotation = 0x7a22d9359fd97a42,
  renderedCameraFov = 0xe1af7095fb508868,
  createCamera = 0x15b993b9a8320786,
  setCameraActive = 0x9ec7ff3778d6a435,
  destroyCamera = 0x2802aebab1981f49,
  renderScriptCameras = 0x1b6bd1b0ccd7ee98,
  setCameraPosition = 0x611b6219061182be,
  setCameraRotation = 0xf52878e69c20597e,
  setCameraFov = 0x77262bd6d89991a6,
  cameraRendering = 0x3ac92c60bbea0759,
  setFocus = 0x99babf1dda091077,
  clearFocus = 0x1b6c104179335083,
  // Task path
  taskCreateObject = 0xb5d931480f975ee7,
  taskCreatePed = 0x84fac91ed5fe7b56,
  taskCreateVehicle = 0xe964952958def7b3,
};

// Kept by hand, so adding or removing an entry means changing it too: 10 queries, 16 changes, 3
// vehicle, 8 model and world, 15 camera and 3 task natives make 55.
inline constexpr int nativeCount = 55;
