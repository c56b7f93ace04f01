/*
 * Checks the native wrappers against a simulated host: the hash and words each call sends, and how
 * its results are read back. The fixture installs a handler that notes the latest call's hash and
 * words, copies the prepared answer into the result and then runs an optional fill function, which
 * can write through the pointers passed. A test therefore sets answer or fill first, calls a
 * wrapper, and then looks at the recorded call or at what the wrapper returned. The hashes
 * exercised are also compared with the host's native table, so an entry there without a case
 * fails.
 */
#include "platform/natives.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "host/host.h"
#include "platform/native_hashes.h"
#include "world/native_table.h"

namespace qor::natives {
namespace {

// The float's bits in the lower half of a word, the upper half zero: 1.5f gives 0x3FC00000.
std::uint64_t f(float value) { return std::bit_cast<std::uint32_t>(value); }
// Two floats in one word, the first in the lower half: pair(1.5f, -2.0f) is 0xC00000003FC00000.
// The shift by 32 is valid only because f() already returns 64 bits.
std::uint64_t pair(float low, float high) { return f(low) | f(high) << 32; }
std::uint64_t h(NativeHash hash) { return static_cast<std::uint64_t>(hash); }

// The two halves differ, so a wrapper that swaps them or sends one twice fails the comparison.
const EntityHandle entity{0x1111, 0x2222};
// The fourth lane is 0 here and 4 in q. Cases using q therefore show whether a wrapper passes that
// lane on, as setEntityPosition does, or leaves it out, as taskCreateObject does.
const Vec4 p{1.5f, -2.0f, 3.25f, 0.0f};
const Vec4 q{-7.0f, 8.0f, 9.5f, 4.0f};
// Both 32-bit halves are in use, so a wrapper that cuts the key to 32 bits is caught.
const std::uint64_t key = 0xB4963F3F3FAD7867;

// Records what each call pushed and answers it itself, after the host has checked the word count
// against the game's table.
class NativesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::resetHost();
    sim::host().onNativeCall([this](sim::NativeCall& call) {
      hash = call.hash;
      // Copied out, so that a test can still compare the words once the call has returned.
      words.assign(call.words, call.words + call.count);
      // All four words are written whichever native was called; the wrapper decides how many of
      // them it reads and in what width.
      std::memcpy(call.result, answer, sizeof answer);
      // Runs after the copy, so it has the last say over the result too. It is empty unless a test
      // sets it.
      if (fill) fill(call);
      return true;
    });
  }
  // hash and words describe the latest call only. A test that makes several calls must check them
  // after each one.
  std::uint64_t hash = 0;
  std::vector<std::uint64_t> words;
  // googletest builds a new fixture for each test, so the answer starts at zero and no test sees
  // another's values.
  std::uint64_t answer[4] = {};
  std::function<void(sim::NativeCall&)> fill;
};

