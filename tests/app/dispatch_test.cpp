#include "app/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../editor/fence_model.h"
#include "editor_fixture.h"
#include "host/input_devices.h"
#include "app/autoload.h"
#include "app/map_io.h"
#include "base/job_queue.h"
#include "base/version.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/pick.h"
#include "editor/copy_tools.h"
#include "editor/map_edits.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor/edits.h"
#include "input/bindings.h"
#include "input/input.h"
#include "storage/numbers.h"
#include "ui/menu.h"
#include "ui/menu_tree.h"
#include "ui/selection_page.h"
#include "world/game_memory.h"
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

// Guards against Ctrl+Z and Ctrl+Shift+Z, held a few frames as a press is, turning the selection
// with Z's turn key after the undo or redo: a new edit, which also cleared what could be redone.
TEST_F(Dispatch, UndoAndRedoHeldAsLongAsAPressTurnNothing) {
  placeCrates();
  press(keyF);
  runJobs();
  press(keyEscape);
  std::uint32_t id = mapDocument().items.front().id;
  selectOnly(id);
  holdKeys({keyL}, 10);
  host().runFrames(30);  // the move burst ends
  const Vec4 moved = findItem(id)->position;
  holdKeys({keyCtrl, keyZ}, 6);
  EXPECT_EQ(notified("undo: moved back 1"), 1u);
  EXPECT_EQ(findItem(id)->rotation.z, 0) << "undo";
  holdKeys({keyCtrl, keyShift, keyZ}, 6);
  EXPECT_EQ(notified("redo: moved 1"), 1u);
  EXPECT_EQ(findItem(id)->rotation.z, 0) << "redo";
  EXPECT_LT(distance(findItem(id)->position, moved), 1e-4f);
  ctrlPress(keyZ);
  ctrlPress(keyY);
  EXPECT_EQ(notified("redo: moved 1"), 2u) << "the redo was still there";
}

// The controller's redo chord: Start with L3 held in, L3 going down first, redoes with an item
// selected and leaves the camera's fast mode as it was; Start alone undoes.
TEST_F(Dispatch, LeftStickInWithStartRedoesAndLeavesFastAsItWas) {
  placeCrates();
  press(keyF);
  runJobs();
  press(keyEscape);
  std::uint32_t id = mapDocument().items.front().id;
  selectOnly(id);
  holdKeys({keyL}, 10);
  const Vec4 moved = findItem(id)->position;
  host().runFrames(70);  // a quiet second of keyboard: the controller counts
  if (!gameWindowFocused()) GTEST_SKIP() << "the controller can't be reached here";
  constexpr std::uint16_t startMask = 0x0010, leftStickMask = 0x0040;
  PadRecord& pad = host().input().pad(0);
  pad.buttons = startMask;
  host().runFrame();
  pad.buttons = 0;
  host().runFrame();
  ASSERT_EQ(notified("undo: moved back 1"), 1u);
  const bool fast = padFast();
  pad.buttons = leftStickMask;
  host().runFrames(5);
  pad.buttons = leftStickMask | startMask;
  host().runFrame();
  pad.buttons = 0;
  host().runFrame();
  EXPECT_EQ(notified("redo: moved 1"), 1u);
  EXPECT_LT(distance(findItem(id)->position, moved), 1e-4f);
  EXPECT_EQ(padFast(), fast) << "the chord's L3 changes no speed";
}

// Guards against an autoloaded map's entity taken over by a click: it was then both the item's and
// the autoloaded map's, and Unload deleted it under the item. Autoloaded maps can't be edited.
TEST_F(Dispatch, AClickLeavesAnAutoloadedEntityToItsMap) {
  host().runFrame();
  Vec4 ahead = pick().hitPosition;  // on the crosshair's ray
  write("Maps/Autoload/fence.xml", mapText("fence", {item(model::crate, ItemKind::prop, ahead)}));
  autoloadMaps();
  runJobs();
  ASSERT_EQ(autoloadState().entities.size(), 1u);
  EntityHandle autoloaded = autoloadState().entities.front();
  ASSERT_TRUE(pick().hoverWorldEntity == autoloaded) << "the crosshair is on it";
  press(keyF);
  host().runFrame();
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_EQ(notified("that belongs to an autoloaded map"), 1u) << "the click says why";
  host().keyDown(keyShift);
  press(keyDelete);
  host().keyUp(keyShift);
  EXPECT_EQ(notified("hid world object"), 0u) << "nothing is hidden";
  EXPECT_EQ(notified("that belongs to an autoloaded map"), 2u);
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
  unloadAutoloadedMaps();
  EXPECT_FALSE(world().exists(autoloaded));
  EXPECT_TRUE(mapDocument().items.empty());
}

