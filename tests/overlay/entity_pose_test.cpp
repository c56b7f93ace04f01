#include "overlay/entity_pose.h"

#include <gtest/gtest.h>

#include "../bridge/bridge_fixture.h"
#include "bridge/entity.h"
#include "platform/natives.h"

namespace qor {
namespace {

using testing::GameTest;

class EntityPoseTest : public GameTest {};

// Guards against the corners worked out in the editor parting from the game's own offset-to-world:
// a wrong order of the three turns, a sign flipped, or a rotation read in the wrong unit. Every
// case turns about at least two axes at once, where the order shows.
TEST_F(EntityPoseTest, AgreesWithTheGamesOffsetToWorld) {
  struct Turn {
    const char* name;
    float pitch, roll, yaw;
  };
  const Turn turns[] = {
      {"unturned", 0, 0, 0},          {"yaw only", 0, 0, 90},
      {"pitch only", 30, 0, 0},       {"roll only", 0, 45, 0},
      {"tilted and turned", 30, 0, -135}, {"rolled and turned", 0, -60, 120},
      {"all three", 25, 40, 70},      {"steep, upside down", -80, 170, 10},
  };
  const Vec4 offsets[] = {{1, 0, 0, 0},       {0, 1, 0, 0},        {0, 0, 1, 0},
                          {-0.4f, 0.7f, 1.2f, 0}, {2.5f, -1.5f, -0.3f, 0}};
  const sim::RotationUnit units[] = {sim::RotationUnit::degrees, sim::RotationUnit::radians};
  for (sim::RotationUnit unit : units) {
    resetEntity();
    world().setRotationUnit(unit);
    EntityHandle e = world().addGameEntity(sim::EntityType::object, key(sim::sampleModel::crate),
                                           Vec4{10, -20, 3, 0});
    probeRotationUnits(e);
    ASSERT_EQ(rotationUnits(), unit == sim::RotationUnit::degrees ? RotationUnits::degrees
                                                                   : RotationUnits::radians);
    for (const Turn& turn : turns) {
      SCOPED_TRACE(std::string(turn.name) +
                   (unit == sim::RotationUnit::degrees ? ", degrees" : ", radians"));
      setEntityRotation(e, turn.pitch, turn.roll, turn.yaw);
      EntityPose pose = readEntityPose(e);
      for (const Vec4& offset : offsets) {
        Vec4 game = natives::offsetToWorld(e, offset);
        Vec4 ours = poseToWorld(pose, offset);
        EXPECT_NEAR(ours.x, game.x, 1e-4f) << offset.x << " " << offset.y << " " << offset.z;
        EXPECT_NEAR(ours.y, game.y, 1e-4f) << offset.x << " " << offset.y << " " << offset.z;
        EXPECT_NEAR(ours.z, game.z, 1e-4f) << offset.x << " " << offset.y << " " << offset.z;
      }
    }
  }
}

// Guards against the pose asking the game more than once per thing it needs.
TEST_F(EntityPoseTest, ReadingAPoseCostsTwoNatives) {
  EntityHandle e = world().addGameEntity(sim::EntityType::object, key(sim::sampleModel::crate),
                                         Vec4{1, 2, 3, 0}, Vec4{0, 0, 45, 0});
  probeRotationUnits(e);
  std::uint64_t before = sim::host().nativeCallsTotal();
  std::uint64_t positions = calls(NativeHash::entityPosition);
  std::uint64_t rotations = calls(NativeHash::entityRotation);
  EntityPose pose = readEntityPose(e);
  EXPECT_EQ(sim::host().nativeCallsTotal() - before, 2u);
  EXPECT_EQ(calls(NativeHash::entityPosition) - positions, 1u);
  EXPECT_EQ(calls(NativeHash::entityRotation) - rotations, 1u);
  EXPECT_EQ(pose.position.x, 1);
  EXPECT_EQ(pose.position.z, 3);
}

}  // namespace
}  // namespace qor
