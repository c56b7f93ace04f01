#include "editor/map_edits.h"

#include <gtest/gtest.h>

#include <vector>

#include "../app/plugin_fixture.h"
#include "../document/document_fixture.h"
#include "base/log.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "host/host.h"
#include "platform/native_hashes.h"
#include "world/models.h"
#include "world/native_table.h"
#include "world/world.h"

namespace qor {
namespace {

using MapEdits = testing::PluginTest;

using testing::addFreshItem;

TEST_F(MapEdits, IdsKeepCountingAcrossAClear) {
  for (int i = 0; i < 3; ++i) addFreshItem();
  markDirty();
  clearMap();
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_FALSE(mapDocument().dirty);
  EXPECT_EQ(mapDocument().mapName, "untitled");
  EXPECT_EQ(addFreshItem(), 4u);
}

TEST_F(MapEdits, RemovingAnItemTakesItOutOfTheSelectionWhetherFoundOrNot) {
  std::uint32_t a = addFreshItem(), b = addFreshItem();
  setSelection({a, b, 99});
  removeItem(a);
  removeItem(99);  // waits for its creation job: only the selection is cleaned
  EXPECT_EQ(mapDocument().selection, std::vector<std::uint32_t>{b});
  EXPECT_EQ(findItem(a), nullptr);
  ASSERT_NE(findItem(b), nullptr);
  EXPECT_EQ(mapDocument().items.size(), 1u);
}

TEST_F(MapEdits, ClearingUnhidesEveryHiddenObject) {
  std::vector<std::vector<std::uint64_t>> unhides;
  sim::host().onNativeCall([&](sim::NativeCall& call) {
    if (call.hash != static_cast<std::uint64_t>(NativeHash::unhideWorldModel)) return false;
    unhides.emplace_back(call.words, call.words + call.count);
    return true;
  });
  addHiddenObject(HiddenObject{"a", 0xAA, Vec4{1, 2, 3, 0}, 1.5f});
  addHiddenObject(HiddenObject{"b", 0xBB, Vec4{4, 5, 6, 0}, 0.3f});
  clearMap();
  ASSERT_EQ(unhides.size(), 2u);
  EXPECT_EQ(unhides[0][3], 0xAAu);
  EXPECT_EQ(unhides[1][3], 0xBBu);
  EXPECT_EQ(unhides[1][4], 0u);
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
}

// --- entities the game won't delete -----------------------------------------------------------

class LeftBehind : public testing::PluginTest {
 protected:
  static sim::World& world() { return sim::host().world(); }
  // An item holding a fresh entity of the game's, as a creation job leaves it.
  static std::uint32_t addItemWithEntity(EntityHandle& entity) {
    entity = world().addGameEntity(sim::EntityType::object,
                                   sim::gameModelKey(sim::sampleModel::crate), Vec4{1, 2, 3, 0});
    MapItem item;
    item.id = takeNextId();
    item.model = std::string(sim::sampleModel::crate);
    item.entity = entity;
    addItem(item);
    return item.id;
  }
  static std::size_t notified(const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : sim::host().notifications()) {
      n += line.find(text) != std::string::npos;
    }
    return n;
  }
};

// The item went while its entity stayed: out of the map, never saved and never deletable again,
// unless kept and deleted once the game allows, and not before the calm retry is due.
TEST_F(LeftBehind, AnEntityTheGameKeepsIsDeletedAtTheFirstRetryAfterTheGameAllows) {
  struct Case {
    const char* name;
    void (*remove)(std::uint32_t id);
  } cases[] = {{"remove", [](std::uint32_t id) { removeItem(id); }},
               {"clear", [](std::uint32_t) { clearMap(); }}};
  for (const Case& c : cases) {
    EntityHandle entity;
    std::uint32_t id = addItemWithEntity(entity);
    world().setRefusesDelete(entity, true);
    double removed = clockSeconds();
    c.remove(id);
    EXPECT_EQ(findItem(id), nullptr) << c.name << ": the map goes on without it";
    EXPECT_TRUE(world().exists(entity)) << c.name;
    EXPECT_EQ(leftBehindEntities().size(), 1u) << c.name;
    world().setRefusesDelete(entity, false);
    retryLeftBehind(removed + 1.9);
    EXPECT_TRUE(world().exists(entity)) << c.name << ": not before 2 s";
    retryLeftBehind(removed + 2.0);
    EXPECT_FALSE(world().exists(entity)) << c.name;
    EXPECT_EQ(leftBehindEntities().size(), 0u) << c.name;
  }
  EXPECT_EQ(notified("the game won't delete"), 0u) << "gone at the first retry: nothing to tell";
}

// One message for the lot, however many stay and however often the retry fails; the retry keeps
// a calm pace, and an entity a map item holds again (taken over) is the map's, not deleted.
TEST_F(LeftBehind, EntitiesStillKeptAreToldOnceAndOneTheMapHoldsAgainIsLeftAlone) {
  EntityHandle a, b, c;
  std::uint32_t ids[] = {addItemWithEntity(a), addItemWithEntity(b), addItemWithEntity(c)};
  world().setModelRefusesDelete(sim::gameModelKey(sim::sampleModel::crate), true);
  double removed = clockSeconds();
  removeItem(ids[0]);
  removeItem(ids[1]);
  clearMap();
  ASSERT_EQ(leftBehindEntities().size(), 3u);
  auto deletes = [] {
    return sim::host().nativeCalls(static_cast<std::uint64_t>(NativeHash::deleteObject));
  };
  std::uint64_t before = deletes();
  retryLeftBehind(removed + 2.0);
  std::uint64_t oneTry = deletes() - before;
  EXPECT_GE(oneTry, 3u);
  for (double t : {3.9, 4.1, 5.0, 6.2, 7.0, 8.3}) retryLeftBehind(removed + t);
  EXPECT_EQ(deletes() - before, 4 * oneTry) << "tried at 2, 4.1, 6.2 and 8.3 s only";
  EXPECT_EQ(notified("QOR Map Editor: 3 removed object(s) the game won't delete stay in the "
                     "world, outside the map; deleted as soon as the game allows"),
            1u);
  EXPECT_EQ(sim::host().notifications().size(), 1u);
  MapItem taken;  // c taken over into the map again
  taken.id = takeNextId();
  taken.entity = c;
  addItem(taken);
  world().setModelRefusesDelete(sim::gameModelKey(sim::sampleModel::crate), false);
  retryLeftBehind(removed + 12.0);
  EXPECT_FALSE(world().exists(a) || world().exists(b));
  EXPECT_TRUE(world().exists(c));
  EXPECT_EQ(leftBehindEntities().size(), 0u);
  EXPECT_EQ(sim::host().notifications().size(), 1u);
}

}  // namespace
}  // namespace qor
