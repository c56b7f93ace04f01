#include "editor/edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/creation.h"
#include "document/map_document.h"
#include "editor/copy_tools.h"
#include "editor/map_edits.h"
#include "editor/selection.h"
#include "storage/map_file.h"
#include "items_fixture.h"

// The undo history against the simulated world: what each kind of step puts back, the bound of
// the stack, and the steps whose items are still waiting for their creation jobs.

namespace qor {
namespace {

using sim::EntityType;
namespace model = sim::sampleModel;

using Undo = testing::ItemsTest;

// The bound drops the oldest step, not the newest: the 201st undo finds nothing, and the item of
// the dropped step stays in the map.
TEST_F(Undo, TwoHundredAndOnePlacementsUndoTheNewestTwoHundred) {
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 201; ++i) {
    std::uint32_t id = placeItem(model::crate, Vec4{static_cast<float>(i), 0, 0, 0});
    recordAdded(id);
    ids.push_back(id);
  }
  EXPECT_EQ(undoSteps().size(), undoLimit);
  for (int i = 200; i >= 1; --i) {
    undo();
    ASSERT_EQ(findItem(ids[static_cast<std::size_t>(i)]), nullptr) << "undo " << 201 - i;
    ASSERT_NE(findItem(ids[static_cast<std::size_t>(i) - 1]), nullptr) << "undo " << 201 - i;
  }
  EXPECT_EQ(notified("undo: removed 1"), 200u);
  EXPECT_EQ(notified("nothing to undo"), 0u);
  undo();
  EXPECT_EQ(notified("nothing to undo"), 1u);
  ASSERT_EQ(mapDocument().items.size(), 1u);
  EXPECT_EQ(mapDocument().items[0].id, ids[0]);
  EXPECT_TRUE(world().exists(mapDocument().items[0].entity));
}

// Moves closer than 0.4 s join one step, a longer pause starts another: the first move of a burst
// is the one recorded, so one undo puts back where the burst began.
TEST_F(Undo, MovesInABurstJoinOneStep) {
  struct Case {
    double apart;
    std::size_t steps;
  };
  for (Case c : {Case{0.3, 1}, Case{0.5, 2}}) {
    SCOPED_TRACE(c.apart);
    resetUndo();
    std::uint32_t id = placeItem(model::crate, Vec4{0, 0, 0, 0});
    selectOnly(id);
    moveSelectionBy(10, Vec4{1, 0, 0, 0});
    closeMoveStepIfIdle(10 + c.apart);
    moveSelectionBy(10 + c.apart, Vec4{1, 0, 0, 0});
    EXPECT_EQ(undoSteps().size(), c.steps);
    undo();
    EXPECT_FLOAT_EQ(findItem(id)->position.x, c.steps == 1 ? 0 : 1);
    EXPECT_FLOAT_EQ(entityOf(id)->position.x, c.steps == 1 ? 0 : 1);
  }
}

// Undo right after Make Line, before the copies' creation jobs ran: the copies, in the map without
// their entities, leave it, and their jobs make nothing for them, so no copy is left in the world.
TEST_F(Undo, MakeLineUndoneWhileItsJobsWaitLeavesNoCopy) {
  std::uint32_t source = placeItem(model::crate, Vec4{0, 0, 0, 0});
  selectOnly(source);
  makeLine();
  ASSERT_EQ(pendingCreates(), 5);
  ASSERT_EQ(mapDocument().items.size(), 6u);
  undo();
  EXPECT_EQ(notified("undo: removed 5"), 1u);
  EXPECT_EQ(mapDocument().items.size(), 1u);
  runJobs();
  EXPECT_EQ(pendingCreates(), 0);
  EXPECT_TRUE(mapDocument().cancelledIds.empty());
  ASSERT_EQ(mapDocument().items.size(), 1u);
  std::size_t crates = 0;
  for (const sim::Entity* e : world().entities()) crates += e->model == key(model::crate);
  EXPECT_EQ(crates, 1u);
}

// A parked car taken over and moved: the first undo moves it back, the second gives it back to
// the world at its old place, neither deleted nor left in the map.
TEST_F(Undo, AdoptedCarMovedThenUndoneTwiceGoesBackToTheWorld) {
  const Vec4 parked{5, 6, 0, 0};
  std::uint32_t id = adoptItem(model::hatch, parked, EntityType::vehicle);
  EntityHandle car = findItem(id)->entity;
  world().find(car)->frozen = true;  // as taking over leaves it
  world().find(car)->invincible = true;
  world().find(car)->canBeDamaged = false;
  recordAdded(id);
  selectOnly(id);
  moveSelectionBy(now(), Vec4{10, 0, 0, 0});
  ASSERT_FLOAT_EQ(world().find(car)->position.x, 15);

  undo();
  EXPECT_EQ(notified("undo: moved back 1"), 1u);
  ASSERT_NE(findItem(id), nullptr);
  EXPECT_FLOAT_EQ(world().find(car)->position.x, 5);

  world().find(car)->position = Vec4{7, 7, 0, 0};  // the game nudged it meanwhile
  undo();
  EXPECT_EQ(notified("undo: removed 1"), 1u);
  EXPECT_EQ(findItem(id), nullptr);
  EXPECT_TRUE(mapDocument().selection.empty());
  const sim::Entity* back = world().find(car);
  ASSERT_NE(back, nullptr) << "given back, not deleted";
  EXPECT_FLOAT_EQ(back->position.x, parked.x);
  EXPECT_FLOAT_EQ(back->position.y, parked.y);
  EXPECT_FALSE(back->frozen);
  EXPECT_FALSE(back->invincible);
  EXPECT_TRUE(back->canBeDamaged);
}

// Deleting an adopted prop hides the game's own copy at its home. Undoing brings the prop back
// where it was deleted and keeps that hide: the game may have put its own object back under it
// meanwhile, and showing that again would leave two on one spot.
TEST_F(Undo, DeletedAdoptedPropComesBackStandingInForTheGamesOwn) {
  struct Case {
    const char* name;
    int returnFrames;  // after a delete the game puts its object back after this many frames
  };
  for (Case c : {Case{"the game's object came back", 1}, Case{"it never comes back", 0}}) {
    SCOPED_TRACE(c.name);
    clearMap();
    world().setWorldPropReturn(c.returnFrames);
    const Vec4 home{3, 4 + 10.0f * static_cast<float>(c.returnFrames), 0, 0};
    EntityHandle original = world().addGameEntity(EntityType::object, key(model::crate), home);
    MapItem item;
    item.id = takeNextId();
    item.model = std::string(model::crate);
    item.key = key(model::crate);
    item.position = item.homePosition = home;
    item.adopted = 1;
    item.entity = original;
    world().find(original)->kept = true;
    addAdoptedItem(item);
    selectOnly(item.id);
    deleteItems(mapDocument().selection);
    for (int i = 0; i < 5; ++i) frame();  // the game's own object comes back, hidden
    ASSERT_EQ(mapDocument().hiddenObjects.size(), 1u);
    EXPECT_FLOAT_EQ(mapDocument().hiddenObjects[0].radius, 0.3f);

    undo();
    runJobs();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(notified("undo: brought back 1"), 1u + (c.returnFrames == 0));
    ASSERT_NE(findItem(item.id), nullptr);
    ASSERT_EQ(mapDocument().hiddenObjects.size(), 1u) << "the stand-in stays";
    std::size_t shown = 0;
    for (const sim::Entity* e : world().entities()) {
      shown += e->model == key(model::crate) && distance(e->position, home) < 0.5f &&
               !world().hiddenByModelHide(*e);
    }
    EXPECT_EQ(shown, 1u) << "one crate on the spot";
  }
  world().setWorldPropReturn(0);
}

// Guards against the entity made again for a deleted adopted item going to the world when its
// taking over is undone next: it is the editor's, not the game's object, and stayed for good.
TEST_F(Undo, AnAdoptedItemMadeAgainGoesWhenItsTakingOverIsUndone) {
  std::uint32_t id = adoptItem(model::crate, Vec4{3, 4, 0, 0}, EntityType::object);
  EntityHandle taken = findItem(id)->entity;
  recordAdded(id);  // as taking it over records
  deleteItems({id});
  undo();
  runJobs();
  ASSERT_NE(findItem(id), nullptr);
  EntityHandle madeAgain = findItem(id)->entity;
  ASSERT_FALSE(madeAgain == taken);
  undo();
  EXPECT_EQ(findItem(id), nullptr);
  EXPECT_FALSE(world().exists(madeAgain));
}

// Undoing a delete puts every item back into the map at once, with its own id and at the place it
// had: a save before any creation job has run holds them all, in the map's own order. Their
// entities are made in the order the delete visited them.
TEST_F(Undo, ItemsBroughtBackAreInTheMapBeforeTheirEntities) {
  std::uint32_t kept = placeItem(model::crate, Vec4{0, 0, 0, 0});
  std::uint32_t car = placeItem(model::hatch, Vec4{1, 0, 0, 0}, 0, EntityType::vehicle);
  std::uint32_t man = placeItem(model::worker, Vec4{2, 0, 0, 0}, 0, EntityType::ped);
  std::uint32_t box = placeItem(model::crate, Vec4{3, 0, 0, 0});
  deleteItems({man, box, car});
  undo();
  EXPECT_EQ(notified("undo: brought back 3"), 1u);
  std::vector<std::uint32_t> ids;
  for (const MapItem& item : mapDocument().items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{kept, car, man, box}));
  for (std::uint32_t id : {man, box, car}) {
    const MapItem* waiting = findItem(id);
    ASSERT_NE(waiting, nullptr) << id;
    EXPECT_TRUE(waiting->entity.isZero()) << id;
  }
  MapFileContents saved;
  ASSERT_TRUE(readMapText(writeMapXml(), saved));
  std::vector<float> xs;
  for (const MapItem& item : saved.items) xs.push_back(item.position.x);
  EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3}));

  runJobs();
  EXPECT_EQ(pendingCreates(), 0);
  for (std::uint32_t id : {man, box, car}) {
    const sim::Entity* e = entityOf(id);
    ASSERT_NE(e, nullptr) << id;
    EXPECT_EQ(e->position.x, findItem(id)->position.x);
  }
}