// Guards against an entity the editor made and could not delete being taken over by a click as
// one of the game's objects: its undo then gave it to the world, where it stayed for good.
TEST_F(Dispatch, AClickLeavesAnEntityLeftBehindToBeDeleted) {
  placeCrates();
  press(keyF);
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 1u);
  cancelPlacing();
  MapItem placed = mapDocument().items.front();
  world().setRefusesDelete(placed.entity, true);
  removeItem(placed.id);
  ASSERT_EQ(leftBehindEntities().size(), 1u);
  world().setPosition(*world().find(placed.entity), pick().hitPosition);
  host().runFrame();
  ASSERT_TRUE(pick().hoverWorldEntity == placed.entity) << "the crosshair is on it";
  press(keyF);
  host().runFrame();
  EXPECT_TRUE(mapDocument().items.empty());
  host().keyDown(keyShift);
  press(keyDelete);
  host().keyUp(keyShift);
  EXPECT_EQ(notified("hid world object"), 0u);
  EXPECT_EQ(notified("that one was deleted and the game still holds it"), 2u);
}

// Guards against an entity of the map a Load replaced being taken over by a click while a big
// map's old entities are deleted over the frames after the load: the new item lost its entity
// when that one's turn to be deleted came.
TEST_F(Dispatch, AClickLeavesAnEntityOfTheReplacedMapToBeDeleted) {
  const Vec4 eye = cameraPosition();
  const float yaw = cameraYaw(), pitch = cameraPitch();
  std::vector<MapItem> crates;
  for (std::size_t i = 0; i < 3 * inFrameItems; ++i) {
    crates.push_back(item(model::crate, ItemKind::prop, {eye.x + 200, eye.y - 200, 0}));
  }
  write("Maps/big.xml", mapText("big", crates));
  write("Maps/empty.xml", mapText("empty", {}));
  loadMap("big.xml");
  finishFileWork();
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), crates.size());
  loadMap("empty.xml");
  ASSERT_FALSE(entitiesBeingDeleted().empty()) << "a map this big goes over frames";
  const EntityHandle old = entitiesBeingDeleted().front();  // the last to go
  setCameraPose(eye, yaw, pitch);
  host().runFrame();
  world().setPosition(*world().find(old), pick().hitPosition);
  host().runFrame();
  ASSERT_TRUE(pick().hoverWorldEntity == old) << "the crosshair is on it";
  press(keyF);
  EXPECT_TRUE(mapDocument().items.empty());
  host().keyDown(keyShift);
  press(keyDelete);
  host().keyUp(keyShift);
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
  EXPECT_EQ(notified("that one was deleted and the game still holds it"), 2u);
  ASSERT_NE(std::find(entitiesBeingDeleted().begin(), entitiesBeingDeleted().end(), old),
            entitiesBeingDeleted().end())
      << "it was still to be deleted at both presses";
  for (int i = 0; i < 100 && !entitiesBeingDeleted().empty(); ++i) host().runFrame();
  EXPECT_FALSE(world().exists(old));
}

// The plug-in's own order of scripts: the main script's frame, then the job script; on build
// 1.0.2.1, so creations go through the game's tasks.
class DispatchInGameOrder : public Dispatch {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    scriptUnregister(&testing::mapJobModule);
    scriptRegister(&testing::mapJobModule, jobScript);
    host().setGameVersion(knownGameBuild);
    openEditor();
  }
  static bool taskFinished() {
    std::vector<sim::GameMemory::Task> tasks = world().memory().tasks();
    return tasks.size() == 1 && tasks.front().status == sim::taskFinished;
  }
  // Queues a crate at the crosshair and runs frames until the game's task has made its entity.
  void crateWhoseTaskJustFinished(std::uint32_t& id, EntityHandle& entity) {
    host().runFrame();
    world().memory().setTaskFrames(3);
    MapItem crate = item(model::crate, ItemKind::prop, pick().hitPosition);
    crate.id = id = takeNextId();
    ASSERT_TRUE(queueCreate(crate));
    // The game steps its tasks after the scripts: one finished now waits for the next frame's job
    // script, and that frame's main script runs first.
    for (int i = 0; i < 20 && !taskFinished(); ++i) host().runFrame();
    ASSERT_TRUE(taskFinished());
    entity = world().memory().tasks().front().entity;
  }
};

