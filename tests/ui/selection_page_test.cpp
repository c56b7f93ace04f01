#include "ui/selection_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../editor/items_fixture.h"
#include "entry_box_fixture.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor/edits.h"
#include "host/platform.h"
#include "input/bindings.h"
#include "storage/favourites.h"
#include "storage/numbers.h"
#include "storage/settings.h"
#include "ui/menu.h"
#include "ui/menu_tree.h"
#include "ui/text_entry.h"

// The Selection page against the simulated world: its rows for what is selected, each row's change
// written into the item it was built for, and the typed position read from the entry box.

namespace qor {
namespace {

namespace model = sim::sampleModel;

constexpr int gridQuarterMetre = 3;
constexpr int angleOff = 0;
constexpr int angleFortyFive = 4;
constexpr std::uint16_t padUpMask = 0x0001;

const std::vector<std::string> commonRows = {
    "Snap To Ground",   "Copy",   "Duplicate In Place", "Add To Favourites",
    "Fly Camera To It", "Delete", "Clear Selection"};

class SelectionPage
    : public testing::EntryBoxTest<testing::ItemsTest, testing::BaseKeyboard::registered> {
 protected:
  void SetUp() override {
    EntryBoxTest::SetUp();
    // Add To Favourites writes favourites.txt into the data folder under the current one.
    namespace fs = std::filesystem;
    std::string name = std::string("qor-selection-page-") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                       std::to_string(sim::currentProcessId());
    scratch = fs::temp_directory_path() / name;
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    previous = fs::current_path();
    fs::current_path(scratch);
    while (ui::pageCount() <= ui::selectionPage) ui::addPage("Page");
    ui::setBuilder(ui::selectionPage, ui::buildSelectionPage, ui::selectionPageRevision);
  }
  void TearDown() override {
    EntryBoxTest::TearDown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(scratch);
  }

  static void openSelectionPage() { ui::openPage(ui::selectionPage); }
  static const std::vector<ui::MenuItem>& rows() { return ui::pageAt(ui::selectionPage).rows; }
  static std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const ui::MenuItem& row : rows()) out.push_back(row.label);
    return out;
  }
  // A copy: using a row may rebuild the page that holds it.
  static ui::MenuItem row(const std::string& label) {
    for (const ui::MenuItem& r : rows()) {
      if (r.label == label) return r;
    }
    ADD_FAILURE() << "no row " << label;
    return ui::MenuItem{};
  }
  // As the menu uses a row: then the page catches up with what it changed.
  static void use(const std::string& label) {
    ui::MenuItem r = row(label);
    if (r.action) r.action();
    ui::refreshCurrentPage();
  }
  static void adjust(const std::string& label, int d) {
    ui::adjustItem(row(label), d);
    ui::refreshCurrentPage();
  }
  // What the menu would draw: it brings the page up to date first.
  static std::string value(const std::string& label) {
    ui::refreshCurrentPage();
    return ui::valueLabel(row(label));
  }

  // Keys through the entry box, one a frame: the box's text emptied first, then `text`, then Enter.
  static void typeIntoBox(const std::string& text) {
    for (int i = 0; i < 70; ++i) press({keyBackspace});
    typeAndEnter(text);
  }

  std::uint32_t crateAt(Vec4 position, float yaw = 0) {
    return placeItem(model::crate, position, yaw);
  }

  std::filesystem::path scratch;
  std::filesystem::path previous;
};

TEST_F(SelectionPage, NothingSelectedOffersSelectEverything) {
  crateAt(Vec4{0, 10, 0, 0});
  crateAt(Vec4{5, 10, 0, 0});
  openSelectionPage();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Nothing selected", "Select Everything"}));
  use("Select Everything");
  EXPECT_EQ(mapDocument().selection.size(), 2u);
  EXPECT_EQ(value("Selected"), "2 items") << "rebuilt for the new selection";
}

