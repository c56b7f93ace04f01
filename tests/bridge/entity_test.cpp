/*
 * Checks how entities are turned, written to, deleted and measured. Tests place an entity straight
 * into the simulated world, call the function on its handle, then look at the entity itself or at
 * the count of native calls. The rotation unit, the known model boxes and the list of entities
 * left behind outlast a single call, so order matters: a test that needs a settled unit probes
 * first, and until then radians are assumed.
 */
#include "bridge/entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "base/log.h"
#include "bridge_fixture.h"
#include "platform/natives.h"
#include "storage/catalogue.h"

namespace qor {
namespace {

using testing::GameTest;

class EntityTest : public GameTest {
 protected:
  // Skips the creation jobs, so the handle is valid at once and no frame has to run.
  EntityHandle place(sim::EntityType type, std::string_view model) {
    return world().addGameEntity(type, key(model), Vec4{10, 20, 30, 0});
  }
};

// The probe settles the unit once, from what the game makes of a yaw of 1.0.
struct ProbeCase {
  const char* name;
  sim::RotationUnit world;
  RotationUnits settles;
  // The log line to expect. One degree is 0.0175 radians, so a heading of 0.0175 after a yaw of
  // 1.0 means that the game took degrees, and 1.0000 that it took radians.
  const char* line;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in place
// of its raw bytes.
void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class RotationProbe : public EntityTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(RotationProbe, SettlesTheUnitTheGameTakesAndLogsIt) {
  world().setRotationUnit(GetParam().world);
  EntityHandle e = place(sim::EntityType::object, sim::sampleModel::crate);
  probeRotationUnits(e);
  EXPECT_EQ(rotationUnits(), GetParam().settles);
  EXPECT_TRUE(logged(GetParam().line)) << sim::host().logLines().back();
  // Rotations written afterwards land in the game's unit: a yaw of 90 degrees is a quarter turn.
  setEntityRotation(e, 0, 0, 90);
  // The heading comes from the world, in radians for both units. A wrong unit used for writing and
  // reading alike would cancel out in the next check, but not in this one.
  EXPECT_NEAR(world().heading(*world().find(e)), 1.5707963, 1e-4);
  EXPECT_NEAR(entityRotationDegrees(e).z, 90, 1e-3);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Units, RotationProbe,
    ::testing::Values(
        ProbeCase{"Degrees", sim::RotationUnit::degrees, RotationUnits::degrees,
                  "[QOR] entity rotation units: heading 0.0175 after yaw 1.0 -> degrees"},
        ProbeCase{"Radians", sim::RotationUnit::radians, RotationUnits::radians,
                  "[QOR] entity rotation units: heading 1.0000 after yaw 1.0 -> radians"}),
    [](const ::testing::TestParamInfo<ProbeCase>& test) { return test.param.name; });

// A broken rotation of the game's must read as a plain angle, or whatever wraps it next hangs.
TEST_F(EntityTest, RotationsReadBackWrappedAndNonFiniteOnesAsZero) {
  // In degrees the stored numbers need no conversion, so the results can be compared exactly.
  world().setRotationUnit(sim::RotationUnit::degrees);
  EntityHandle e = place(sim::EntityType::object, sim::sampleModel::crate);
  probeRotationUnits(e);
  ASSERT_EQ(rotationUnits(), RotationUnits::degrees);
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Written into the entity directly, past setEntityRotation, as the game itself might hold them.
  // 540 - 360 = 180 stays on the positive side of the seam.
  world().find(e)->rotation = Vec4{inf, std::numeric_limits<float>::quiet_NaN(), 540, 0};
  Vec4 r = entityRotationDegrees(e);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 180);
  // 1e10 is 80 short of 27777778 full turns, hence -80, and -540.5 + 720 = 179.5.
  world().find(e)->rotation = Vec4{-inf, 1e10f, -540.5f, 0};
  r = entityRotationDegrees(e);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, -80);
  EXPECT_EQ(r.z, 179.5f);
}

TEST_F(EntityTest, AnUnknownUnitIsProbedAgainOnTheNextEntity) {
  // In this unit a yaw of 1.0 gives a heading that fits neither degrees nor radians, so nothing is
  // settled and the next entity is asked again.
  world().setRotationUnit(sim::RotationUnit::halfTurns);
  probeRotationUnits(place(sim::EntityType::object, sim::sampleModel::crate));
  EXPECT_EQ(rotationUnits(), RotationUnits::unknown);
  EXPECT_TRUE(logged("-> unknown (radians assumed)"));
  world().setRotationUnit(sim::RotationUnit::radians);
  probeRotationUnits(place(sim::EntityType::object, sim::sampleModel::crate));
  EXPECT_EQ(rotationUnits(), RotationUnits::radians);
  // Known now: no more probing.
  auto rotations = calls(NativeHash::setRotation);
  probeRotationUnits(place(sim::EntityType::object, sim::sampleModel::crate));
  // A probe has to write a rotation, so an unchanged count shows that none was made.
  EXPECT_EQ(calls(NativeHash::setRotation), rotations);
}

TEST_F(EntityTest, ApplyItemWritesPlaceAndFlagsAndWakesOnlyLoosePropsUp) {
  world().setRotationUnit(sim::RotationUnit::radians);
  struct Case {
    sim::EntityType type;
    std::string_view model;
    ItemKind kind;
    std::uint8_t frozen;
    int wakes;
  } cases[] = {
      {sim::EntityType::object, sim::sampleModel::crate, ItemKind::prop, 0, 1},
      {sim::EntityType::object, sim::sampleModel::crate, ItemKind::prop, 1, 0},
      {sim::EntityType::vehicle, sim::sampleModel::hatch, ItemKind::vehicle, 0, 0},
      {sim::EntityType::ped, sim::sampleModel::worker, ItemKind::ped, 0, 0},
  };
  for (const Case& c : cases) {
    MapItem item;
    item.kind = c.kind;
    item.entity = place(c.type, c.model);
    item.position = Vec4{1, 2, 3, 0};
    item.rotation = Vec4{10, -20, 180, 0};
    item.frozen = c.frozen;
    item.collision = 0;
    item.visible = 0;
    item.invincible = 1;
    applyItem(item);
    const sim::Entity& e = *world().find(item.entity);
    EXPECT_EQ(e.position.z, 3.0f);
    EXPECT_NEAR(e.rotation.x, 10 * 0.017453292, 1e-5);  // radians until the probe says otherwise
    EXPECT_NEAR(e.rotation.z, std::numbers::pi, 1e-5);
    EXPECT_EQ(e.frozen, c.frozen != 0);
    EXPECT_FALSE(e.collision);
    EXPECT_FALSE(e.visible);
    EXPECT_TRUE(e.invincible);
    // The item's one invincible flag reaches two settings of the entity.
    EXPECT_FALSE(e.canBeDamaged);
    EXPECT_EQ(e.wakeCount, c.wakes) << static_cast<int>(c.kind) << " frozen " << int(c.frozen);
  }
  MapItem missing;  // no entity: nothing is written and nothing fails
  auto before = sim::host().nativeCallsTotal();
  // The total over all natives is compared, so even a query about the zero handle would fail here.
  applyItem(missing);
  EXPECT_EQ(sim::host().nativeCallsTotal(), before);
}

TEST_F(EntityTest, DeleteGoesForEachKindButNeverThePlayerOrARefusingEntity) {
  for (auto [type, model] : {std::pair{sim::EntityType::object, sim::sampleModel::crate},
                             std::pair{sim::EntityType::vehicle, sim::sampleModel::hatch},
                             std::pair{sim::EntityType::ped, sim::sampleModel::worker}}) {
    // deleteEntity changes the handle it is given: zero once the entity is gone, untouched on
    // refusal so that the caller can try again.
    EntityHandle e = place(type, model);
    EXPECT_TRUE(deleteEntity(e));
    EXPECT_TRUE(e.isZero());
  }
  EntityHandle player = world().player();
  // A copy is passed, because a wrong success would zero it and leave nothing to compare with.
  EntityHandle handle = player;
  EXPECT_FALSE(deleteEntity(handle));
  EXPECT_EQ(handle, player);
  EXPECT_TRUE(world().exists(player));

  EntityHandle stubborn = place(sim::EntityType::object, sim::sampleModel::crate);
  world().setRefusesDelete(stubborn, true);
  handle = stubborn;
  EXPECT_FALSE(deleteEntity(handle));
  EXPECT_EQ(handle, stubborn);

  EntityHandle gone{0x1234, 0x5678};  // no such entity: counts as deleted
  EXPECT_TRUE(deleteEntity(gone));
  EXPECT_TRUE(gone.isZero());
}

TEST_F(EntityTest, ModelBoundsRefusesBrokenBoxesAndAsksTheGameOncePerModel) {
  struct Case {
    std::string_view model;
    bool valid;
  } cases[] = {
      {sim::sampleModel::crate, true},      {sim::sampleModel::longWall, true},
      {sim::sampleModel::box80m, false},    {sim::sampleModel::boxInfinite, false},
      {sim::sampleModel::boxNaN, false},    {"no_such_model", false},
  };
  for (const Case& c : cases) {
    // Starting from 9 makes the zeros below proof that a refused box is written as zero and not
    // just left alone.
    Vec4 min{9, 9, 9, 9}, max{9, 9, 9, 9};
    EXPECT_EQ(modelBounds(key(c.model), min, max), c.valid) << c.model;
    if (!c.valid) {
      EXPECT_EQ(min.x, 0.0f) << c.model;
      EXPECT_EQ(max.z, 0.0f) << c.model;
    } else {
      EXPECT_LT(min.x, max.x) << c.model;
    }
    // Taken after the first question, so the second must be answered from memory. That holds for
    // refused models too: a broken box or an unknown name is not asked about again.
    auto asked = calls(NativeHash::modelDimensions);
    Vec4 again1, again2;
    EXPECT_EQ(modelBounds(key(c.model), again1, again2), c.valid) << c.model;
    EXPECT_EQ(calls(NativeHash::modelDimensions), asked) << c.model << ": asked the game again";
    EXPECT_EQ(again1.x, min.x);
  }
}

// A catalogue box answers without the game, even for a model whose game box is broken; an entry
// without one still asks the game.
TEST_F(EntityTest, ModelBoundsTakesTheCataloguesOwnBoxFirst) {
  Catalogue lists;
  // The first entry leaves its third field empty and gives the lowest and highest corners. The
  // second stops after the name, so it has no box and causes the single call counted below.
  readModelList({"Test|" + std::string(sim::sampleModel::boxNaN) + "||-1,-2,-3|1,2,3",
                 "Test|" + std::string(sim::sampleModel::crate)},
                ItemKind::prop, lists);
  setCatalogue(lists);
  Vec4 min, max;
  EXPECT_TRUE(modelBounds(key(sim::sampleModel::boxNaN), min, max));
  EXPECT_EQ(min.y, -2.0f);
  EXPECT_EQ(max.z, 3.0f);
  EXPECT_EQ(calls(NativeHash::modelDimensions), 0u) << "asked the game for a listed box";
  EXPECT_TRUE(modelBounds(key(sim::sampleModel::crate), min, max));
  EXPECT_EQ(calls(NativeHash::modelDimensions), 1u);
  // Emptied again so that the box listed here can't answer for the same model in a later test.
  setCatalogue({});
}

// A second load must not delete, or tell of, what the first one left behind.
TEST_F(EntityTest, TheResetForgetsTheEntitiesLeftBehind) {
  resetEntity();  // nothing ran yet: safe
  EntityHandle stubborn = place(sim::EntityType::object, sim::sampleModel::crate);
  world().setRefusesDelete(stubborn, true);
  deleteOrLeaveBehind(stubborn);
  deleteOrLeaveBehind(world().player());  // never deleted, and never the list's either
  ASSERT_EQ(leftBehindEntities(), std::vector<EntityHandle>{stubborn});
  resetPlugin();
  EXPECT_EQ(leftBehindEntities().size(), 0u);
  // With the refusal lifted, a list that still held the crate would delete it in this retry, a
  // full minute ahead. That it survives shows the reset dropped the handle without touching the
  // entity.
  world().setRefusesDelete(stubborn, false);
  retryLeftBehind(clockSeconds() + 60);
  EXPECT_TRUE(world().exists(stubborn));
}

}  // namespace
}  // namespace qor