// Every role pushes exactly the words its callers need, in order. A wrong word here means a wrong
// flag, position or unit in the game.
TEST_F(NativesTest, EachRolePushesItsWordsInOrder) {
  // These locals exist for their addresses, which the table below expects as pushed words. They
  // are declared before it because its entries take those addresses while it is being built.
  // Nothing is written through them by the handler, as fill stays empty in this test.
  EntityHandle copy = entity;
  Vec4 a, b;
  float height;
  int hit;
  EntityHandle hitEntity;
  // One call with the hash and words expected of it; role names the entry when a comparison fails.
  // The lambdas that pass a local's address capture by reference, while the others need only the
  // constants above.
  struct Case {
    const char* role;
    std::function<void()> call;
    NativeHash hash;
    std::vector<std::uint64_t> words;
  } cases[] = {
      {"player ped", [] { playerPed(); }, NativeHash::playerPed, {}},
      {"entity exists", [] { entityExists(entity); }, NativeHash::entityExists, {0x1111, 0x2222}},
      {"entity position", [] { entityPosition(entity); }, NativeHash::entityPosition, {0x1111, 0x2222, 0}},
      {"entity rotation", [] { entityRotation(entity); }, NativeHash::entityRotation, {0x1111, 0x2222, 2}},
      {"entity heading", [] { entityHeading(entity); }, NativeHash::entityHeading, {0x1111, 0x2222}},
      {"entity model", [] { entityModel(entity); }, NativeHash::entityModel, {0x1111, 0x2222}},
      {"offset to world", [] { offsetToWorld(entity, p); }, NativeHash::offsetToWorld,
       {0x1111, 0x2222, pair(1.5f, -2.0f), pair(3.25f, 0)}},
      {"is ped", [] { isPed(entity); }, NativeHash::isPed, {0x1111, 0x2222}},
      {"is vehicle", [] { isVehicle(entity); }, NativeHash::isVehicle, {0x1111, 0x2222}},
      {"is player", [] { isPlayer(entity); }, NativeHash::isPlayer, {0x1111, 0x2222}},
      {"set position", [] { setEntityPosition(entity, q); }, NativeHash::setPosition,
       {0x1111, 0x2222, pair(-7, 8), pair(9.5f, 4), 0, 0, 0, 0, f(-1.0f)}},
      {"set rotation", [] { setEntityRotation(entity, p); }, NativeHash::setRotation,
       {0x1111, 0x2222, pair(1.5f, -2), pair(3.25f, 0), 2, 1}},
      {"freeze", [] { freezeEntity(entity, true); }, NativeHash::freeze, {0x1111, 0x2222, 1}},
      {"set collision", [] { setEntityCollision(entity, false, true); }, NativeHash::setCollision,
       {0x1111, 0x2222, 0, 1, 0}},
      {"set visible", [] { setEntityVisible(entity, false); }, NativeHash::setVisible, {0x1111, 0x2222, 0}},
      {"set invincible", [] { setEntityInvincible(entity, true); }, NativeHash::setInvincible,
       {0x1111, 0x2222, 1}},
      {"set can be damaged", [] { setEntityCanBeDamaged(entity, false); },
       NativeHash::setCanBeDamaged, {0x1111, 0x2222, 0}},
      {"wake physics", [] { wakePhysics(entity); }, NativeHash::wakePhysics, {0x1111, 0x2222, 1}},
      {"set alpha", [] { setEntityAlpha(entity, 170); }, NativeHash::setAlpha, {0x1111, 0x2222, 170, 0}},
      {"reset alpha", [] { resetEntityAlpha(entity); }, NativeHash::resetAlpha, {0x1111, 0x2222}},
      {"keep entity", [] { keepEntity(entity); }, NativeHash::keepEntity, {0x1111, 0x2222, 1, 1}},
      {"delete ped", [&] { deletePed(&copy); }, NativeHash::deletePed,
       {reinterpret_cast<std::uintptr_t>(&copy)}},
      {"delete vehicle", [&] { deleteVehicle(&copy); }, NativeHash::deleteVehicle,
       {reinterpret_cast<std::uintptr_t>(&copy)}},
      {"delete object", [&] { deleteObject(&copy); }, NativeHash::deleteObject,
       {reinterpret_cast<std::uintptr_t>(&copy)}},
      {"ped setting A", [] { pedSettingA(entity); }, NativeHash::pedSettingA, {0x1111, 0x2222, 1}},
      {"ped setting B", [] { pedSettingB(entity); }, NativeHash::pedSettingB, {0x1111, 0x2222, 1}},
      {"seat count", [] { seatCount(entity); }, NativeHash::seatCount, {0x1111, 0x2222}},
      {"ped in seat", [] { pedInSeat(entity, -1); }, NativeHash::pedInSeat,
       {0x1111, 0x2222, 0xFFFFFFFF}},
      {"leave vehicle", [] { leaveVehicle(entity); }, NativeHash::leaveVehicle, {0x1111, 0x2222, 0, 0}},
      {"request model", [] { requestModel(key); }, NativeHash::requestModel, {key, 0}},
      {"model loaded", [] { modelLoaded(key); }, NativeHash::modelLoaded, {key}},
      {"model dimensions", [&] { modelDimensions(key, &a, &b); }, NativeHash::modelDimensions,
       {key, reinterpret_cast<std::uintptr_t>(&a), reinterpret_cast<std::uintptr_t>(&b)}},
      {"hide world model", [] { hideWorldModel(p, 1.5f, key); }, NativeHash::hideWorldModel,
       {pair(1.5f, -2), pair(3.25f, 0), f(1.5f), key, 1, 1}},
      {"unhide world model", [] { unhideWorldModel(p, 0.3f, key); }, NativeHash::unhideWorldModel,
       {pair(1.5f, -2), pair(3.25f, 0), f(0.3f), key, 0}},
      {"start ray test", [] { startRayTest(p, q, -1, entity); }, NativeHash::startRayTest,
       {pair(1.5f, -2), pair(3.25f, 0), pair(-7, 8), pair(9.5f, 4), 0xFFFFFFFF, 0x1111, 0x2222, 7}},
      {"ray test result", [&] { rayTestResult(42, &hit, &a, &b, &hitEntity); },
       NativeHash::rayTestResult,
       {42, reinterpret_cast<std::uintptr_t>(&hit), reinterpret_cast<std::uintptr_t>(&a),
        reinterpret_cast<std::uintptr_t>(&b), reinterpret_cast<std::uintptr_t>(&hitEntity), 0}},
      {"gameplay camera position", [] { gameplayCameraPosition(); },
       NativeHash::gameplayCameraPosition, {}},
      {"gameplay camera rotation", [] { gameplayCameraRotation(); },
       NativeHash::gameplayCameraRotation, {2}},
      {"rendered camera position", [] { renderedCameraPosition(); },
       NativeHash::renderedCameraPosition, {}},
      {"rendered camera rotation", [] { renderedCameraRotation(); },
       NativeHash::renderedCameraRotation, {2}},
      {"rendered camera fov", [] { renderedCameraFov(); }, NativeHash::renderedCameraFov, {}},
      {"create camera", [] { createCamera(0x019286A9); }, NativeHash::createCamera, {0x019286A9, 0}},
      {"set camera active", [] { setCameraActive(3, true); }, NativeHash::setCameraActive, {3, 1}},
      {"destroy camera", [] { destroyCamera(3); }, NativeHash::destroyCamera, {3, 0}},
      {"render script cameras on", [] { renderScriptCameras(true); },
       NativeHash::renderScriptCameras, {1, 0, 0, 1, 0, 0}},
      {"render script cameras off", [] { renderScriptCameras(false); },
       NativeHash::renderScriptCameras, {0, 0, 0, 1, 0, 0}},
      {"set camera position", [] { setCameraPosition(3, p); }, NativeHash::setCameraPosition,
       {3, pair(1.5f, -2), pair(3.25f, 0), 0}},
      {"set camera rotation", [] { setCameraRotation(3, p); }, NativeHash::setCameraRotation,
       {3, pair(1.5f, -2), pair(3.25f, 0), 2, 0}},
      {"set camera fov", [] { setCameraFov(3, 50.0f); }, NativeHash::setCameraFov, {3, f(50.0f)}},
      {"camera rendering", [] { cameraRendering(3); }, NativeHash::cameraRendering, {3}},
      {"set focus", [] { setFocus(p); }, NativeHash::setFocus, {pair(1.5f, -2), pair(3.25f, 0), 0, 0}},
      {"clear focus", [] { clearFocus(); }, NativeHash::clearFocus, {}},
      // The task create natives take the position their own way: z alone in a word, or z with
      // the fourth lane for the ped; the constant words are the game's.
      {"task create object", [] { taskCreateObject(key, q, 77); }, NativeHash::taskCreateObject,
       {key, pair(-7, 8), f(9.5f), 1, 1, 0, 0, 1, 0, 0, 77}},
      {"task create ped", [] { taskCreatePed(key, q, 0.5f, 78); }, NativeHash::taskCreatePed,
       {key, pair(-7, 8), pair(9.5f, 4), f(0.5f), 1, 0, 1, 0, 0, 0xff0f0403, 1, 0, 0, 78}},
      {"task create vehicle", [] { taskCreateVehicle(key, q, 0.5f, 79); },
       NativeHash::taskCreateVehicle,
       {key, 0, 0, 0xffffffff00000000, pair(-7, 8), f(9.5f), f(0.5f), 0x10100, 0, 0,
        0xbf80000000000000, 0, 0, 79}},
  };
  std::vector<std::uint64_t> covered;
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(hash, h(c.hash)) << c.role;
    // Comparing whole vectors also catches a missing or an extra word. A -1, such as pedInSeat's
    // seat, is expected as 0xFFFFFFFF: the upper half stays clear instead of being filled by sign
    // extension.
    EXPECT_EQ(words, c.words) << c.role;
    covered.push_back(h(c.hash));
  }
  // Ground height fills the caller's height and a scratch result of its own.
  groundHeight(p, &height);
  // An assertion that ends the test, because the lines below index into words and would read past
  // a shorter vector.
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(hash, h(NativeHash::groundHeight));
  EXPECT_EQ(words[0], pair(1.5f, -2));
  EXPECT_EQ(words[2], reinterpret_cast<std::uintptr_t>(&height));
  // The scratch result lives inside the wrapper, so its address can't be known here and only null
  // is ruled out. That is why this call stands outside the table.
  EXPECT_NE(words[3], 0u);
  covered.push_back(hash);
  // Every native of the game's table has a role here.
  for (int i = 0; i < sim::nativeTableSize(); ++i) {
    // Searching a plain list is enough, and a hash covered twice, like renderScriptCameras, does
    // no harm.
    EXPECT_NE(std::find(covered.begin(), covered.end(), sim::nativeAt(i).hash), covered.end())
        << sim::nativeAt(i).name;
  }
  // The search above only goes from the host's table to the cases, so it would pass with a table
  // that is too short. Comparing the sizes closes that gap.
  EXPECT_EQ(sim::nativeTableSize(), nativeCount);
}