// Deleting and undoing again and again before any creation job has run: no id is in the map
// twice, a brought-back item ends with exactly one entity and one deleted again with none, and an
// adopted prop's stand-in hide, once laid, is there once, whether the prop is deleted or back.
TEST_F(Undo, DeleteAndUndoChainsBeforeAnyJobRuns) {
  auto count = [this](std::string_view name) {
    std::size_t n = 0;
    for (const sim::Entity* e : world().entities()) n += e->model == key(name);
    return n;
  };
  for (std::string chain : {"DU", "DUD", "DUDU", "DUDUD", "DUDUDU"}) {
    SCOPED_TRACE(chain);
    clearMap();
    std::vector<std::uint32_t> ids{
        placeItem(model::crate, Vec4{0, 0, 0, 0}),
        placeItem(model::hatch, Vec4{4, 0, 0, 0}, 0, EntityType::vehicle),
        adoptItem(model::crate, Vec4{8, 0, 0, 0}, EntityType::object),
    };
    const std::size_t toldBefore = notified("undo: brought back 3");
    std::size_t undos = 0;
    for (char op : chain) {
      if (op == 'D') {
        deleteItems(ids);
      } else {
        undo();
        ++undos;
      }
      for (std::uint32_t id : ids) {
        ASSERT_LE(std::count_if(mapDocument().items.begin(), mapDocument().items.end(),
                                [id](const MapItem& item) { return item.id == id; }),
                  1)
            << "after " << op << ", id " << id;
      }
    }
    EXPECT_EQ(notified("undo: brought back 3") - toldBefore, undos);
    runJobs();
    EXPECT_EQ(pendingCreates(), 0);
    const bool back = chain.back() == 'U';
    ASSERT_EQ(mapDocument().items.size(), back ? 3u : 0u);
    if (back) {
      for (std::uint32_t id : ids) EXPECT_NE(entityOf(id), nullptr) << id;
    }
    EXPECT_EQ(count(model::crate), back ? 2u : 0u);
    EXPECT_EQ(count(model::hatch), back ? 1u : 0u);
    EXPECT_EQ(mapDocument().hiddenObjects.size(), 1u);
    EXPECT_EQ(world().modelHides().size(), 1u);
    EXPECT_EQ(undoSteps().size(), back ? 0u : 1u);
  }
}

