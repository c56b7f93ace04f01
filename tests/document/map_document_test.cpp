#include "document/map_document.h"

#include <gtest/gtest.h>

#include <vector>

#include "../app/plugin_fixture.h"
#include "document_fixture.h"

namespace qor {
namespace {

using MapDocumentTest = testing::PluginTest;

using testing::addFreshItem;

TEST_F(MapDocumentTest, SelectionOperationsKeepEachIdOnce) {
  std::uint32_t a = addFreshItem(), b = addFreshItem(), c = addFreshItem();
  selectOnly(b);
  toggleSelected(a);
  toggleSelected(a);  // twice leaves it as it was
  EXPECT_EQ(mapDocument().selection, std::vector<std::uint32_t>{b});
  addSelected(c);
  addSelected(c);
  EXPECT_EQ(mapDocument().selection, (std::vector<std::uint32_t>{b, c}));
  EXPECT_TRUE(isSelected(c));
  // From {b, c}, appending only the missing a would give {b, c, a}; the order the items were added
  // is expected instead.
  selectAll();
  EXPECT_EQ(mapDocument().selection, (std::vector<std::uint32_t>{a, b, c}));
  clearSelection();
  EXPECT_TRUE(mapDocument().selection.empty());
}

std::vector<std::uint32_t> itemIds() {
  std::vector<std::uint32_t> ids;
  for (const MapItem& item : mapDocument().items) ids.push_back(item.id);
  return ids;
}

// Every item found where it stands: the lookup beside the items followed them as they moved.
void expectEveryItemFound() {
  const std::vector<MapItem>& items = mapDocument().items;
  for (const MapItem& item : items) {
    const MapItem* found = findItem(item.id);
    ASSERT_NE(found, nullptr) << item.id;
    EXPECT_EQ(found, &item) << item.id;
  }
}

// Taking items out and putting them back at their places leaves the order of saving as it was;
// the lookup that follows the moved items must not keep a place an item left.
TEST_F(MapDocumentTest, TakenItemsGoBackWhereTheyWere) {
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(addFreshItem());
  std::vector<IndexedItem> taken = takeItems({ids[6], ids[1], ids[2], ids[7]});
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[0].index, 1u);
  EXPECT_EQ(taken[3].index, 7u);
  EXPECT_EQ(itemIds(), (std::vector<std::uint32_t>{ids[0], ids[3], ids[4], ids[5]}));
  EXPECT_EQ(findItem(ids[6]), nullptr);
  expectEveryItemFound();
  insertItems(taken);
  EXPECT_EQ(itemIds(), ids);
  expectEveryItemFound();
}

// Places past the items there are end up at the end, in order, as the merge always had them.
TEST_F(MapDocumentTest, ItemsPutPastTheEndFollowTheOthers) {
  std::uint32_t a = addFreshItem(), b = addFreshItem();
  MapItem x, y, z;
  x.id = takeNextId();
  y.id = takeNextId();
  z.id = takeNextId();
  insertItems({IndexedItem{0, x}, IndexedItem{5, y}, IndexedItem{9, z}});
  EXPECT_EQ(itemIds(), (std::vector<std::uint32_t>{x.id, a, b, y.id, z.id}));
  expectEveryItemFound();
}

// An id far past those the editor counts (a test's, a hand-made record's) is found like any
// other, without the lookup growing to the id.
TEST_F(MapDocumentTest, AnItemWithAFarIdIsFoundAmongTheOthers) {
  std::uint32_t a = addFreshItem();
  MapItem far;
  far.id = 0xFFFFFFF0u;
  addItem(far);
  std::uint32_t b = addFreshItem();
  expectEveryItemFound();
  std::vector<IndexedItem> taken = takeItems({a});
  EXPECT_EQ(itemIds(), (std::vector<std::uint32_t>{far.id, b}));
  expectEveryItemFound();
  insertItems(taken);
  EXPECT_EQ(itemIds(), (std::vector<std::uint32_t>{a, far.id, b}));
  expectEveryItemFound();
}

TEST_F(MapDocumentTest, TakingACancelledIdRemovesItOnce) {
  addCancelled(5);
  addCancelled(7);
  EXPECT_TRUE(takeCancelled(7));
  EXPECT_FALSE(takeCancelled(7));
  // Neither the take that succeeds nor the one that fails disturbs 5.
  EXPECT_EQ(mapDocument().cancelledIds, std::vector<std::uint32_t>{5});
}

}  // namespace
}  // namespace qor