// Flags are read as 32-bit values, byte flags as one byte: a game that leaves garbage above the
// byte must not read as yes.
TEST_F(NativesTest, ResultsAreReadInTheirOwnWidth) {
  // The lowest byte is 0 but the 32-bit value is 256. The two byte flags therefore read as no,
  // while entityExists, read in 32 bits, is yes.
  answer[0] = 0x100;
  EXPECT_FALSE(isPlayer(entity));
  EXPECT_FALSE(modelLoaded(key));
  EXPECT_TRUE(entityExists(entity));
  // As a 64-bit number this is 4294967295; only a read of the lower 32 bits as a signed value
  // gives -1.
  answer[0] = 0xFFFFFFFF;
  EXPECT_EQ(createCamera(1), -1);
  // The position takes four floats from two result words, lower half first. The heading reads the
  // same answer but must stop after the first float, 1.5, and ignore the -2 above it.
  answer[0] = pair(1.5f, -2);
  answer[1] = pair(3.25f, 4);
  Vec4 v = entityPosition(entity);
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, 3.25f);
  EXPECT_EQ(v.w, 4.0f);
  EXPECT_EQ(entityHeading(entity), 1.5f);
  // A handle takes both words whole, so the float bits left in the answer serve as two distinct
  // halves.
  EntityHandle e = playerPed();
  EXPECT_EQ(e, (EntityHandle{answer[0], answer[1]}));
}