// A brought-back item whose entity can't be made, or whose job finds no room in the queue, stays
// in the map without an entity, so a save still holds it; the user hears which it was.
TEST_F(Undo, ABroughtBackItemThatCantBeMadeStaysInTheMap) {
  struct Case {
    const char* name;
    bool hostFails;
    bool queueFull;
  };
  for (Case c : {Case{"the game and the host won't make it", true, false},
                 Case{"the queue is full of other work", false, true}}) {
    SCOPED_TRACE(c.name);
    clearMap();
    host().setGameVersion(12345);  // not the known build: only the host creates
    world().setHostSpawnFails(EntityType::vehicle, c.hostFails);
    std::uint32_t box = placeItem(model::crate, Vec4{0, 0, 0, 0});
    std::uint32_t car = placeItem(model::hatch, Vec4{1, 0, 0, 0}, 0, EntityType::vehicle);
    deleteItems({box, car});
    if (c.queueFull) {
      for (std::size_t i = 0; i < jobQueueLimit; ++i) ASSERT_TRUE(queueJob("job", [] {}));
    }
    const std::size_t toldBefore = notified("couldn't create");
    const std::size_t carToldBefore = notified("couldn't create veh_hatch");
    undo();
    runJobs();
    EXPECT_EQ(pendingCreates(), 0);
    ASSERT_EQ(mapDocument().items.size(), 2u);
    ASSERT_NE(findItem(car), nullptr);
    ASSERT_NE(findItem(box), nullptr);
    EXPECT_TRUE(findItem(car)->entity.isZero());
    EXPECT_EQ(findItem(box)->entity.isZero(), c.queueFull);
    EXPECT_EQ(notified("couldn't create veh_hatch") - carToldBefore, 1u);
    EXPECT_EQ(notified("couldn't create") - toldBefore, c.queueFull ? 2u : 1u);
    MapFileContents saved;
    ASSERT_TRUE(readMapText(writeMapXml(), saved));
    EXPECT_EQ(saved.items.size(), 2u);
    world().setHostSpawnFails(EntityType::vehicle, false);
  }
}

