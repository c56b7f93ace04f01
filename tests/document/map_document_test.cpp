/*
 * Checks the map document's two id lists: the selection, compared in order as well as content, and
 * the cancelled ids, where a take both reports an id and removes it.
 */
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
