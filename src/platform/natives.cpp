/*
 * Wraps the natives in typed functions, each of which builds a short-lived `Call`, chains the
 * arguments and ends with a result reader or `run`. The chain begins, fills and runs one call held
 * by the host, so its order is the native's argument order and it must finish before another
 * starts. The compiler can't check a chain against the native, so word count and result type have
 * to be right here. Literal numbers in the chains are fixed arguments that callers can't choose.
 */
#include "platform/natives.h"

#include <bit>
#include <cstring>

#include "platform/host.h"
#include "platform/native_hashes.h"

namespace qor::natives {
namespace {

// Builds one call: integers, booleans and floats fill the low 32 bits of a word, handles and
// vectors take two words, low half first.
class Call {
 public:
  // Begins the host's call at once. The object itself holds no data, so the words that follow go
  // to the call begun last; running another native in the middle of a chain would mix the two.
  explicit Call(NativeHash hash) { nativeInit(static_cast<std::uint64_t>(hash)); }

  Call& word(std::uint64_t value) {
    nativePush64(value);
    return *this;
  }
  // The cast to unsigned keeps the high half clear: -1 is pushed as 0x00000000FFFFFFFF, where
  // direct widening would set all 64 bits.
  Call& integer(std::int32_t value) { return word(static_cast<std::uint32_t>(value)); }
  Call& flag(bool value) { return word(value ? 1 : 0); }
  // Pushes the float's bit pattern, not a converted number: -1.0f becomes 0xBF800000.
  Call& real(float value) { return word(std::bit_cast<std::uint32_t>(value)); }
  Call& entity(EntityHandle e) { return word(e.lo).word(e.hi); }
  Call& vector(Vec4 v) { return word(pair(v.x, v.y)).word(pair(v.z, v.w)); }
  // The pointed-to storage must live until `run` or a result reader has made the call.
  Call& address(const void* p) { return word(reinterpret_cast<std::uintptr_t>(p)); }

  // Both halves are widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // pair(1, 2) is 0x400000003F800000, with 1.0f in the low half and 2.0f in the high half.
  static std::uint64_t pair(float low, float high) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(low)} |
           std::uint64_t{std::bit_cast<std::uint32_t>(high)} << 32;
  }

  void run() { nativeCall(); }

  // Runs the call, then copies the first `sizeof(T)` bytes from the returned address. T must be
  // trivially copyable, match what the native returns and be at most 16 bytes, or the copy would
  // read past the result.
  template <typename T>
  T result() {
    T value;
    std::memcpy(static_cast<void*>(&value), nativeCall(), sizeof value);
    return value;
  }
  bool flagResult() { return result<std::int32_t>() != 0; }
  // Looks at one byte, so whatever stands in the rest of the result can't turn false into true.
  // `isPlayer` and `modelLoaded` read their answers this way.
  bool byteResult() { return result<std::uint8_t>() != 0; }
};

}  // namespace

EntityHandle playerPed() { return Call(NativeHash::playerPed).result<EntityHandle>(); }

bool entityExists(EntityHandle entity) {
  return Call(NativeHash::entityExists).entity(entity).flagResult();
}

Vec4 entityPosition(EntityHandle entity) {
  return Call(NativeHash::entityPosition).entity(entity).integer(0).result<Vec4>();
}

Vec4 entityRotation(EntityHandle entity) {
  return Call(NativeHash::entityRotation).entity(entity).integer(2).result<Vec4>();
}

float entityHeading(EntityHandle entity) {
  return Call(NativeHash::entityHeading).entity(entity).result<float>();
}

ModelKey entityModel(EntityHandle entity) {
  return Call(NativeHash::entityModel).entity(entity).result<ModelKey>();
}

Vec4 offsetToWorld(EntityHandle entity, Vec4 offset) {
  return Call(NativeHash::offsetToWorld).entity(entity).vector(offset).result<Vec4>();
}

bool isPed(EntityHandle entity) { return Call(NativeHash::isPed).entity(entity).flagResult(); }

bool isVehicle(EntityHandle entity) {
  return Call(NativeHash::isVehicle).entity(entity).flagResult();
}

bool isPlayer(EntityHandle entity) {
  return Call(NativeHash::isPlayer).entity(entity).byteResult();
}

