/*
 * Checks the built menu tree from the outside: a row is looked up by page and label, stepped or
 * run, and the outcome is read back through a freshly fetched row, the settings and their file,
 * the notifications, the undo steps or the recorded commands. Rows come out of the fixture as
 * copies, so a change only shows up again if the row writes through to the state it is bound to.
 * Most tests start from a menu the fixture has built with recording commands. The last one builds
 * nothing itself and lets the main script do it, with a settings file in place beforehand.
 */
#include "ui/menu_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "base/job_queue.h"
#include "camera/camera.h"
#include "editor/copy_tools.h"
#include "editor/edits.h"
#include "menu_tree_fixture.h"
#include "platform/host.h"
#include "storage/settings.h"
#include "ui/menu.h"
#include "world/models.h"
#include "world/world.h"

namespace qor {
namespace {

using testing::MenuTreeTest;
using ui::MenuItemType;

// The degree sign as its two UTF-8 bytes. It is a char array, so one side of each + has to be a
// std::string; that is why the expected labels below wrap their number in one.
constexpr char degree[] = "\xC2\xB0";

// Guards against a page added out of order: every link and the frame tick go by the indexes.
TEST_F(MenuTreeTest, AddsTheThirteenPagesInIndexOrderAndOpensTheMainMenu) {
  // A title's position here is its page index, so a page inserted in the tree needs its title
  // inserted at the same place.
  const std::vector<std::string> titles = {
      "Main Menu",   "Models",   "Place Prop", "Place Vehicle", "Place Ped", "Selection",
      "Current Map", "Load Map", "Copy Tools", "Snapping",      "Camera",    "Map File",
      "Settings"};
  // Stops the test on a wrong count, since the loop asks for each index up to menuPageCount.
  ASSERT_EQ(ui::pageCount(), ui::menuPageCount);
  for (std::int32_t i = 0; i < ui::menuPageCount; ++i) {
    EXPECT_EQ(ui::pageAt(i).title, titles[static_cast<std::size_t>(i)]) << i;
  }
  // A fresh build leaves one page open, the main one, with nothing beneath it to go back to.
  EXPECT_EQ(ui::pageStack(), std::vector<std::int32_t>{ui::mainMenuPage});
  EXPECT_TRUE(ui::pageAt(ui::currentMapPage).build);
  EXPECT_TRUE(ui::pageAt(ui::loadMapPage).build);
}

// Guards against a row out of place, a link to the wrong page and counts shown the wrong way.
TEST_F(MenuTreeTest, MainMenuRowsInOrderWithTheirValues) {
  // Action rows expect a target of -1 and an empty value; Link rows expect a page index and a
  // value ending in the arrow.
  struct Row {
    const char* label;
    MenuItemType type;
    std::int32_t target;
    const char* value;
  };
  const Row expected[] = {
      {"Place Prop", MenuItemType::Link, ui::placePropPage, ">"},
      {"Place Vehicle", MenuItemType::Link, ui::placeVehiclePage, ">"},
      {"Place Ped", MenuItemType::Link, ui::placePedPage, ">"},
      {"Selection", MenuItemType::Link, ui::selectionPage, "  >"},  // no count while empty
      {"Current Map", MenuItemType::Link, ui::currentMapPage, "0  >"},
      {"Copy Tools", MenuItemType::Link, ui::copyToolsPage, ">"},
      {"Snapping", MenuItemType::Link, ui::snappingPage, ">"},
      {"Camera", MenuItemType::Link, ui::cameraPage, ">"},
      {"Map File", MenuItemType::Link, ui::mapFilePage, ">"},
      {"Hide Looked-At World Object", MenuItemType::Action, -1, ""},
      {"Undo", MenuItemType::Action, -1, ""},
      {"Redo", MenuItemType::Action, -1, ""},
      {"Settings", MenuItemType::Link, ui::settingsPage, ">"},
      {"Leave Editor", MenuItemType::Action, -1, ""},
  };
  const std::vector<ui::MenuItem>& rows = ui::pageAt(ui::mainMenuPage).rows;
  // Has to hold before the loop, which uses the row index on the expected array as well.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, expected[i].label) << i;
    EXPECT_EQ(rows[i].type, expected[i].type) << expected[i].label;
    EXPECT_EQ(rows[i].targetPage, expected[i].target) << expected[i].label;
    EXPECT_EQ(ui::valueLabel(rows[i]), expected[i].value) << expected[i].label;
    EXPECT_FALSE(rows[i].help.empty()) << expected[i].label;
  }
  // Four placed and three selected, so the two counts differ and a row showing the other's number
  // fails. No refresh comes between the change and the reading: the labels have to work out their
  // counts when asked.
  for (int i = 0; i < 4; ++i) place(item(sim::sampleModel::crate));
  setSelection({1, 2, 4});
  EXPECT_EQ(value(ui::mainMenuPage, "Selection"), "3  >");
  EXPECT_EQ(value(ui::mainMenuPage, "Current Map"), "4  >");
}

// Guards against the three actions of the Main Menu reaching the wrong operation.
TEST_F(MenuTreeTest, MainMenuActionsReachTheirOperations) {
  // Neither action has anything to work on here, so the refusal each one gives tells which
  // operation the row reached.
  use(ui::mainMenuPage, "Hide Looked-At World Object");
  use(ui::mainMenuPage, "Undo");
  EXPECT_EQ(notifications(),
            (std::vector<std::string>{
                "QOR Map Editor: look at a world object first (the crosshair turns blue)",
                "QOR Map Editor: nothing to undo"}));
  // Hiding and undoing are done without the start-up commands; of the rows used here only Leave
  // Editor goes through one.
  EXPECT_TRUE(ran.empty());
  use(ui::mainMenuPage, "Leave Editor");
  EXPECT_EQ(ran, std::vector<std::string>{"leaveEditor"});
}

// Each change through a settings row is in force at once and written to settings.ini; the wraps
// are the menu's, the rows must hand it the right bounds and options.
TEST_F(MenuTreeTest, SettingsRowsWrapAndSaveAfterEachChange) {
  // One step on one row: `before` puts the setting where the step is to start, `d` is the
  // direction, `shown` the label afterwards and `fileLine` the whole line expected in the file.
  struct Case {
    std::int32_t page;
    const char* label;
    std::function<void()> before;
    int d;
    std::string shown;
    const char* fileLine;
  };
  // Where `before` sets a value, it is the edge the step must wrap from: grid choice 7 plus one
  // gives 0, angle choice 0 minus one gives 5, a field of view of 120 plus one step gives 20.
  // Cases with an empty `before` step from the default, so an ON/OFF row shows the opposite of its
  // default.
  const Case cases[] = {
      {ui::snappingPage, "Grid Snap", [] { setSetting(&Settings::grid, 7); }, +1, "< Off >",
       "grid=0"},
      {ui::snappingPage, "Angle Snap", [] { setSetting(&Settings::angle, 0); }, -1,
       std::string("< 90") + degree + " >", "angle=5"},
      {ui::snappingPage, "Stand On Surface", [] {}, +1, "OFF", "surface_snap=0"},
      {ui::snappingPage, "Tilt To Surface", [] {}, +1, "ON", "align_to_surface=1"},
      {ui::cameraPage, "Fly Speed", [] { setSetting(&Settings::camera_speed, 10); }, +1, "0.1x",
       "camera_speed=0.10"},
      {ui::cameraPage, "Field Of View", [] { setSetting(&Settings::fov, 120); }, +1,
       std::string("20") + degree, "fov=20"},
      {ui::cameraPage, "Mouse Sensitivity", [] {}, -1, "0.9x", "mouse_sensitivity=0.90"},
      {ui::cameraPage, "Invert Mouse Y", [] {}, +1, "ON", "invert_y=1"},
      {ui::settingsPage, "Editor Key", [] { setSetting(&Settings::editor_key, 11); }, +1,
       "< F1 >", "editor_key=F1"},
      {ui::settingsPage, "Editor Key", [] { setSetting(&Settings::editor_key, 0); }, -1,
       "< F12 >", "editor_key=F12"},
      {ui::settingsPage, "Outline Boxes", [] {}, +1, "OFF", "show_boxes=0"},
      {ui::settingsPage, "Axis Arrows", [] {}, +1, "OFF", "show_gizmo=0"},
      {ui::settingsPage, "Live Preview In Lists", [] {}, +1, "OFF", "live_preview=0"},
      {ui::settingsPage, "Help Bar", [] {}, +1, "OFF", "show_help=0"},
      {ui::mapFilePage, "Autosave Every", [] { setSetting(&Settings::autosave_minutes, 60); },
       +1, "0 min", "autosave_minutes=0"},
  };
  for (const Case& c : cases) {
    // Defaults and a deleted file for each case, so neither a value nor a saved line left by the
    // previous case can make this one pass.
    resetSettings();
    std::filesystem::remove(inData("settings.ini"));
    c.before();
    // The row is a temporary copy, gone after this line; the next check fetches another, so the
    // new value must have landed in the settings themselves.
    ui::adjustItem(row(c.page, c.label), c.d);
    EXPECT_EQ(value(c.page, c.label), c.shown) << c.label;
    EXPECT_EQ(read("settings.ini"), settingsText(settings())) << c.label;
    // The line breaks on both sides pin a whole line: without the closing one, "angle=5" would
    // also be found in "angle=50".
    EXPECT_NE(read("settings.ini").find(std::string("\n") + c.fileLine + "\n"), std::string::npos)
        << c.label;
  }
}

// Guards against a row and the settings reader keeping a setting in different ranges: a row
// that goes past what the file can hold, or stops short of it, or offers a choice the reader
// doesn't take back.
TEST_F(MenuTreeTest, SettingsRowsSpanWhatTheReaderKeeps) {
  // Reads one line into a separate Settings that starts at the defaults, so the reader is tested
  // alone and the live settings stay as they are.
  auto readBack = [](const std::string& line) {
    Settings read;
    readSettingsLines({line}, read);
    return read;
  };
  // One of the two field pointers is set and the other null; the loop picks the float or the
  // whole-number bounds by that.
  struct NumberRow {
    std::int32_t page;
    const char* label;
    const char* key;
    float Settings::*realField;
    std::int32_t Settings::*wholeField;
  };
  const NumberRow numbers[] = {
      {ui::cameraPage, "Fly Speed", "camera_speed", &Settings::camera_speed, nullptr},
      {ui::cameraPage, "Field Of View", "fov", &Settings::fov, nullptr},
      {ui::cameraPage, "Mouse Sensitivity", "mouse_sensitivity", &Settings::mouse_sensitivity,
       nullptr},
      {ui::mapFilePage, "Autosave Every", "autosave_minutes", nullptr,
       &Settings::autosave_minutes},
  };
  for (const NumberRow& n : numbers) {
    ui::MenuItem r = row(n.page, n.label);
    // Numbers far outside the range come back as the reader's own limits. For "fov" these have to
    // be the 20 and 120 between which the row wraps.
    Settings low = readBack(std::string(n.key) + "=-999999999");
    Settings high = readBack(std::string(n.key) + "=999999999");
    if (n.realField) {
      // An exact float comparison on purpose: row and reader must hold the very same bound, not
      // one that merely rounds to the same label.
      EXPECT_EQ(r.floatMin, low.*n.realField) << n.label;
      EXPECT_EQ(r.floatMax, high.*n.realField) << n.label;
    } else {
      EXPECT_EQ(r.intMin, low.*n.wholeField) << n.label;
      EXPECT_EQ(r.intMax, high.*n.wholeField) << n.label;
    }
  }
  struct ChoiceRow {
    std::int32_t page;
    const char* label;
    const char* key;
    std::int32_t Settings::*field;
    bool byName;  // the file names the choice rather than numbering it
  };
  const ChoiceRow choices[] = {
      {ui::snappingPage, "Grid Snap", "grid", &Settings::grid, false},
      {ui::snappingPage, "Angle Snap", "angle", &Settings::angle, false},
      {ui::settingsPage, "Editor Key", "editor_key", &Settings::editor_key, true},
  };
  for (const ChoiceRow& c : choices) {
    const std::vector<std::string> options = row(c.page, c.label).options;
    // With no options the loop below would check nothing, and size() - 1 would wrap round to a
    // huge number.
    ASSERT_FALSE(options.empty()) << c.label;
    for (std::size_t i = 0; i < options.size(); ++i) {
      // Grid choice 3 is written as "grid=3" and the first key as "editor_key=F1"; each must read
      // back as the option's index.
      std::string written = c.byName ? options[i] : std::to_string(i);
      EXPECT_EQ(readBack(std::string(c.key) + "=" + written).*c.field, static_cast<std::int32_t>(i))
          << c.label << " " << options[i];
    }
    // The loop can't notice a reader that takes more choices than the row offers; an oversized
    // number does. With the eight grid choices, "grid=999" must come back as 7. A choice kept by
    // name has no such number to try.
    if (!c.byName) {
      EXPECT_EQ(readBack(std::string(c.key) + "=999").*c.field,
                static_cast<std::int32_t>(options.size() - 1))
          << c.label << ": the reader's last choice is the row's";
    }
  }
}

// Guards against rows bound to a copy: the wheel changes the fly speed, and the file read at
// start-up sets them all.
TEST_F(MenuTreeTest, SettingsRowsShowValuesChangedElsewhere) {
  // Set past the menu and with no refresh afterwards, so the rows must read the live settings each
  // time a label is asked for.
  setSetting(&Settings::camera_speed, 2.5f);
  setSetting(&Settings::grid, 3);
  EXPECT_EQ(value(ui::cameraPage, "Fly Speed"), "2.5x");
  EXPECT_EQ(value(ui::snappingPage, "Grid Snap"), "< 0.25 m >");
}

TEST_F(MenuTreeTest, CameraAndSettingsInfoRows) {
  // Written out here, so a new version number has to be changed in this line too.
  EXPECT_EQ(value(ui::settingsPage, "Version"), "1.0.2");
  EXPECT_EQ(row(ui::settingsPage, "Version").type, MenuItemType::Info);
  EXPECT_EQ(value(ui::cameraPage, "Camera Mode"), "off");
  // The start-up test at the end takes Field Of View as the second camera row and Grid Snap as the
  // first snapping row, so it leans on the order pinned here.
  EXPECT_EQ(labels(ui::cameraPage),
            (std::vector<std::string>{"Fly Speed", "Field Of View", "Mouse Sensitivity",
                                      "Invert Mouse Y", "Move Player Here", "Camera Mode"}));
  EXPECT_EQ(labels(ui::snappingPage),
            (std::vector<std::string>{"Grid Snap", "Angle Snap", "Stand On Surface",
                                      "Tilt To Surface"}));
  EXPECT_EQ(labels(ui::settingsPage),
            (std::vector<std::string>{"Editor Key", "Outline Boxes", "Axis Arrows",
                                      "Live Preview In Lists", "Help Bar", "Version"}));
}

// Guards against the character sent somewhere else than the camera, or sent back on leaving.
TEST_F(MenuTreeTest, MovePlayerHereSendsTheCharacterToTheCamera) {
  // Three different coordinates, one negative, so a swapped axis or a lost sign shows up.
  Vec4 at{12, -40, 31, 0};
  setCameraPose(at, 0, 0);
  use(ui::cameraPage, "Move Player Here");
  Vec4 now = world().find(world().player())->position;
  EXPECT_EQ(now.x, at.x);
  EXPECT_EQ(now.y, at.y);
  EXPECT_EQ(now.z, at.z);
  // Moving the character isn't enough: the position to return to must move along, or leaving the
  // editor would undo the trip.
  EXPECT_EQ(returnPosition().x, at.x);
  EXPECT_EQ(returnPosition().z, at.z);
  EXPECT_EQ(notifications(),
            std::vector<std::string>{"QOR Map Editor: your character is at the camera"});
}

// Runs from the defaults through the wraps to a real ring, to show that what the rows display is
// what the tools work with. The order matters: the values set by the first half are the ones the
// second half expects.
TEST_F(MenuTreeTest, CopyToolRowsWrapAndTheirValuesReachTheTools) {
  EXPECT_EQ(labels(ui::copyToolsPage),
            (std::vector<std::string>{"Line: Copies", "Line: Direction", "Gap", "Make Line",
                                      "Circle: Count", "Circle: Radius", "Circle: Face Centre",
                                      "Make Circle", "Grid: Rows", "Grid: Columns",
                                      "Make Grid"}));
  EXPECT_EQ(value(ui::copyToolsPage, "Line: Copies"), "5");
  EXPECT_EQ(value(ui::copyToolsPage, "Line: Direction"), "< Sideways (X) >");
  EXPECT_EQ(value(ui::copyToolsPage, "Gap"), "0.00 m");
  EXPECT_EQ(value(ui::copyToolsPage, "Circle: Radius"), "5.0 m");
  EXPECT_EQ(value(ui::copyToolsPage, "Circle: Face Centre"), "ON");
  // One copy serves all six steps. It keeps working because each step goes through to the tools'
  // own parameters, which the freshly fetched row then shows.
  ui::MenuItem count = row(ui::copyToolsPage, "Circle: Count");
  for (int i = 0; i < 5; ++i) ui::adjustItem(count, -1);  // 8 down to 3
  EXPECT_EQ(value(ui::copyToolsPage, "Circle: Count"), "3");
  // One step below the minimum of 3 wraps to the maximum, and that 120 is the count the ring below
  // is made with.
  ui::adjustItem(count, -1);
  EXPECT_EQ(value(ui::copyToolsPage, "Circle: Count"), "120");
  ui::adjustItem(row(ui::copyToolsPage, "Line: Direction"), -1);
  EXPECT_EQ(value(ui::copyToolsPage, "Line: Direction"), "< Up (Z) >");
  ui::adjustItem(row(ui::copyToolsPage, "Grid: Rows"), -1);
  ui::adjustItem(row(ui::copyToolsPage, "Grid: Rows"), -1);
  EXPECT_EQ(value(ui::copyToolsPage, "Grid: Rows"), "1");
  // Holds only while nothing earlier in this test changes a setting, since that could write the
  // file.
  EXPECT_FALSE(std::filesystem::exists(inData("settings.ini"))) << "the copy tools aren't saved";

  selectOnly(place(item(sim::sampleModel::crate)));
  use(ui::copyToolsPage, "Make Circle");
  EXPECT_EQ(copyToolParams().circleCount, 120);
  EXPECT_EQ(copyToolParams().lineDirection, LineDirection::up);
  EXPECT_EQ(copyToolParams().gridRows, 1);
  // The whole ring is a single undo step. The source takes one of the 120 places, which leaves 119
  // copies. The size is asserted first because back() needs a step to be there.
  ASSERT_EQ(undoSteps().size(), 1u);
  EXPECT_EQ(undoSteps().back()->items.size(), 119u) << "the ring's copies, the source not made";
}

// The Make rows' shared rule: nothing selected says so and makes nothing.
TEST_F(MenuTreeTest, MakeRowsWithNothingSelected) {
  // An item exists but isn't selected, so the refusal must come from the selection and not from an
  // empty map.
  place(item(sim::sampleModel::crate));
  for (const char* label : {"Make Line", "Make Circle", "Make Grid"}) {
    use(ui::copyToolsPage, label);
    EXPECT_EQ(notifications().back(), "QOR Map Editor: select an item first") << label;
  }
  // One message per row and no more. The checks after it rule out a recorded step, work queued for
  // later and an item added at once.
  EXPECT_EQ(notifications().size(), 3u);
  EXPECT_TRUE(undoSteps().empty());
  EXPECT_EQ(jobsWaiting(), 0u);
  EXPECT_EQ(mapDocument().items.size(), 1u);
}

// Guards against commands kept past a reset: a second load hands the menu its own.
TEST_F(MenuTreeTest, ResetForgetsTheCommands) {
  // Shows that the fixture's commands were there to begin with; without it the checks after the
  // reset could pass on a menu that never had them.
  EXPECT_TRUE(ui::menuCommands().saveMap);
  ui::resetMenuTree();
  EXPECT_FALSE(ui::menuCommands().saveMap);
  EXPECT_FALSE(ui::menuCommands().loadMap);
}

// Only its address is used, as the key the script is registered under; registering and
// unregistering must pass the same one.
int startModule;

// Built on the plain data folder fixture rather than MenuTreeTest, whose SetUp builds the menu
// itself and would hide a start-up that doesn't.
class MenuAtStartUp : public testing::DataFolderTest {
 protected:
  void TearDown() override {
    // Comes before the base class's teardown, so the script is no longer registered while the
    // state beneath it is taken down.
    scriptUnregister(&startModule);
    DataFolderTest::TearDown();
  }
};

// Guards against a menu built before the settings are read, or never built at all.
TEST_F(MenuAtStartUp, TheMainScriptBuildsTheMenuWithTheSettingsRead) {
  // Has to be on disk before the script runs, since start-up is when it is read. Choice 3 is the
  // 0.25 m grid expected below.
  write("settings.ini", "grid=3\nfov=90\n");
  scriptRegister(&startModule, mainScript);
  // Start-up gets two frames; by their end the settings must be read and the pages built.
  sim::host().runFrames(2);
  ASSERT_EQ(ui::pageCount(), ui::menuPageCount);
  EXPECT_EQ(ui::valueLabel(ui::pageAt(ui::snappingPage).rows.front()), "< 0.25 m >");
  EXPECT_EQ(ui::valueLabel(ui::pageAt(ui::cameraPage).rows[1]), std::string("90") + degree);
  // No recording commands are handed over in this test, so a set command can only have come from
  // start-up.
  EXPECT_TRUE(ui::menuCommands().loadMap);
  EXPECT_EQ(ui::pageStack(), std::vector<std::int32_t>{ui::mainMenuPage});
}

}  // namespace
}  // namespace qor
