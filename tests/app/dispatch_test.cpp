#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "../editor/fence_model.h"
#include "editor_fixture.h"
#include "document/map_document.h"
#include "editor/copy_tools.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "input/bindings.h"
#include "world/models.h"
#include "world/world.h"

// The editing keys through the editor's own frames: the frame tick hands the presses the menu left
// over to the dispatch, in its fixed order.

namespace qor {
namespace {

namespace model = sim::sampleModel;

class Dispatch : public testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    openEditor();
  }
  // Ctrl held while `vk` goes down for one frame.
  static void ctrlPress(std::uint32_t vk) {
    host().keyDown(keyCtrl);
    press(vk);
    host().keyUp(keyCtrl);
    host().runFrame();
  }
  // Starts placing crates and runs frames until the ghost is there.
  static void placeCrates() {
    startPlacing(ItemKind::prop, std::string(model::crate), key(model::crate), Vec4{});
    runJobs();
    ASSERT_FALSE(placement().previewEntity.isZero());
  }
  static std::size_t itemLines(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("<Item"); at != std::string::npos;
         at = text.find("<Item", at + 1)) {
      ++n;
    }
    return n;
  }
};

// F puts the ghost down and the next ghost comes up; two Ctrl+Z take the last two away and Ctrl+S
// writes exactly the three that remain.
TEST_F(Dispatch, PutDownFiveUndoTwoAndSaveTheRest) {
  placeCrates();
  for (int i = 0; i < 5; ++i) {
    press(keyF);
    runJobs();  // the next ghost
  }
  EXPECT_EQ(mapDocument().items.size(), 5u);
  EXPECT_EQ(entitiesOf(model::crate), 6u) << "five put down and the ghost";
  ctrlPress(keyZ);
  ctrlPress(keyZ);
  EXPECT_EQ(mapDocument().items.size(), 3u);
  EXPECT_EQ(notified("undo: removed 1"), 2u);
  ctrlPress(keyS);
  EXPECT_EQ(itemLines(read("Maps/untitled.xml")), 3u);
  EXPECT_FALSE(mapDocument().dirty);
}

// Ctrl+Z ends the frame's dispatch: the F pressed with it puts nothing down.
TEST_F(Dispatch, UndoSkipsTheRestOfTheFrame) {
  placeCrates();
  press(keyF);
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 1u);
  host().keyDown(keyCtrl);
  host().keyDown(keyZ);
  host().keyDown(keyF);
  host().runFrame();
  host().keyUp(keyF);
  host().keyUp(keyZ);
  host().keyUp(keyCtrl);
  EXPECT_TRUE(mapDocument().items.empty()) << "undone, and no new one put down";
  EXPECT_TRUE(placing());
}

// Esc ends placing first, and only the next Esc lets the selection go; Tab flips rotate mode.
TEST_F(Dispatch, EscapeCancelsPlacingThenClearsTheSelection) {
  placeCrates();
  press(keyF);
  runJobs();
  std::uint32_t placed = mapDocument().items.front().id;
  selectOnly(placed);
  press(keyEscape);
  EXPECT_FALSE(placing());
  EXPECT_EQ(entitiesOf(model::crate), 1u) << "the ghost is gone, the crate stays";
  EXPECT_TRUE(isSelected(placed));
  press(keyEscape);
  EXPECT_TRUE(mapDocument().selection.empty());
  press(keyTab);
  EXPECT_TRUE(rotateMode());
  press(keyTab);
  EXPECT_FALSE(rotateMode());
}

// Delete takes the selection away in one step, which one Ctrl+Z brings back with the old id.
TEST_F(Dispatch, DeleteAndUndoBringTheSelectionBack) {
  placeCrates();
  for (int i = 0; i < 2; ++i) {
    press(keyF);
    runJobs();
  }
  press(keyEscape);
  selectAll();
  std::uint32_t first = mapDocument().items.front().id;
  press(keyDelete);
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_EQ(entitiesOf(model::crate), 0u);
  ctrlPress(keyZ);
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 2u);
  EXPECT_EQ(mapDocument().items.front().id, first);
  EXPECT_EQ(entitiesOf(model::crate), 2u);
}

// Make Line of a 2 m piece through the editor's frames: copies 2, 4, 6, 8 and 10 m along its own X
// axis, and one Ctrl+Z takes them all away, whether their creation jobs have run or still wait.
TEST_F(Dispatch, MakeLineAndOneUndoTakeTheWholeLine) {
  constexpr std::string_view fence = testing::twoMetreFence;
  testing::addTwoMetreFence(world());
  startPlacing(ItemKind::prop, std::string(fence), key(fence), Vec4{0, 0, 90, 0});
  runJobs();
  press(keyF);
  press(keyEscape);
  ASSERT_EQ(mapDocument().items.size(), 1u);
  const MapItem source = mapDocument().items.front();
  for (bool waitForTheJobs : {true, false}) {
    selectOnly(source.id);
    makeLine();
    if (waitForTheJobs) {
      runJobs();
      ASSERT_EQ(mapDocument().items.size(), 6u);
      for (std::size_t i = 1; i < 6; ++i) {
        // Turned 90 degrees, the piece's own X axis is the world's +y.
        Vec4 at = mapDocument().items[i].position;
        float along = 2.0f * static_cast<float>(i);
        EXPECT_NEAR(at.x, source.position.x, 0.01) << i;
        EXPECT_NEAR(at.y, source.position.y + along, 0.01) << i;
      }
    }
    ctrlPress(keyZ);
    EXPECT_EQ(notified("undo: removed 5"), waitForTheJobs ? 1u : 2u);
    runJobs();
    ASSERT_EQ(mapDocument().items.size(), 1u);
    EXPECT_EQ(entitiesOf(fence), 1u) << (waitForTheJobs ? "made" : "waiting");
  }
}

}  // namespace
}  // namespace qor