// The one-item rows in their order, filled from the item; a selected id whose item isn't made
// yet gives an empty page.
TEST_F(SelectionPage, OneItemShowsItsValuesAndFlags) {
  std::uint32_t id = crateAt(Vec4{3, -4.5f, 1.25f, 0}, -90);
  editItem(id)->collision = 0;
  selectOnly(id);
  openSelectionPage();
  std::vector<std::string> expected = {
      "Model", "Position X", "Position Y", "Position Z", "Pitch", "Roll", "Yaw",
      "Type Exact Position...", "Frozen", "Collision", "Visible", "Invincible"};
  expected.insert(expected.end(), commonRows.begin(), commonRows.end());
  EXPECT_EQ(labels(), expected);
  EXPECT_EQ(value("Model"), model::crate);
  EXPECT_EQ(value("Position X"), "3.00");
  EXPECT_EQ(value("Position Y"), "-4.50");
  EXPECT_EQ(value("Position Z"), "1.25");
  EXPECT_EQ(value("Yaw"), "-90.0\xC2\xB0");
  EXPECT_EQ(value("Frozen"), "ON");
  EXPECT_EQ(value("Collision"), "OFF");
  EXPECT_EQ(value("Invincible"), "OFF");

  setSelection({takeNextId()});
  ui::rebuildCurrentPage();
  EXPECT_TRUE(rows().empty());
}

// One Right per row, the step from the settings: G, or 0.1 m with the grid off; A, or 5 degrees
// with angle snap off; past 180 the angle wraps to -180.
TEST_F(SelectionPage, RightStepsTheRowAndMovesTheEntity) {
  struct Case {
    const char* row;
    int grid, angle;
    float before, after;
  };
  const Case cases[] = {
      {"Position X", gridQuarterMetre, angleOff, 3, 3.25f},
      {"Position X", 0, angleOff, 3, 3.1f},
      {"Position Z", gridQuarterMetre, angleOff, 3, 3.25f},
      {"Yaw", 0, angleOff, 10, 15},
      {"Yaw", 0, angleFortyFive, 10, 55},
      {"Yaw", 0, angleOff, 180, -180},
      {"Pitch", 0, angleOff, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " from " + std::to_string(c.before));
    setSetting(&Settings::grid, c.grid);
    setSetting(&Settings::angle, c.angle);
    bool isYaw = std::string(c.row) == "Yaw", isPitch = std::string(c.row) == "Pitch";
    bool isZ = std::string(c.row) == "Position Z";
    Vec4 at{isZ ? 0 : c.before, 0, isZ ? c.before : 0, 0};
    std::uint32_t id = crateAt(at, isYaw ? c.before : 0);
    if (isPitch) editItem(id)->rotation.x = c.before;
    selectOnly(id);
    openSelectionPage();
    adjust(c.row, +1);
    const MapItem& item = *findItem(id);
    const sim::Entity& entity = *entityOf(id);
    float got = isYaw ? item.rotation.z : isPitch ? item.rotation.x
                : isZ ? item.position.z : item.position.x;
    float shown = isYaw ? entity.rotation.z : isPitch ? entity.rotation.x
                  : isZ ? entity.position.z : entity.position.x;
    EXPECT_NEAR(got, c.after, 1e-4);
    EXPECT_NEAR(shown, c.after, 1e-4) << "the entity follows at once";
  }
}

// Each change through a number row is its own undo step, even in quick succession.
TEST_F(SelectionPage, EachNumberChangeIsOneUndoStep) {
  setSetting(&Settings::grid, gridQuarterMetre);
  std::uint32_t id = crateAt(Vec4{3, 0, 0, 0});
  selectOnly(id);
  openSelectionPage();
  adjust("Position X", +1);
  EXPECT_FLOAT_EQ(findItem(id)->position.x, 3.25f);
  EXPECT_EQ(undoSteps().size(), 1u);
  EXPECT_FALSE(moveStepOpen());
  adjust("Position X", +1);
  EXPECT_FLOAT_EQ(findItem(id)->position.x, 3.5f);
  EXPECT_EQ(undoSteps().size(), 2u);
  EXPECT_TRUE(mapDocument().dirty);
  undo();
  EXPECT_FLOAT_EQ(findItem(id)->position.x, 3.25f);
  EXPECT_FLOAT_EQ(entityOf(id)->position.x, 3.25f);
  undo();
  EXPECT_FLOAT_EQ(findItem(id)->position.x, 3);
}

