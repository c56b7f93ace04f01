#include <gtest/gtest.h>

#include <string_view>

#include "host/host.h"
#include "platform/natives.h"
#include "world/world.h"

// The game's hides of its own world objects, driven through the natives as the plug-in calls them.

namespace sim {
namespace {

namespace n = qor::natives;

ModelKey key(std::string_view name) { return gameModelKey(name); }

// A hide covers what the game placed of that model within the radius, and nothing the scripts
// made: otherwise a map's hide would also swallow the map's own recreated items.
TEST(WorldModelHides, HideWhatTheGamePlacedOfThatModelWithinTheRadius) {
  resetHost();
  World& world = host().world();
  ModelKey crate = key(sampleModel::crate);
  EntityHandle near = world.addGameEntity(EntityType::object, crate, Vec4{10, 0, 1, 0});
  EntityHandle edge = world.addGameEntity(EntityType::object, crate, Vec4{11.5f, 0, 0, 0});
  EntityHandle far = world.addGameEntity(EntityType::object, crate, Vec4{13, 0, 0, 0});
  EntityHandle other = world.addGameEntity(EntityType::object, key(sampleModel::longWall), Vec4{10, 0, 0, 0});
  world.setModelLoadDelay(crate, 0);
  world.requestModel(crate);
  EntityHandle scripted = world.spawn(EntityType::object, crate, Vec4{10, 0, 0, 0});
  ASSERT_FALSE(scripted.isZero());

  n::hideWorldModel(Vec4{10, 0, 0, 0}, 1.5f, crate);
  ASSERT_EQ(world.modelHides().size(), 1u);
  EXPECT_EQ(world.modelHides()[0].radius, 1.5f);
  EXPECT_EQ(world.modelHides()[0].model, crate);
  EXPECT_TRUE(world.hiddenByModelHide(*world.find(near)));
  EXPECT_TRUE(world.hiddenByModelHide(*world.find(edge))) << "the radius itself is inside";
  EXPECT_FALSE(world.hiddenByModelHide(*world.find(far)));
  EXPECT_FALSE(world.hiddenByModelHide(*world.find(other)));
  EXPECT_FALSE(world.hiddenByModelHide(*world.find(scripted)));
}

// Unhide takes away exactly the hide it names, so two maps hiding the same spot each keep their own.
TEST(WorldModelHides, UnhideTakesAwayOneHideWithTheSameValues) {
  resetHost();
  World& world = host().world();
  ModelKey crate = key(sampleModel::crate);
  EntityHandle object = world.addGameEntity(EntityType::object, crate, Vec4{0, 0, 0, 0});
  n::hideWorldModel(Vec4{0, 0, 0, 0}, 1.5f, crate);
  n::hideWorldModel(Vec4{0, 0, 0, 0}, 1.5f, crate);
  n::unhideWorldModel(Vec4{0, 0, 0, 0}, 0.3f, crate);  // another radius: a different hide
  n::unhideWorldModel(Vec4{0, 0, 0.5f, 0}, 1.5f, crate);
  n::unhideWorldModel(Vec4{0, 0, 0, 0}, 1.5f, key(sampleModel::longWall));
  EXPECT_EQ(world.modelHides().size(), 2u);
  n::unhideWorldModel(Vec4{0, 0, 0, 0}, 1.5f, crate);
  EXPECT_EQ(world.modelHides().size(), 1u);
  EXPECT_TRUE(world.hiddenByModelHide(*world.find(object)));
  n::unhideWorldModel(Vec4{0, 0, 0, 0}, 1.5f, crate);
  EXPECT_TRUE(world.modelHides().empty());
  EXPECT_FALSE(world.hiddenByModelHide(*world.find(object)));
}

}  // namespace
}  // namespace sim
