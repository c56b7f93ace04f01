#include "editor/map_edits.h"

#include <gtest/gtest.h>

#include <vector>

#include "../app/plugin_fixture.h"
#include "../document/document_fixture.h"
#include "document/map_document.h"
#include "host/host.h"
#include "platform/native_hashes.h"
#include "world/native_table.h"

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

}  // namespace
}  // namespace qor
