/*
 * Ties each native's hash to its word count and to the handler that answers it. A call goes from
 * its hash through findNative to a row, and the row's handler picks its arguments out of a
 * NativeCall by index. Those reads aren't checked, so a row's count must cover the highest word
 * its handler uses: "ray test result" takes 6 and reads words 0 to 4. The task create handlers
 * also take the type index from the last word collected, which for an object's 11 words is word
 * 10.
 */
#include "world/native_table.h"

#include <algorithm>
#include <array>

#include "world/handlers.h"

namespace sim {
namespace {

// Word counts are the game's; the editor must push exactly these.
std::array<NativeInfo, 55> table = {{
    {0x6471f11ff69d8a77, "player ped", 0, handlers::playerPed},
    {0xd1f0e9882bd42914, "entity exists", 2, handlers::entityExists},
    {0x6c660bb25792a0f9, "entity position", 3, handlers::entityPosition},
    {0x3cd34b701f635079, "entity rotation", 3, handlers::entityRotation},
    {0x91d0aaf83dcf226a, "entity heading", 2, handlers::entityHeading},
    {0x6def2c9a2589560c, "entity model", 2, handlers::entityModel},
    {0x4f1ed7b7e7660cd7, "offset to world", 4, handlers::offsetToWorld},
    {0xd225b15a307e896e, "is ped", 2, handlers::isPed},
    {0xa03313b33c26950b, "is vehicle", 2, handlers::isVehicle},
    {0x73934974edacb3cb, "is player", 2, handlers::isPlayer},
    {0xf9f5fd94f97bc258, "set position", 9, handlers::setPosition},
    {0x0121bbe16337ceb2, "set rotation", 6, handlers::setRotation},
    {0x294e68ab82610485, "freeze", 3, handlers::freeze},
    {0xf6bac47309907df6, "set collision", 5, handlers::setCollision},
    {0x37b27ed0e86b4b03, "set visible", 3, handlers::setVisible},
    {0x3bd903475a3c78c9, "set invincible", 3, handlers::setInvincible},
    {0x46f179e0f2f92add, "set can be damaged", 3, handlers::setCanBeDamaged},
    {0x09931cbb0403bb8c, "wake physics", 3, handlers::wakePhysics},
    {0xe2618458f20896d4, "set alpha", 4, handlers::setAlpha},
    {0xb88626548bb4610b, "reset alpha", 2, handlers::resetAlpha},
    {0xf7d1a79123e63d77, "keep entity", 4, handlers::keepEntity},
    {0x066c9a3a33f10ebf, "delete ped", 1, handlers::deletePed},
    {0x73b58f071df56f62, "delete vehicle", 1, handlers::deleteVehicle},
    {0x42e65b68b32c7387, "delete object", 1, handlers::deleteObject},
    {0x9268240b607556b2, "ped setting A", 3, handlers::pedSettingA},
    {0xf043fd1068e2c789, "ped setting B", 3, handlers::pedSettingB},
    {0xea19d1f9563aa0e3, "seat count", 2, handlers::seatCount},
    {0x8f49ac9944bf22dd, "ped in seat", 3, handlers::pedInSeat},
    {0x834cdf67555cb075, "leave vehicle", 4, handlers::leaveVehicle},
    {0x9db903cf05d701c5, "request model", 2, handlers::requestModel},
    {0x622a2e49ed7c4747, "model loaded", 1, handlers::modelLoaded},
    {0x2fab58182347222a, "model dimensions", 3, handlers::modelDimensions},
    {0x04c3bbd9f967b74c, "hide world model", 6, handlers::hideWorldModel},
    {0x8909dec5c0c7567a, "unhide world model", 5, handlers::unhideWorldModel},
    {0x9ce61954d5d63565, "ground height", 4, handlers::groundHeight},
    {0x5ce1aa79c886f927, "start ray test", 8, handlers::startRayTest},
    {0xaef704e212175383, "ray test result", 6, handlers::rayTestResult},
    {0xf467a691a6acdfdf, "gameplay camera position", 0, handlers::gameplayCameraPosition},
    {0xa7d6a859fdad2d4a, "gameplay camera rotation", 1, handlers::gameplayCameraRotation},
    {0x13d4be90acad1fda, "rendered camera position", 0, handlers::renderedCameraPosition},
    {0x7a22d9359fd97a42, "rendered camera rotation", 1, handlers::renderedCameraRotation},
    {0xe1af7095fb508868, "rendered camera fov", 0, handlers::renderedCameraFov},
    {0x15b993b9a8320786, "create camera", 2, handlers::createCamera},
    {0x9ec7ff3778d6a435, "set camera active", 2, handlers::setCameraActive},
    {0x2802aebab1981f49, "destroy camera", 2, handlers::destroyCamera},
    {0x1b6bd1b0ccd7ee98, "render script cameras", 6, handlers::renderScriptCameras},
    {0x611b6219061182be, "set camera position", 4, handlers::setCameraPosition},
    {0xf52878e69c20597e, "set camera rotation", 5, handlers::setCameraRotation},
    {0x77262bd6d89991a6, "set camera fov", 2, handlers::setCameraFov},
    {0x3ac92c60bbea0759, "camera rendering", 1, handlers::cameraRendering},
    {0x99babf1dda091077, "set focus", 4, handlers::setFocus},
    {0x1b6c104179335083, "clear focus", 0, handlers::clearFocus},
    {0xb5d931480f975ee7, "task create object", 11, handlers::taskCreateObject},
    {0x84fac91ed5fe7b56, "task create ped", 14, handlers::taskCreatePed},
    {0xe964952958def7b3, "task create vehicle", 14, handlers::taskCreateVehicle},
}};

}  // namespace

// Compares whole 64-bit hashes from the first row on, at most 55 of them, so the rows need no
// particular order. If two rows shared a hash, the earlier one would answer.
const NativeInfo* findNative(std::uint64_t hash) {
  auto it = std::find_if(table.begin(), table.end(),
                         [hash](const NativeInfo& info) { return info.hash == hash; });
  // Points into the static table, not at a copy: it stays valid for the whole run and the caller
  // doesn't own it. An unknown hash gives null, which has to be ruled out before the row is used.
  return it == table.end() ? nullptr : &*it;
}

// The array's declared length, which has to change along with the rows: one row too many doesn't
// compile, while one too few leaves a zeroed row, with null name and handler, that is still
// counted here.
int nativeTableSize() { return static_cast<int>(table.size()); }

// index runs from 0 to nativeTableSize() - 1, in the order the rows are written. It isn't checked,
// and a negative one turns into a huge position.
const NativeInfo& nativeAt(int index) { return table[static_cast<std::size_t>(index)]; }

}  // namespace sim