// A row keeps to the item it was built for after the selection moved on, undo included, and does
// nothing once that item is gone.
TEST_F(SelectionPage, RowsActOnTheShownItem) {
  std::uint32_t shown = crateAt(Vec4{0, 10, 0, 0});
  std::uint32_t other = crateAt(Vec4{5, 10, 0, 0});
  selectOnly(shown);
  openSelectionPage();
  ui::MenuItem z = row("Position Z");
  ui::MenuItem visible = row("Visible");
  selectOnly(other);  // between the page's build and the use of its rows
  ui::adjustItem(z, +1);
  ui::adjustItem(visible, +1);
  EXPECT_NEAR(findItem(shown)->position.z, 0.1f, 1e-5);
  EXPECT_EQ(findItem(shown)->visible, 0);
  EXPECT_FALSE(entityOf(shown)->visible);
  EXPECT_FLOAT_EQ(findItem(other)->position.z, 0);
  EXPECT_EQ(findItem(other)->visible, 1);
  ASSERT_EQ(undoSteps().size(), 2u);
  undo();
  EXPECT_EQ(findItem(shown)->visible, 1) << "the step held the shown item";
  undo();
  EXPECT_FLOAT_EQ(findItem(shown)->position.z, 0) << "the step held the shown item";
  selectOnly(shown);
  ui::refreshCurrentPage();
  ui::MenuItem x = row("Position X");
  ui::MenuItem frozen = row("Frozen");
  ui::MenuItem typed = row("Type Exact Position...");
  ui::MenuItem name = row("Model");
  deleteItems({shown});
  std::size_t steps = undoSteps().size();
  ui::adjustItem(x, +1);
  ui::adjustItem(frozen, +1);
  typed.action();
  EXPECT_EQ(undoSteps().size(), steps);
  EXPECT_FALSE(textEntryOpen());
  EXPECT_EQ(ui::valueLabel(name), "") << "nothing to name once it is gone";
}

// Switching a flag updates the entity and marks the map changed, as one step that undo switches
// back and redo switches again; the page shows each.
TEST_F(SelectionPage, CollisionOffIsOneStepBothWays) {
  std::uint32_t id = crateAt(Vec4{0, 10, 0, 0});
  selectOnly(id);
  openSelectionPage();
  adjust("Collision", +1);
  EXPECT_EQ(findItem(id)->collision, 0);
  EXPECT_FALSE(entityOf(id)->collision);
  EXPECT_TRUE(mapDocument().dirty);
  EXPECT_EQ(undoSteps().size(), 1u);
  undo();
  ui::refreshCurrentPage();
  EXPECT_EQ(notified("undo: switched back 1"), 1u);
  EXPECT_EQ(findItem(id)->collision, 1);
  EXPECT_TRUE(entityOf(id)->collision);
  EXPECT_EQ(value("Collision"), "ON");
  redo();
  ui::refreshCurrentPage();
  EXPECT_EQ(findItem(id)->collision, 0);
  EXPECT_FALSE(entityOf(id)->collision);
  EXPECT_EQ(value("Collision"), "OFF");
}

// The typed position: fewer than three numbers change nothing; three put it exactly there, as one
// undo step, and the page shows it.
TEST_F(SelectionPage, TypedPositionNeedsThreeNumbers) {
  std::uint32_t id = crateAt(Vec4{3, 4, 0, 0});
  selectOnly(id);
  openSelectionPage();
  use("Type Exact Position...");
  ASSERT_TRUE(textEntryOpen());
  typeIntoBox("10 20");
  EXPECT_FALSE(textEntryOpen());
  EXPECT_FLOAT_EQ(findItem(id)->position.x, 3);
  EXPECT_TRUE(undoSteps().empty());

  use("Type Exact Position...");
  typeIntoBox("10 20 5.5");
  const MapItem& item = *findItem(id);
  EXPECT_EQ(item.position.x, 10.0f);
  EXPECT_EQ(item.position.y, 20.0f);
  EXPECT_EQ(item.position.z, 5.5f);
  EXPECT_EQ(entityOf(id)->position.z, 5.5f);
  EXPECT_EQ(undoSteps().size(), 1u);
  EXPECT_FALSE(moveStepOpen());
  EXPECT_EQ(value("Position X"), "10.00") << "rebuilt";

  use("Type Exact Position...");
  typeIntoBox("-1.5 2 -0.25");
  EXPECT_EQ(findItem(id)->position.x, -1.5f);
  EXPECT_EQ(findItem(id)->position.z, -0.25f);

  // Beyond the world, as beyond the rows' own ends, a typed place stops at the world's edge.
  use("Type Exact Position...");
  typeIntoBox("1e38 -1e38 1e38");
  EXPECT_EQ(findItem(id)->position.x, 20000.0f);
  EXPECT_EQ(findItem(id)->position.y, -20000.0f);
  EXPECT_EQ(findItem(id)->position.z, 3000.0f);
  EXPECT_EQ(entityOf(id)->position.z, 3000.0f);
}