// Nine words: two for the handle, two for the vector and five fixed. The last must go through
// `real`, as integer(-1) would push 0xFFFFFFFF instead of 0xBF800000.
void setEntityPosition(EntityHandle entity, Vec4 position) {
  Call(NativeHash::setPosition)
      .entity(entity)
      .vector(position)
      .integer(0)
      .integer(0)
      .integer(0)
      .integer(0)
      .real(-1.0f)
      .run();
}

void setEntityRotation(EntityHandle entity, Vec4 rotation) {
  Call(NativeHash::setRotation).entity(entity).vector(rotation).integer(2).integer(1).run();
}

void freezeEntity(EntityHandle entity, bool frozen) {
  Call(NativeHash::freeze).entity(entity).flag(frozen).run();
}

void setEntityCollision(EntityHandle entity, bool collision, bool second) {
  Call(NativeHash::setCollision).entity(entity).flag(collision).flag(second).integer(0).run();
}

void setEntityVisible(EntityHandle entity, bool visible) {
  Call(NativeHash::setVisible).entity(entity).flag(visible).run();
}

void setEntityInvincible(EntityHandle entity, bool invincible) {
  Call(NativeHash::setInvincible).entity(entity).flag(invincible).run();
}

void setEntityCanBeDamaged(EntityHandle entity, bool canBeDamaged) {
  Call(NativeHash::setCanBeDamaged).entity(entity).flag(canBeDamaged).run();
}

void wakePhysics(EntityHandle entity) {
  Call(NativeHash::wakePhysics).entity(entity).integer(1).run();
}

void setEntityAlpha(EntityHandle entity, int alpha) {
  Call(NativeHash::setAlpha).entity(entity).integer(alpha).integer(0).run();
}

void resetEntityAlpha(EntityHandle entity) { Call(NativeHash::resetAlpha).entity(entity).run(); }

void keepEntity(EntityHandle entity) {
  Call(NativeHash::keepEntity).entity(entity).integer(1).integer(1).run();
}

// The three delete natives take the address of the handle instead of its two words, so the
// caller's variable has to be alive and writable during the call.
void deletePed(EntityHandle* entity) { Call(NativeHash::deletePed).address(entity).run(); }

void deleteVehicle(EntityHandle* entity) {
  Call(NativeHash::deleteVehicle).address(entity).run();
}

void deleteObject(EntityHandle* entity) { Call(NativeHash::deleteObject).address(entity).run(); }

void pedSettingA(EntityHandle ped) { Call(NativeHash::pedSettingA).entity(ped).integer(1).run(); }

void pedSettingB(EntityHandle ped) { Call(NativeHash::pedSettingB).entity(ped).integer(1).run(); }

int seatCount(EntityHandle vehicle) {
  return Call(NativeHash::seatCount).entity(vehicle).result<std::int32_t>();
}

EntityHandle pedInSeat(EntityHandle vehicle, int seat) {
  return Call(NativeHash::pedInSeat).entity(vehicle).integer(seat).result<EntityHandle>();
}

void leaveVehicle(EntityHandle ped) {
  Call(NativeHash::leaveVehicle).entity(ped).integer(0).integer(0).run();
}

void requestModel(ModelKey model) { Call(NativeHash::requestModel).word(model).integer(0).run(); }

bool modelLoaded(ModelKey model) { return Call(NativeHash::modelLoaded).word(model).byteResult(); }

// The corners come back through the pointers and nothing reports whether they were written; a
// caller that must know has to set known values first.
void modelDimensions(ModelKey model, Vec4* min, Vec4* max) {
  Call(NativeHash::modelDimensions).word(model).address(min).address(max).run();
}

void hideWorldModel(Vec4 position, float radius, ModelKey model) {
  Call(NativeHash::hideWorldModel)
      .vector(position)
      .real(radius)
      .word(model)
      .integer(1)
      .integer(1)
      .run();
}

void unhideWorldModel(Vec4 position, float radius, ModelKey model) {
  Call(NativeHash::unhideWorldModel).vector(position).real(radius).word(model).integer(0).run();
}

// The native takes a second address besides `height`. `scratch` gives it 16 bytes of valid storage
// for the length of the call, and its contents are dropped.
bool groundHeight(Vec4 position, float* height) {
  alignas(16) unsigned char scratch[16] = {};
  return Call(NativeHash::groundHeight)
      .vector(position)
      .address(height)
      .address(scratch)
      .flagResult();
}

int startRayTest(Vec4 from, Vec4 to, int flags, EntityHandle ignore) {
  return Call(NativeHash::startRayTest)
      .vector(from)
      .vector(to)
      .integer(flags)
      .entity(ignore)
      .integer(7)
      .result<std::int32_t>();
}

