#include "bridge/creation.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/log.h"
#include "bridge/entity.h"
#include "bridge_fixture.h"
#include "world/game_memory.h"

namespace qor {
namespace {

using testing::GameTest;

// A build the task path doesn't know: it gives up with a reason, and creation falls to the host.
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
  // As undo brings an item back: in the map at once, its entity made by a job.
  static void restoreItem(const MapItem& item) {
    addItem(item);
    queueRestored({item.id});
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
  // Closes the second way as well: the version already shuts the task path, and this makes the
  // host fail for objects.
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
  // The handle starts non-zero and the result true, so the checks below prove that the failing
  // call changed both.
  EntityHandle out{1, 1};
  bool created = true;
  double started = 0, finished = 0;
  // createEntity waits across frames, so it is called on the job script and not from the test
  // body. The captured locals stay alive because runJobs finishes the job before they go.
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
  // 50 ms is three frames at 60 a second, so 80 waits take 240 frames, 4.0 s. The tolerance leaves
  // room for one frame more, about 0.017 s.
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

// Cancelling doesn't take the job off the queue: the entity is still made and then deleted, hence
// one deletion with the entity count unchanged. The id is used up with it and leaves cancelledIds.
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

// An id stands for one record in the map: 7 goes in as a crate without an entity, and the finished
// vehicle takes over that record where appending would leave two items with the same id.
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

// Many creations are under way at once through the game's tasks, yet a frame never starts more
// than a bounded number nor holds more than a bounded number pinned: an unbounded pipeline would
// start a whole map in one frame and hitch it.
TEST_F(CreationTest, ManyTasksAreUnderWayAtOnceWithinBounds) {
  sim::GameMemory& memory = world().memory();
  constexpr std::uint32_t count = 1000;
  for (std::uint32_t id = 1; id <= count; ++id) queueCreate(item(id, sim::sampleModel::crate));
  std::uint64_t mostStarted = 0, mostHeld = 0;
  for (int frame = 0; frame < 2000 && pendingCreates() > 0; ++frame) {
    std::uint64_t before = memory.tasksCreated();
    sim::host().runFrame();
    mostStarted = std::max(mostStarted, memory.tasksCreated() - before);
    mostHeld = std::max(mostHeld, memory.pinCalls() - memory.releaseCalls());
  }
  EXPECT_EQ(pendingCreates(), 0);
  EXPECT_EQ(memory.tasksCreated(), count) << "every crate through the game's tasks";
  EXPECT_EQ(memory.releaseCalls(), count);
  EXPECT_EQ(memory.strayReleases(), 0u);
  EXPECT_GT(mostStarted, 1u) << "one creation at a time";
  EXPECT_LE(mostStarted, creationStartsPerFrame);
  EXPECT_GT(mostHeld, 1u);
  EXPECT_LE(mostHeld, creationUnderwayLimit);
  const auto& items = mapDocument().items;
  ASSERT_EQ(items.size(), count);
  for (std::uint32_t i = 0; i < count; ++i) {
    ASSERT_EQ(items[i].id, i + 1);
    ASSERT_TRUE(world().exists(items[i].entity)) << i;
  }
}

// Creations that add to the map add in the order queued, though a slow model makes the first
// entity come last; and a job queued between creations is not overtaken by those behind it.
TEST_F(CreationTest, TheQueuesOrderHoldsWhateverOrderTheEntitiesComeIn) {
  world().setModelLoadDelay(key(sim::sampleModel::slowCrate), 30);
  queueCreate(item(1, sim::sampleModel::slowCrate));
  queueCreate(item(2, sim::sampleModel::crate));
  std::vector<std::uint32_t> seenByJob;
  bool laterStarted = true;
  // The job records what it sees, since that moment is gone once runJobs returns. Among these
  // creations only the ped behind the job needs the worker model, so finding it loaded would mean
  // that the ped had started early. laterStarted begins as true, so a job that never ran fails
  // too.
  queueJob("job", [&] {
    for (const MapItem& made : mapDocument().items) seenByJob.push_back(made.id);
    laterStarted = world().modelLoaded(key(sim::sampleModel::worker));
  });
  queueCreate(item(3, sim::sampleModel::worker, ItemKind::ped));
  queueCreate(item(4, sim::sampleModel::hatch, ItemKind::vehicle));
  runJobs();
  EXPECT_EQ(seenByJob, (std::vector<std::uint32_t>{1, 2})) << "the job ran after those before it";
  EXPECT_FALSE(laterStarted) << "a creation behind the job started before it";
  std::vector<std::uint32_t> order;
  for (const MapItem& made : mapDocument().items) order.push_back(made.id);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(pendingCreates(), 0);
}

// An item brought back is in the map at once, without an entity; its job makes the entity of the
// item as the map holds it when the job runs, and none for one that went meanwhile, even while
// its entity was being made.
TEST_F(CreationTest, ARestoredItemGetsTheEntityOfWhatTheMapHoldsWhenItsJobRuns) {
  struct Case {
    const char* name;
    std::function<void(std::uint32_t)> meanwhile;
    bool kept;
    float y;
  };
  const Case cases[] = {
      {"left alone", [](std::uint32_t) {}, true, 6},
      {"moved", [](std::uint32_t id) { editItem(id)->position.y = 10; }, true, 10},
      {"removed", [](std::uint32_t id) { takeItem(id); }, false, 0},
      {"map cleared", [](std::uint32_t) { clearDocument(); }, false, 0},
      {"map cleared while its model loads",
       [](std::uint32_t) {
         for (int i = 0; i < 3; ++i) sim::host().runFrame();
         ASSERT_EQ(pendingCreates(), 1);
         clearDocument();
       },
       false, 0},
  };
  const ModelKey slow = key(sim::sampleModel::slowCrate);
  auto slowCrates = [&] {
    std::size_t n = 0;
    for (const sim::Entity* e : world().entities()) n += e->model == slow;
    return n;
  };
  std::uint32_t id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearDocument();
    const std::size_t before = slowCrates();
    addItem(item(++id, sim::sampleModel::crate));
    restoreItem(item(++id, sim::sampleModel::slowCrate));
    ASSERT_EQ(mapDocument().items.size(), 2u);
    EXPECT_EQ(mapDocument().items[1].id, id) << "appended with its own id";
    EXPECT_TRUE(mapDocument().items[1].entity.isZero());
    EXPECT_EQ(pendingCreates(), 1);
    c.meanwhile(id);
    runJobs();
    EXPECT_EQ(pendingCreates(), 0);
    const MapItem* back = findItem(id);
    ASSERT_EQ(back != nullptr, c.kept);
    EXPECT_EQ(slowCrates(), before + c.kept) << "an entity left over or missing";
    if (back) {
      const sim::Entity* e = world().find(back->entity);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->position.y, c.y);
    }
  }
}

// Guards against a creation that drops the entity it made (its item cancelled, gone or its map
// cleared meanwhile) leaving it in the world for good, nobody's, when the game refuses the delete.
TEST_F(CreationTest, AnEntityMadeForNothingThatTheGameKeepsGoesOnceTheGameAllows) {
  struct Case {
    const char* name;
    std::function<void(std::uint32_t)> queue;
    std::function<void(std::uint32_t)> whileMade;
  };
  auto create = [this](std::uint32_t id) { queueCreate(item(id, sim::sampleModel::slowCrate)); };
  auto restore = [this](std::uint32_t id) { restoreItem(item(id, sim::sampleModel::slowCrate)); };
  const Case cases[] = {
      {"cancelled", create, [](std::uint32_t id) { addCancelled(id); }},
      {"map cleared", create, [](std::uint32_t) { clearDocument(); }},
      {"restored item removed", restore, [](std::uint32_t id) { takeItem(id); }},
      {"restored item's map cleared", restore, [](std::uint32_t) { clearDocument(); }},
  };
  const ModelKey slow = key(sim::sampleModel::slowCrate);
  auto slowCrates = [&] {
    std::vector<EntityHandle> found;
    for (const sim::Entity* e : world().entities()) {
      if (e->model == slow) found.push_back(e->handle);
    }
    return found;
  };
  std::uint32_t id = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(slowCrates().empty());
    world().setModelRefusesDelete(slow, true);
    c.queue(++id);
    for (int i = 0; i < 3; ++i) sim::host().runFrame();
    ASSERT_EQ(pendingCreates(), 1) << "still making it";
    c.whileMade(id);
    runJobs();
    EXPECT_EQ(findItem(id), nullptr);
    std::vector<EntityHandle> kept = slowCrates();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(leftBehindEntities(), kept);
    world().setModelRefusesDelete(slow, false);
    retryLeftBehind(clockSeconds() + 2);
    EXPECT_TRUE(slowCrates().empty());
    EXPECT_TRUE(leftBehindEntities().empty());
  }
}

}  // namespace
}  // namespace qor