// Enter on the box as it opens keeps the item where it is: the text starts as its position.
TEST_F(SelectionPage, TypedPositionStartsAtTheItem) {
  std::uint32_t id = crateAt(Vec4{3.25f, -4, 1.5f, 0});
  selectOnly(id);
  openSelectionPage();
  use("Type Exact Position...");
  press({keyEnter});
  EXPECT_FALSE(textEntryOpen());
  EXPECT_EQ(findItem(id)->position.x, 3.25f);
  EXPECT_EQ(findItem(id)->position.y, -4.0f);
  EXPECT_EQ(findItem(id)->position.z, 1.5f);
}

// Three selected: how many, the group commands and the common rows, no number rows; Freeze All
// and Unfreeze All reach every entity.
TEST_F(SelectionPage, SeveralItemsShowTheirNumberAndGroupCommands) {
  for (float x : {0.0f, 3.0f, 6.0f}) crateAt(Vec4{x, 10, 0, 0});
  selectAll();
  openSelectionPage();
  std::vector<std::string> expected = {"Selected", "Freeze All", "Unfreeze All"};
  expected.insert(expected.end(), commonRows.begin(), commonRows.end());
  EXPECT_EQ(labels(), expected);
  EXPECT_EQ(value("Selected"), "3 items");
  use("Unfreeze All");
  for (const MapItem& item : mapDocument().items) {
    EXPECT_EQ(item.frozen, 0);
    EXPECT_FALSE(world().find(item.entity)->frozen);
  }
  EXPECT_TRUE(mapDocument().dirty);
  markClean();
  use("Freeze All");
  for (const MapItem& item : mapDocument().items) {
    EXPECT_EQ(item.frozen, 1);
    EXPECT_TRUE(world().find(item.entity)->frozen);
  }
  EXPECT_TRUE(mapDocument().dirty);
  ASSERT_EQ(undoSteps().size(), 2u);
  undo();
  for (const MapItem& item : mapDocument().items) EXPECT_EQ(item.frozen, 0);
}

// The commands that change the selection rebuild the page.
TEST_F(SelectionPage, DeleteAndClearSelectionShowNothingSelected) {
  for (const char* command : {"Delete", "Clear Selection"}) {
    SCOPED_TRACE(command);
    std::uint32_t id = crateAt(Vec4{0, 10, 0, 0});
    selectOnly(id);
    openSelectionPage();
    use(command);
    EXPECT_EQ(row("Nothing selected").type, ui::MenuItemType::Info);
    EXPECT_EQ(findItem(id) == nullptr, std::string(command) == "Delete");
  }
  undo();
  runJobs();
  EXPECT_EQ(mapDocument().items.size(), 2u) << "the deleted one is back";
}

// Snap To Ground stands the item on the ground as one step, and the page shows the new height.
TEST_F(SelectionPage, SnapToGroundShowsTheNewHeight) {
  std::uint32_t id = crateAt(Vec4{0, 10, 10, 0});
  editItem(id)->rotation.x = 30;
  selectOnly(id);
  openSelectionPage();
  use("Snap To Ground");
  const MapItem& item = *findItem(id);
  EXPECT_LT(item.position.z, 1);
  EXPECT_FLOAT_EQ(item.rotation.x, 0);
  EXPECT_EQ(value("Position Z"), fixedText(item.position.z, 2));
  EXPECT_EQ(value("Pitch"), "0.0\xC2\xB0");
  EXPECT_EQ(undoSteps().size(), 1u);
}