// Guards against an entity the game's task has just made for a creation being taken over by a
// click in the same frame, before the job script takes it: the creation then gave it to a second
// item, the taken-over one.
TEST_F(DispatchInGameOrder, AClickLeavesAnEntityItsTaskJustMadeToTheCreation) {
  std::uint32_t id = 0;
  EntityHandle entity;
  ASSERT_NO_FATAL_FAILURE(crateWhoseTaskJustFinished(id, entity));
  ASSERT_TRUE(mapDocument().items.empty());
  press(keyF);
  EXPECT_TRUE(pick().hoverWorldEntity == entity) << "the click was on it";
  ASSERT_EQ(mapDocument().items.size(), 1u);
  const MapItem& made = mapDocument().items.front();
  EXPECT_EQ(made.id, id);
  EXPECT_FALSE(made.adopted);
  EXPECT_TRUE(made.entity == entity);
  runJobs();
  EXPECT_EQ(mapDocument().items.size(), 1u);
}

// The same while a link to the task's record is broken: the creation can't read the entity yet,
// but takes it once the link is back, so the click must leave it alone meanwhile too.
TEST_F(DispatchInGameOrder, AClickLeavesAnEntityOfATaskItCantReadYetToTheCreation) {
  std::uint32_t id = 0;
  EntityHandle entity;
  ASSERT_NO_FATAL_FAILURE(crateWhoseTaskJustFinished(id, entity));
  world().memory().breakLink(sim::GameMemory::Link::poolSlot, sim::GameMemory::Fault::null);
  host().runFrame();
  press(keyF);
  EXPECT_TRUE(pick().hoverWorldEntity == entity) << "the click was on it";
  EXPECT_TRUE(mapDocument().items.empty()) << "nothing taken over";
  world().memory().restore();
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 1u);
  const MapItem& made = mapDocument().items.front();
  EXPECT_EQ(made.id, id);
  EXPECT_FALSE(made.adopted);
  EXPECT_TRUE(made.entity == entity);
}