TEST_F(NativesTest, OutParametersComeBackThroughTheirAddresses) {
  // The return value travels in the result word, apart from the out parameters, which fill writes
  // through the pushed addresses.
  answer[0] = 2;
  fill = [](sim::NativeCall& call) {
    // Only this native has pointers at words 1 to 4, where the writes below expect them; word 0 is
    // the ray's number. For another native those words could be plain values and not addresses.
    if (call.hash != h(NativeHash::rayTestResult)) return;
    *call.address<std::int32_t>(1) = 1;
    *call.address<Vec4>(2) = Vec4{1, 2, 3, 0};
    *call.address<Vec4>(3) = Vec4{0, 0, 1, 0};
    *call.address<EntityHandle>(4) = EntityHandle{5, 6};
  };
  // Starts at 0 so that the 1 checked below can only come from the write through its address.
  int hit = 0;
  Vec4 point, normal;
  EntityHandle hitEntity;
  EXPECT_EQ(rayTestResult(9, &hit, &point, &normal, &hitEntity), 2);
  EXPECT_EQ(hit, 1);
  // point and normal have the same type, so the compiler wouldn't notice them swapped. Their z
  // values, 3 and 1, would.
  EXPECT_EQ(point.z, 3.0f);
  EXPECT_EQ(normal.z, 1.0f);
  EXPECT_EQ(hitEntity, (EntityHandle{5, 6}));
}

}  // namespace
}  // namespace qor::natives