// `test` is the number `startRayTest` returned. The returned integer is separate from `*hit`,
// which comes back through its address along with the point, normal and entity.
int rayTestResult(int test, int* hit, Vec4* point, Vec4* normal, EntityHandle* entity) {
  return Call(NativeHash::rayTestResult)
      .integer(test)
      .address(hit)
      .address(point)
      .address(normal)
      .address(entity)
      .integer(0)
      .result<std::int32_t>();
}

Vec4 gameplayCameraPosition() { return Call(NativeHash::gameplayCameraPosition).result<Vec4>(); }

Vec4 gameplayCameraRotation() {
  return Call(NativeHash::gameplayCameraRotation).integer(2).result<Vec4>();
}

Vec4 renderedCameraPosition() { return Call(NativeHash::renderedCameraPosition).result<Vec4>(); }

Vec4 renderedCameraRotation() {
  return Call(NativeHash::renderedCameraRotation).integer(2).result<Vec4>();
}

float renderedCameraFov() { return Call(NativeHash::renderedCameraFov).result<float>(); }

int createCamera(std::uint32_t type) {
  return Call(NativeHash::createCamera).word(type).integer(0).result<std::int32_t>();
}

void setCameraActive(int camera, bool active) {
  Call(NativeHash::setCameraActive).integer(camera).flag(active).run();
}

void destroyCamera(int camera) { Call(NativeHash::destroyCamera).integer(camera).integer(0).run(); }

void renderScriptCameras(bool on) {
  Call(NativeHash::renderScriptCameras)
      .flag(on)
      .integer(0)
      .integer(0)
      .integer(1)
      .integer(0)
      .integer(0)
      .run();
}

void setCameraPosition(int camera, Vec4 position) {
  Call(NativeHash::setCameraPosition).integer(camera).vector(position).integer(0).run();
}

void setCameraRotation(int camera, Vec4 rotation) {
  Call(NativeHash::setCameraRotation).integer(camera).vector(rotation).integer(2).integer(0).run();
}

void setCameraFov(int camera, float fov) {
  Call(NativeHash::setCameraFov).integer(camera).real(fov).run();
}

bool cameraRendering(int camera) {
  return Call(NativeHash::cameraRendering).integer(camera).flagResult();
}

void setFocus(Vec4 position) {
  Call(NativeHash::setFocus).vector(position).word(0).word(0).run();
}

void clearFocus() { Call(NativeHash::clearFocus).run(); }

// Eleven words. x and y share one and z has its own, so `position.w` isn't sent; `vector` would
// have put it in the high half of z's word.
std::uint64_t taskCreateObject(ModelKey model, Vec4 position, std::uint32_t taskType) {
  return Call(NativeHash::taskCreateObject)
      .word(model)
      .word(Call::pair(position.x, position.y))
      .real(position.z)
      .word(1)
      .word(1)
      .word(0)
      .word(0)
      .word(1)
      .word(0)
      .word(0)
      .word(taskType)
      .result<std::uint64_t>();
}

// Fourteen words. The position goes through `vector` here, so `position.w` does reach the native,
// in the high half of z's word.
std::uint64_t taskCreatePed(ModelKey model, Vec4 position, float headingRadians,
                            std::uint32_t taskType) {
  return Call(NativeHash::taskCreatePed)
      .word(model)
      .vector(position)
      .real(headingRadians)
      .word(1)
      .word(0)
      .word(1)
      .word(0)
      .word(0)
      .word(0xff0f0403)
      .word(1)
      .word(0)
      .word(0)
      .word(taskType)
      .result<std::uint64_t>();
}

// Fourteen words, with z sent without w as for objects. In 0xffffffff00000000 the low half is 0
// and the high half all ones, which `integer` can't produce because it clears the high half.
// pair(0, -1) is 0xBF80000000000000.
std::uint64_t taskCreateVehicle(ModelKey model, Vec4 position, float headingRadians,
                                std::uint32_t taskType) {
  return Call(NativeHash::taskCreateVehicle)
      .word(model)
      .word(0)
      .word(0)
      .word(0xffffffff00000000)
      .word(Call::pair(position.x, position.y))
      .real(position.z)
      .real(headingRadians)
      .word(0x10100)
      .word(0)
      .word(0)
      .word(Call::pair(0.0f, -1.0f))
      .word(0)
      .word(0)
      .word(taskType)
      .result<std::uint64_t>();
}

}  // namespace qor::natives