// Guards against a ghost the game would not delete being forgotten when placing ends, or when a
// late ghost job finds its placing over: it stayed in the world for good, nobody's.
TEST_F(Dispatch, AGhostTheGameKeepsGoesOnceTheGameAllows) {
  placeCrates();
  EntityHandle ghost = placement().previewEntity;
  world().setRefusesDelete(ghost, true);
  press(keyEscape);
  ASSERT_TRUE(world().exists(ghost));
  EXPECT_EQ(leftBehindEntities().size(), 1u);

  world().setModelRefusesDelete(key(model::crate), true);
  startPlacing(ItemKind::prop, std::string(model::crate), key(model::crate), Vec4{});
  cancelPlacing();  // before its ghost job has run
  runJobs();
  EXPECT_EQ(leftBehindEntities().size(), 2u) << "the late ghost";
  world().setRefusesDelete(ghost, false);
  world().setModelRefusesDelete(key(model::crate), false);
  host().runFrames(150);
  EXPECT_EQ(leftBehindEntities().size(), 0u);
  EXPECT_EQ(entitiesOf(model::crate), 0u);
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

// The menu's part in the dispatch: the Selection page opened over pages of no rows, and the
// controller's buttons.
class DispatchMenu : public Dispatch {
 protected:
  void SetUp() override {
    Dispatch::SetUp();
    while (ui::pageCount() <= ui::selectionPage) ui::addPage("Page");
    ui::setBuilder(ui::selectionPage, ui::buildSelectionPage, ui::selectionPageRevision);
  }
  static std::string firstRow() {
    const std::vector<ui::MenuItem>& rows = ui::pageAt(ui::selectionPage).rows;
    return rows.empty() ? "<none>" : rows.front().label;
  }
  static std::string rowValue(const std::string& label) {
    for (const ui::MenuItem& row : ui::pageAt(ui::selectionPage).rows) {
      if (row.label == label) return ui::valueLabel(row);
    }
    return "<no row>";
  }
  // One crate put down where the crosshair looks, placing ended, nothing selected.
  static std::uint32_t crateInView() {
    placeCrates();
    press(keyF);
    press(keyEscape);
    runJobs();
    return mapDocument().items.empty() ? 0 : mapDocument().items.front().id;
  }
  // A button down for one frame, once the keyboard has been quiet long enough for the controller
  // to count. False when the controller can't be reached here.
  static bool padPress(std::uint16_t mask) {
    host().runFrames(70);
    if (!gameWindowFocused()) return false;
    host().input().pad(0).buttons = mask;
    host().runFrame();
    host().input().pad(0).buttons = 0;
    host().runFrame();
    return true;
  }
  static constexpr std::uint16_t padBMask = 0x2000;
  static constexpr std::uint16_t padYMask = 0x8000;
};

// Pad B that ends placing brings the menu back to pick the next model; Esc leaves it as it was.
TEST_F(DispatchMenu, PadBEndingPlacingShowsTheMenu) {
  for (bool pad : {true, false}) {
    SCOPED_TRACE(pad ? "pad B" : "Esc");
    ui::setMenuVisible(false);
    placeCrates();
    if (pad) {
      if (!padPress(padBMask)) GTEST_SKIP() << "the game's window isn't in front here";
    } else {
      press(keyEscape);
    }
    EXPECT_FALSE(placing());
    EXPECT_EQ(ui::isMenuVisible(), pad);
  }
}

// A copy started from the controller hides the menu, so pad A puts it down; from the keyboard the
// menu stays.
TEST_F(DispatchMenu, CopyFromThePadHidesTheMenu) {
  std::uint32_t id = crateInView();
  ASSERT_NE(id, 0u);
  for (bool pad : {true, false}) {
    SCOPED_TRACE(pad ? "pad Y" : "C");
    ui::setMenuVisible(true);
    selectOnly(id);
    if (pad) {
      if (!padPress(padYMask)) GTEST_SKIP() << "the game's window isn't in front here";
    } else {
      press(keyC);
    }
    EXPECT_TRUE(placing());
    EXPECT_EQ(ui::isMenuVisible(), !pad);
    runJobs();  // the ghost, so no job is left half run
    press(keyEscape);
  }
}

// Selecting by click, Esc and Delete each leave the Selection page showing the selection as it is.
TEST_F(DispatchMenu, SelectionKeysRebuildTheSelectionPage) {
  std::uint32_t id = crateInView();
  ASSERT_NE(id, 0u);
  ui::openPage(ui::selectionPage);
  ASSERT_EQ(firstRow(), "Nothing selected");
  press(keyF);
  ASSERT_TRUE(isSelected(id)) << "the crosshair rests on the crate";
  EXPECT_EQ(firstRow(), "Model");
  press(keyEscape);
  EXPECT_EQ(firstRow(), "Nothing selected");
  press(keyF);
  EXPECT_EQ(firstRow(), "Model");
  press(keyDelete);
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_EQ(firstRow(), "Nothing selected");
}

// The page's numbers follow a burst of key moves frame by frame, and the G key's snap at once.
TEST_F(DispatchMenu, MovesRefreshTheSelectionPage) {
  std::uint32_t id = crateInView();
  ASSERT_NE(id, 0u);
  editItem(id)->position.z = 6.5f;
  selectOnly(id);
  ui::openPage(ui::selectionPage);
  std::string before = rowValue("Position X");
  holdKeys({keyL}, 10);
  float x = findItem(id)->position.x;
  ASSERT_NE(fixedText(x, 2), before) << "the key moved it";
  EXPECT_EQ(rowValue("Position X"), fixedText(x, 2)) << "while moving";
  host().runFrames(30);
  press(keyG);
  float z = findItem(id)->position.z;
  ASSERT_LT(z, 6) << "snapped to the ground";
  EXPECT_EQ(rowValue("Position Z"), fixedText(z, 2));
}

}  // namespace
}  // namespace qor
