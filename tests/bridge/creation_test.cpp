#include "bridge/creation.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "bridge/entity.h"
#include "bridge_fixture.h"

namespace qor {
namespace {

using testing::GameTest;

constexpr std::uint32_t otherBuild = 12345;

class CreationTest : public GameTest {
 protected:
  MapItem item(std::uint32_t id, std::string_view model, ItemKind kind = ItemKind::prop) {
    MapItem made;
    made.id = id;
    made.kind = kind;
    made.model = std::string(model);
    made.key = key(model);
    made.position = Vec4{5, 6, 7, 0};
    made.rotation = Vec4{0, 0, 45, 0};
    return made;
  }
};

TEST_F(CreationTest, OffTheKnownBuildTheHostCreatesEachKindWithTheItemsValues) {
  sim::host().setGameVersion(otherBuild);
  queueCreate(item(1, sim::sampleModel::crate));
  queueCreate(item(2, sim::sampleModel::hatch, ItemKind::vehicle));
  queueCreate(item(3, sim::sampleModel::worker, ItemKind::ped));
  EXPECT_EQ(pendingCreates(), 3);
  runJobs();
  EXPECT_EQ(pendingCreates(), 0);
  ASSERT_EQ(mapDocument().items.size(), 3u);
  for (const MapItem& made : mapDocument().items) {
    const sim::Entity* e = world().find(made.entity);
    ASSERT_NE(e, nullptr) << made.model;
    EXPECT_EQ(e->model, made.key);
    EXPECT_EQ(e->position.x, 5.0f);
    EXPECT_TRUE(e->frozen);
    EXPECT_TRUE(e->kept);
    EXPECT_TRUE(e->visible);
    EXPECT_NEAR(entityRotationDegrees(made.entity).z, 45, 1e-3) << made.model;
  }
  const sim::Entity* ped = world().find(mapDocument().items[2].entity);
  EXPECT_EQ(ped->pedSettingA, 1);
  EXPECT_EQ(ped->pedSettingB, 1);
  EXPECT_TRUE(sim::host().notifications().empty());
}

TEST_F(CreationTest, WhenTheHostFailsTooTheTaskPathsReasonIsLoggedAndTheUserTold) {
  sim::host().setGameVersion(otherBuild);
  world().setHostSpawnFails(sim::EntityType::object, true);
  queueCreate(item(1, sim::sampleModel::crate));
  runJobs();
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_TRUE(logged(formatText("[QOR] create prop 0x%016llX failed: only build 1.0.2.1 is known",
                                static_cast<unsigned long long>(key(sim::sampleModel::crate)))));
  ASSERT_EQ(sim::host().notifications().size(), 1u);
  EXPECT_EQ(sim::host().notifications()[0], "QOR Map Editor: couldn't create prop_crate_01");
  EXPECT_EQ(pendingCreates(), 0);
}

// 80 waits of 50 ms (four seconds of frames), then creation is tried anyway.
TEST_F(CreationTest, AModelThatNeverLoadsIsWaitedForFourSecondsThenTriedAnyway) {
  sim::host().setGameVersion(otherBuild);
  EntityHandle out{1, 1};
  bool created = true;
  double started = 0, finished = 0;
  queueJob("job", [&] {
    started = sim::host().clockSeconds();
    created = createEntity(ItemKind::prop, key(sim::sampleModel::neverLoads), Vec4{}, 0, out);
    finished = sim::host().clockSeconds();
  });
  runJobs();
  EXPECT_FALSE(created);
  EXPECT_TRUE(out.isZero());
  EXPECT_EQ(calls(NativeHash::requestModel), 81u);
  EXPECT_EQ(calls(NativeHash::modelLoaded), 81u);
  EXPECT_NEAR(finished - started, 4.0, 0.02);
  EXPECT_TRUE(logged("failed: only build 1.0.2.1 is known"));  // the host was asked, and refused
}

TEST_F(CreationTest, KeyZeroSkipsTheModelLoad) {
  sim::host().setGameVersion(otherBuild);
  queueJob("job", [] {
    EntityHandle out;
    createEntity(ItemKind::prop, 0, Vec4{}, 0, out);
  });
  runJobs();
  EXPECT_EQ(calls(NativeHash::requestModel), 0u);
  EXPECT_EQ(calls(NativeHash::modelLoaded), 0u);
}

TEST_F(CreationTest, ACancelledIdLeavesNoEntityBehind) {
  sim::host().setGameVersion(otherBuild);
  std::size_t before = world().entityCount();
  queueCreate(item(9, sim::sampleModel::crate));
  addCancelled(9);  // its addition was undone before the job ran
  runJobs();
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_TRUE(mapDocument().cancelledIds.empty());
  EXPECT_EQ(world().entityCount(), before);
  EXPECT_EQ(world().deleted().size(), 1u);
}

TEST_F(CreationTest, ACreationForAnIdAlreadyInTheMapReplacesThatRecord) {
  sim::host().setGameVersion(otherBuild);
  MapItem old = item(7, sim::sampleModel::crate);
  addItem(old);
  MapItem back = item(7, sim::sampleModel::hatch, ItemKind::vehicle);
  queueCreate(back);
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 1u);
  EXPECT_EQ(mapDocument().items[0].model, "veh_hatch");
  EXPECT_TRUE(world().exists(mapDocument().items[0].entity));
}

}  // namespace
}  // namespace qor