// The camera keeps its heading, 6 m behind the item along it and 2.5 m up, looking down 20 degrees.
TEST_F(SelectionPage, FlyCameraToItKeepsTheHeading) {
  struct Case {
    float heading;
    Vec4 eye;
  };
  std::uint32_t id = crateAt(Vec4{10, 20, 1, 0});
  selectOnly(id);
  openSelectionPage();
  for (Case c : {Case{0, Vec4{10, 14, 3.5f, 0}}, Case{90, Vec4{16, 20, 3.5f, 0}},
                 Case{-90, Vec4{4, 20, 3.5f, 0}}}) {
    SCOPED_TRACE(c.heading);
    setCameraPose(Vec4{-50, -50, 30, 0}, c.heading, 10);
    use("Fly Camera To It");
    EXPECT_NEAR(distance(cameraPosition(), c.eye), 0, 1e-4);
    EXPECT_FLOAT_EQ(cameraYaw(), c.heading);
    EXPECT_FLOAT_EQ(cameraPitch(), -20);
  }
  clearSelection();
  setCameraPose(Vec4{-50, -50, 30, 0}, 0, 10);
  use("Fly Camera To It");
  EXPECT_FLOAT_EQ(cameraPosition().x, -50) << "nothing selected any more";
}

// Copy picks up the first selected item's model and rotation; the menu steps aside only when the
// controller was used last, so that pad A puts the copy down.
TEST_F(SelectionPage, CopyStartsPlacingAndHidesTheMenuForThePad) {
  for (bool pad : {true, false}) {  // the pad first: a key keeps it quiet for a while
    SCOPED_TRACE(pad ? "pad" : "keyboard");
    if (placing()) cancelPlacing();
    ui::setMenuVisible(true);
    std::uint32_t id = crateAt(Vec4{0, 10, 0, 0}, 45);
    selectOnly(id);
    openSelectionPage();
    if (pad) {
      devices().pad(0).buttons = padUpMask;
      host().runFrame();
      devices().pad(0).buttons = 0;
      host().runFrame();
      if (!gameWindowFocused()) GTEST_SKIP() << "the game's window isn't in front here";
    } else {
      press({keyShift});
    }
    ASSERT_EQ(lastInputWasPad(), pad);
    use("Copy");
    EXPECT_TRUE(placing());
    EXPECT_EQ(placement().placeModel, model::crate);
    EXPECT_FLOAT_EQ(placement().previewRotation.z, 45);
    EXPECT_TRUE(mapDocument().selection.empty());
    EXPECT_EQ(ui::isMenuVisible(), !pad);
    runJobs();  // the ghost, so no job is left half run
  }
}

// Add To Favourites toggles the first selected item's model; with nothing selected it does nothing.
TEST_F(SelectionPage, AddToFavouritesTogglesTheModel) {
  std::uint32_t id = crateAt(Vec4{0, 10, 0, 0});
  selectOnly(id);
  openSelectionPage();
  use("Add To Favourites");
  EXPECT_TRUE(isFavourite(model::crate));
  EXPECT_TRUE(std::filesystem::exists(scratch / "QORMapEditor" / "favourites.txt"));
  use("Add To Favourites");
  EXPECT_FALSE(isFavourite(model::crate));
  clearSelection();
  use("Add To Favourites");
  EXPECT_TRUE(favourites().empty());
}

// Duplicate In Place copies what is selected and selects the copies.
TEST_F(SelectionPage, DuplicateInPlaceSelectsTheCopies) {
  std::uint32_t a = crateAt(Vec4{0, 10, 0, 0});
  std::uint32_t b = crateAt(Vec4{3, 10, 0, 0});
  selectAll();
  openSelectionPage();
  use("Duplicate In Place");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 4u);
  EXPECT_FALSE(isSelected(a));
  EXPECT_FALSE(isSelected(b));
  EXPECT_EQ(mapDocument().selection.size(), 2u);
}

}  // namespace
}  // namespace qor