// A new map starts with an empty history; an open move step ends with it.
TEST_F(Undo, NothingToUndoAfterANewMap) {
  std::uint32_t id = placeItem(model::crate, Vec4{});
  recordAdded(id);
  selectOnly(id);
  moveSelectionBy(now(), Vec4{1, 0, 0, 0});
  ASSERT_TRUE(moveStepOpen());
  clearMap();
  EXPECT_FALSE(moveStepOpen());
  undo();
  EXPECT_EQ(notified("nothing to undo"), 1u);
  EXPECT_FALSE(mapDocument().dirty);
}

// Guards against redo bringing back copies that couldn't be made: they had left the map on their
// own, undoing their step took nothing of them, and redoing it made them again.
TEST_F(Undo, CopiesThatCouldntBeMadeStayGoneThroughUndoAndRedo) {
  host().setGameVersion(12345);  // not the known build: only the host creates
  world().setHostSpawnFails(EntityType::vehicle, true);
  std::uint32_t box = placeItem(model::crate, Vec4{0, 0, 0, 0});
  std::uint32_t car = placeItem(model::hatch, Vec4{4, 0, 0, 0}, 0, EntityType::vehicle);
  std::vector<std::uint32_t> copies =
      addCopies({editorCopyOf(*findItem(box)), editorCopyOf(*findItem(car))});
  ASSERT_EQ(copies.size(), 2u);
  runJobs();
  ASSERT_NE(findItem(copies[0]), nullptr);
  ASSERT_EQ(findItem(copies[1]), nullptr) << "the car's copy couldn't be made";

  undo();
  EXPECT_EQ(notified("undo: removed 1"), 1u);
  redo();
  EXPECT_EQ(notified("redo: added 1"), 1u);
  runJobs();
  std::vector<std::uint32_t> ids;
  for (const MapItem& item : mapDocument().items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{box, car, copies[0]}));
  EXPECT_TRUE(mapDocument().cancelledIds.empty());
  world().setHostSpawnFails(EntityType::vehicle, false);
}

// Guards against a copy's creation job, still waiting when the copy was deleted and brought back
// by undo, treating what undo brought back as its copy: it made nothing, so it took the item out
// of the map. What undo brings back is the user's, and stays without an entity, saved.
TEST_F(Undo, ACopyBroughtBackBeforeItsJobRanStaysWhenItCantBeMade) {
  host().setGameVersion(12345);  // not the known build: only the host creates
  world().setHostSpawnFails(EntityType::vehicle, true);
  std::uint32_t car = placeItem(model::hatch, Vec4{4, 0, 0, 0}, 0, EntityType::vehicle);
  std::vector<std::uint32_t> copies = addCopies({editorCopyOf(*findItem(car))});
  ASSERT_EQ(copies.size(), 1u);
  deleteItems(copies);
  undo();
  runJobs();
  ASSERT_NE(findItem(copies[0]), nullptr) << "brought back by undo: the user's";
  EXPECT_TRUE(findItem(copies[0])->entity.isZero());
  EXPECT_EQ(pendingCreates(), 0);
  world().setHostSpawnFails(EntityType::vehicle, false);
}

}  // namespace
}  // namespace qor
