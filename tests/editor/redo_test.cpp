#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/adopt.h"
#include "editor/copy_tools.h"
#include "editor/edits.h"
#include "editor/map_edits.h"
#include "editor/selection.h"
#include "storage/map_file.h"
#include "items_fixture.h"

// Redo against the simulated world: every kind of step replayed forwards after it was replayed
// backwards gives the map it had, in the world too, and the bounds of the history.

namespace qor {
namespace {

using sim::EntityType;
namespace model = sim::sampleModel;

class Redo : public testing::ItemsTest {
 protected:
  static std::size_t loggedTimes(const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : sim::host().logLines()) n += line.find(text) != std::string::npos;
    return n;
  }
  // The map as a file holds it: what an undo and a redo must give back. The selection is no
  // edit, and stays as it is.
  static std::string snapshot() { return writeMapXml(); }

  // Every item has one entity of its own, where the item says, once the jobs have run.
  void expectWorldMatchesTheMap() {
    runJobs();
    EXPECT_EQ(pendingCreates(), 0);
    for (const MapItem& item : mapDocument().items) {
      const sim::Entity* e = world().find(item.entity);
      ASSERT_NE(e, nullptr) << "item " << item.id << " has no entity";
      EXPECT_LT(distance(e->position, item.position), 1e-3f) << "item " << item.id;
      EXPECT_EQ(e->frozen, item.frozen != 0) << "item " << item.id;
      EXPECT_EQ(e->collision, item.collision != 0) << "item " << item.id;
    }
    std::size_t crates = 0;
    for (const sim::Entity* e : world().entities()) {
      crates += e->model == key(model::crate) && !e->placedByGame;
    }
    std::size_t listed = 0;
    for (const MapItem& item : mapDocument().items) {
      listed += item.key == key(model::crate) && !item.adopted;
    }
    EXPECT_EQ(crates, listed) << "a crate left over or missing";
  }
};

// Each edit, undone and redone twice over, leaves exactly the map it made, and undone exactly the
// map before it; the world follows every time.
TEST_F(Redo, EveryKindOfStepReplaysBothWays) {
  struct Case {
    const char* name;
    std::function<void(const std::vector<std::uint32_t>&)> edit;
    const char* told;  // what the redo says
  };
  const Case cases[] = {
      {"placed",
       [this](const std::vector<std::uint32_t>&) {
         MapItem item;
         item.id = takeNextId();
         item.model = std::string(model::crate);
         item.key = key(model::crate);
         item.position = Vec4{7, 7, 0, 0};
         item.entity = world().spawn(EntityType::object, item.key, item.position);
         addPlacedItem(item);
       },
       "redo: added 1"},
      {"moved in a burst",
       [](const std::vector<std::uint32_t>& ids) {
         setSelection({ids[0], ids[2]});
         for (int i = 0; i < 5; ++i) moveSelectionBy(10 + 0.1 * i, Vec4{0.5f, 0, 0.25f, 0});
       },
       "redo: moved 2"},
      {"turned about the centre",
       [](const std::vector<std::uint32_t>& ids) {
         setSelection({ids[1], ids[2]});
         turnSelectionBy(10, 5, 0, 90);
       },
       "redo: moved 2"},
      {"snapped to the ground",
       [](const std::vector<std::uint32_t>& ids) {
         selectOnly(ids[0]);
         snapSelectionToGround(10);
       },
       "redo: moved 1"},
      {"flags switched",
       [](const std::vector<std::uint32_t>& ids) {
         setItemFlags(ids[1], FlagValues{false, false, true, true});
       },
       "redo: switched 1"},
      {"unfrozen together",
       [](const std::vector<std::uint32_t>& ids) { setItemsFrozen(ids, false); },
       "redo: switched 3"},
      {"deleted, the middle one first",
       [](const std::vector<std::uint32_t>& ids) { deleteItems({ids[1], ids[0]}); },
       "redo: deleted 2"},
      {"copied in a grid",
       [](const std::vector<std::uint32_t>& ids) {
         selectOnly(ids[2]);
         makeGrid();
       },
       "redo: added 8"},
      {"hidden",
       [](const std::vector<std::uint32_t>&) {
         hideWorldObject(HiddenObject{"prop_bench", 0xBE, Vec4{9, 9, 0, 0}, 1.5f});
       },
       "redo: hid 1 world objects"},
      {"shown again",
       [](const std::vector<std::uint32_t>&) { showHiddenObject(0); },
       "redo: showed 1 world objects again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMap();
    std::vector<std::uint32_t> ids{placeItem(model::crate, Vec4{0, 0, 0, 0}),
                                   placeItem(model::crate, Vec4{3, 0, 0, 0}),
                                   placeItem(model::hatch, Vec4{6, 0, 0, 0}, 0,
                                             EntityType::vehicle)};
    MapItem& hanging = *editItem(ids[0]);  // tilted above the ground, for the snap
    hanging.position.z = 6.5f;
    hanging.rotation = Vec4{20, 10, 0, 0};
    for (std::uint32_t id : ids) applyItem(*findItem(id));  // as placing leaves them
    addHiddenObject(HiddenObject{"prop_bin", 0xB1, Vec4{1, 9, 0, 0}, 1});
    clearSelection();
    const std::string before = snapshot();
    c.edit(ids);
    const std::string after = snapshot();
    ASSERT_NE(after, before) << "the edit changed nothing";
    const std::size_t told = notified(c.told);
    for (int round = 0; round < 2; ++round) {
      undo();
      EXPECT_EQ(snapshot(), before) << "round " << round;
      expectWorldMatchesTheMap();
      redo();
      EXPECT_EQ(snapshot(), after) << "round " << round;
      expectWorldMatchesTheMap();
    }
    EXPECT_EQ(notified(c.told) - told, 2u);
    EXPECT_TRUE(mapDocument().dirty);
  }
}

// Redo after undo of additions whose creation jobs had not run: the same ids back in the map,
// one entity each in the end, none left over from the jobs of the undone ones.
TEST_F(Redo, CopiesNotYetMadeComeBackOnceEach) {
  std::uint32_t source = placeItem(model::crate, Vec4{0, 0, 0, 0});
  applyItem(*findItem(source));
  selectOnly(source);
  makeLine();
  const std::string made = snapshot();
  ASSERT_EQ(pendingCreates(), 5);
  undo();
  redo();
  EXPECT_EQ(snapshot(), made);
  undo();
  redo();
  expectWorldMatchesTheMap();
  EXPECT_EQ(mapDocument().items.size(), 6u);
  EXPECT_TRUE(mapDocument().cancelledIds.empty());
}

// Taking over, undone, gives the object back; redone, takes that same object over again, held
// still and kept as taking it over did.
TEST_F(Redo, ATakeOverRedoneTakesTheSameObjectOverAgain) {
  EntityHandle car = world().addGameEntity(EntityType::vehicle, key(model::hatch),
                                           Vec4{5, 6, 0, 0});
  std::uint32_t id = takeOverEntity(car);
  ASSERT_NE(id, 0u);
  const std::string taken = snapshot();
  undo();
  ASSERT_EQ(findItem(id), nullptr);
  EXPECT_FALSE(world().find(car)->frozen) << "given back";
  redo();
  EXPECT_EQ(snapshot(), taken);
  const MapItem* item = findItem(id);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->entity == car) << "the same object, not a new one";
  EXPECT_TRUE(world().find(car)->frozen);
  EXPECT_TRUE(world().find(car)->invincible);
  EXPECT_TRUE(world().find(car)->kept);
  runJobs();
  std::size_t hatches = 0;
  for (const sim::Entity* e : world().entities()) hatches += e->model == key(model::hatch);
  EXPECT_EQ(hatches, 1u);
}

// A taken-over prop deleted: its stand-in hide is laid once, however often the delete is redone,
// and undoing its taking over after the delete was undone lets the game's own object show again.
TEST_F(Redo, AnAdoptedPropsStandInIsLaidOnce) {
  EntityHandle crate = world().addGameEntity(EntityType::object, key(model::crate),
                                             Vec4{2, 8, 0, 0});
  std::uint32_t id = takeOverEntity(crate);
  ASSERT_NE(id, 0u);
  deleteItems({id});
  ASSERT_EQ(mapDocument().hiddenObjects.size(), 1u);
  for (int i = 0; i < 3; ++i) {
    undo();
    redo();
  }
  EXPECT_EQ(mapDocument().hiddenObjects.size(), 1u);
  EXPECT_EQ(world().modelHides().size(), 1u);
  undo();  // the delete
  runJobs();
  undo();  // the taking over: the item made again goes, and the stand-in with it
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
  EXPECT_TRUE(world().modelHides().empty());
  redo();
  runJobs();
  ASSERT_NE(findItem(id), nullptr);
  EXPECT_EQ(mapDocument().hiddenObjects.size(), 1u) << "the stand-in is back with the item";
}

// A new edit drops what could be redone; redo with nothing to redo says so.
TEST_F(Redo, ANewEditClearsWhatCouldBeRedone) {
  std::uint32_t a = placeItem(model::crate, Vec4{0, 0, 0, 0});
  deleteItems({a});
  undo();
  ASSERT_EQ(redoSteps().size(), 1u);
  selectOnly(a);
  moveSelectionBy(10, Vec4{1, 0, 0, 0});
  EXPECT_TRUE(redoSteps().empty());
  redo();
  EXPECT_EQ(notified("nothing to redo"), 1u);
  ASSERT_NE(findItem(a), nullptr);
}

// The bounds hold for undo and redo together: 200 steps, and 64 MiB, the oldest dropped first
// with one log line.
TEST_F(Redo, TheHistoryKeepsWithinItsBounds) {
  std::uint32_t id = placeItem(model::crate, Vec4{});
  for (int i = 1; i <= 250; ++i) setItemPlace(id, Vec4{static_cast<float>(i), 0, 0, 0}, Vec4{});
  EXPECT_EQ(undoSteps().size(), undoLimit);
  EXPECT_EQ(loggedTimes("undo: dropped the oldest"), 1u) << "once a map, not once a step";
  for (std::size_t i = 0; i < undoLimit; ++i) undo();
  EXPECT_EQ(findItem(id)->position.x, 50);
  EXPECT_EQ(redoSteps().size(), undoLimit);
  undo();
  EXPECT_EQ(notified("nothing to undo"), 1u);
  for (std::size_t i = 0; i < undoLimit; ++i) redo();
  EXPECT_EQ(findItem(id)->position.x, 250);
  EXPECT_EQ(undoSteps().size(), undoLimit);

  // Steps that hold a long name: a few of them pass the memory bound.
  clearMap();
  const std::size_t toldBefore = loggedTimes("undo: dropped the oldest 1 step (");
  const std::string longName(24u * 1024 * 1024, 'n');
  for (int i = 0; i < 4; ++i) {
    MapItem item;
    item.id = takeNextId();
    item.model = longName;
    addItem(item);
    deleteItems({item.id});
  }
  EXPECT_LE(undoBytes(), undoByteLimit);
  EXPECT_EQ(undoSteps().size(), 2u) << "two steps of 24 MiB fit in 64 MiB, a third does not";
  EXPECT_EQ(loggedTimes("undo: dropped the oldest 1 step (") - toldBefore, 2u);
}

}  // namespace
}  // namespace qor
