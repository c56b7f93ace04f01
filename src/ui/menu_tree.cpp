/*
 * Sets up the editor's page tree at start-up and holds the record its copy tool rows edit.
 * buildMenu adds the pages in the order of one title table, so that each lands on its fixed index,
 * then writes the rows of the static pages and registers builders for those whose content changes.
 * Rows hold pointers straight into the settings or into the record here, so a change in the menu
 * writes the value itself; copy tool values reach the tools when a Make row runs. Actions such as
 * leaving the editor go through the commands the app handed in, which other pages read with
 * menuCommands.
 */
#include "ui/menu_tree.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/version.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/adopt.h"
#include "editor/copy_tools.h"
#include "editor/edits.h"
#include "platform/natives.h"
#include "storage/settings.h"
#include "ui/map_pages.h"
#include "ui/menu.h"
#include "ui/model_browser.h"
#include "ui/selection_page.h"

namespace qor::ui {
namespace {

// The copy tools' values as the page edits them: plain fields the rows can point at, the line
// direction as its option's index. Handed to the tools just before each Make.
struct CopyToolValues {
  std::int32_t lineCopies = 0;
  // An index into lineDirectionOptions: 0 sideways, 1 forward, 2 up.
  std::int32_t lineDirection = 0;
  float gap = 0;
  std::int32_t circleCount = 0;
  float circleRadius = 0;
  bool faceCentre = false;
  std::int32_t gridRows = 0;
  std::int32_t gridColumns = 0;
};

// Fills the fields by position, so their order in both structs has to stay in step, here and in
// paramsOf. Swapping two neighbours of the same type, such as the grid's rows and columns, in one
// struct alone would still compile and exchange their values.
CopyToolValues valuesOf(const CopyToolParams& p) {
  return {p.lineCopies, static_cast<std::int32_t>(p.lineDirection), p.gap, p.circleCount,
          p.circleRadius, p.faceCentre, p.gridRows, p.gridColumns};
}

// The direction is cast without a range check. It relies on the index staying within
// lineDirectionOptions and on LineDirection numbering its values in the same order as those
// labels.
CopyToolParams paramsOf(const CopyToolValues& v) {
  return {v.lineCopies, static_cast<LineDirection>(v.lineDirection), v.gap, v.circleCount,
          v.circleRadius, v.faceCentre, v.gridRows, v.gridColumns};
}

// From load to unload: the app's commands, and the copy tools' values, which start anew at every
// load and are never saved. The Copy Tools rows point into this record, so it is reset in place.
struct MenuTreeState {
  MenuCommands commands;
  // Taken from a default CopyToolParams, so the page starts with the tools' own defaults instead
  // of the zeros in CopyToolValues.
  CopyToolValues copyTools = valuesOf(CopyToolParams{});
};
MenuTreeState state;

// Carries the index a page is meant to get next to its title, so buildMenu can compare it with the
// index the page did get.
struct PageTitle {
  std::int32_t index;
  const char* title;
};
// The order here is the order in which the pages are added, so it must follow the constants. With
// Models and Place Prop swapped, Place Prop would land at 1 instead of 2 and buildMenu would stop
// there.
constexpr PageTitle pageTitles[] = {
    {mainMenuPage, "Main Menu"},       {modelsPage, "Models"},
    {placePropPage, "Place Prop"},     {placeVehiclePage, "Place Vehicle"},
    {placePedPage, "Place Ped"},       {selectionPage, "Selection"},
    {currentMapPage, "Current Map"},   {loadMapPage, "Load Map"},
    {copyToolsPage, "Copy Tools"},     {snappingPage, "Snapping"},
    {cameraPage, "Camera"},            {mapFilePage, "Map File"},
    {settingsPage, "Settings"},
};
// A page constant added without a title, or a title without raising the count, stops the build
// here. The order isn't checked until buildMenu runs.
static_assert(sizeof pageTitles / sizeof pageTitles[0] == menuPageCount);

// The position of a label is the value stored in lineDirection, so reordering these changes which
// axis a line takes.
const std::vector<std::string> lineDirectionOptions = {"Sideways (X)", "Forward (Y)", "Up (Z)"};

// Takes any container of SnapStep, so the grid and the angle table share it. The labels keep the
// table's order, which lets the index a choice row stores serve as an index into that table too.
std::vector<std::string> labelsOf(const auto& steps) {
  std::vector<std::string> labels;
  for (const SnapStep& step : steps) labels.emplace_back(step.label);
  return labels;
}

// The tools find the selected item themselves, and say "select an item first" without one.
void runCopyTool(void (*tool)()) {
  // The whole set goes over whichever tool runs, so values changed on the page since the last Make
  // all take effect together.
  setCopyToolParams(paramsOf(state.copyTools));
  tool();
}

void movePlayerHere() {
  EntityHandle ped = natives::playerPed();
  // Read once, so the return position and the character get exactly the same point.
  Vec4 at = cameraPosition();
  setReturnPosition(at);  // leaving from no-clip puts the character back here too
  // Without a character the move is skipped, but the return position has already been set.
  if (!ped.isZero()) natives::setEntityPosition(ped, at);
  notify("your character is at the camera");
}

// The text for the Camera Mode row, worked out anew at each call. A fly camera that isn't
// confirmed yet reads "checking...". Off leaves the switch and shares the last return, which also
// covers a value outside the enum.
std::string cameraModeText() {
  switch (cameraMode()) {
    case CameraMode::fly:
      return cameraConfirmed() ? "fly camera" : "checking...";
    case CameraMode::noClip:
      return "no-clip";
    case CameraMode::off:
      break;
  }
  return "off";
}

// setValueText applies to the row added just before it, so a row that is moved has to take its
// setValueText along. The links name pages by constant, which is why the pages are added before
// these rows.
void addMainMenuRows(Page& page) {
  page.addLink("Place Prop", placePropPage,
               "15,000+ props from the game files, by category. Search, favourites (B), recently "
               "used.",
               {})
      .addLink("Place Vehicle", placeVehiclePage, "Every vehicle, by class.", {})
      .addLink("Place Ped", placePedPage, "People and animals.", {})
      .addLink("Selection", selectionPage,
               "Exact position and rotation, frozen, collision, visible, copy, delete.", {})
      .setValueText([]() -> std::string {
        const std::vector<std::uint32_t>& selection = mapDocument().selection;
        // An empty selection shows nothing instead of "0"; three selected items show "3".
        return selection.empty() ? std::string() : formatText("%zu", selection.size());
      })
      .addLink("Current Map", currentMapPage, "Everything on this map: pick one to go to it.", {})
      .setValueText([] { return formatText("%zu", mapDocument().items.size()); })
      .addLink("Copy Tools", copyToolsPage, "Lines, circles and grids of the selected item.", {})
      .addLink("Snapping", snappingPage, "Grid, angle, stand on surface, tilt to surface.", {})
      .addLink("Camera", cameraPage, "Fly speed, field of view, move your character here.", {})
      .addLink("Map File", mapFilePage, "Name, save, load, new, load on start, autosave, export.",
               {})
      .addAction("Hide Looked-At World Object",
                 "The game's own object under the crosshair (blue) disappears; saved with the "
                 "map. Key: Shift+Delete. Current Map lists them to show again.",
                 hideLookedAtObject)
      .addAction("Undo", "Key: Ctrl+Z.", undo)
      .addAction("Redo",
                 "Brings back what Undo took away. Key: Ctrl+Y or Ctrl+Shift+Z; pad: L3+Start.",
                 redo)
      .addLink("Settings", settingsPage, "Editor key, outlines, help bar.", {})
      .addAction("Leave Editor", "Your map stays in the world. Key: the editor key.", [] {
        // Calling an empty std::function throws, so the command is tested first. It is looked up
        // when the row is used, not when the menu is built, and so follows a later reset.
        if (state.commands.leaveEditor) state.commands.leaveEditor();
      });
}

// Each value row keeps the address of a field in the state record, so v must refer to that record
// and not to a copy. The limits and steps come from the range constants, and the empty callbacks
// mean that changing a value does nothing beyond storing it.
void addCopyToolRows(Page& page) {
  CopyToolValues& v = state.copyTools;
  page.addInt("Line: Copies", &v.lineCopies, lineCopiesRange.low, lineCopiesRange.high,
              lineCopiesRange.step, "%d", "How many copies in the line.", {})
      .addChoice("Line: Direction", &v.lineDirection, lineDirectionOptions,
                 "Along the selected item's own axis.", {})
      .addFloat("Gap", &v.gap, gapRange.low, gapRange.high, gapRange.step, "%.2f m",
                "Space between copies (negative overlaps). Used by Line and Grid.", {})
      .addAction("Make Line",
                 "Copies of the selected item in a row, each its own size apart: fences, walls, "
                 "barriers, lights.",
                 [] { runCopyTool(makeLine); })
      .addInt("Circle: Count", &v.circleCount, circleCountRange.low, circleCountRange.high,
              circleCountRange.step, "%d",
              "Items around the ring (the selected one included).", {})
      .addFloat("Circle: Radius", &v.circleRadius, circleRadiusRange.low, circleRadiusRange.high,
                circleRadiusRange.step, "%.1f m",
                "Ring radius. The centre is this far behind the selected item.", {})
      .addToggle("Circle: Face Centre", &v.faceCentre,
                 "Each copy turned with the ring (off: all face the same way).", {})
      .addAction("Make Circle", "Copies in a ring: arenas, loops of ramps, stone circles.",
                 [] { runCopyTool(makeCircle); })
      .addInt("Grid: Rows", &v.gridRows, gridSideRange.low, gridSideRange.high,
              gridSideRange.step, "%d", "Rows (forward).", {})
      .addInt("Grid: Columns", &v.gridColumns, gridSideRange.low, gridSideRange.high,
              gridSideRange.step, "%d", "Columns (sideways).", {})
      .addAction("Make Grid", "Fill an area: floors, roofs, parking lots, crowds of props.",
                 [] { runCopyTool(makeGrid); });
}

// Both snaps are stored as an index into their step table, not as a distance or an angle, so
// changing the order of a table changes what a saved choice means.
void addSnappingRows(Page& page, Settings& s) {
  page.addChoice("Grid Snap", &s.grid, labelsOf(gridSteps),
                 "Positions round to this grid; keys move one step a press.", saveSettings)
      .addChoice("Angle Snap", &s.angle, labelsOf(angleSteps),
                 "Rotations round to this angle; keys turn one step a press.", saveSettings)
      .addToggle("Stand On Surface", &s.surface_snap,
                 "Placed and dragged items rest their bottom on what the crosshair points at.",
                 saveSettings)
      .addToggle("Tilt To Surface", &s.align_to_surface,
                 "Placed items lean with the slope they're put on.", saveSettings);
}

void addCameraRows(Page& page, Settings& s) {
  constexpr SettingRange<float> speed = cameraSpeedRange, fov = fovRange,
                                mouse = mouseSensitivityRange;
  // The speed is a factor: by the help text's 12 m/s, a factor of 2 is 24 m/s, and 96 m/s with
  // Shift held. The two escaped bytes in the Field Of View format are the degree sign in UTF-8,
  // spelled out so they don't depend on the encoding of the source.
  page.addFloat("Fly Speed", &s.camera_speed, speed.low, speed.high, speed.step, "%.1fx",
                "12 m/s times this. Shift x4, Alt x0.2.", saveSettings)
      .addFloat("Field Of View", &s.fov, fov.low, fov.high, fov.step, "%.0f\xC2\xB0",
                "Camera zoom.", saveSettings)
      .addFloat("Mouse Sensitivity", &s.mouse_sensitivity, mouse.low, mouse.high, mouse.step,
                "%.1fx", "How fast the mouse turns the camera.", saveSettings)
      .addToggle("Invert Mouse Y", &s.invert_y, "Mouse forward looks down.", saveSettings)
      .addAction("Move Player Here",
                 "Your character goes to the camera (and stays there when you leave the editor).",
                 movePlayerHere)
      .addInfo("Camera Mode", "The fly camera, or no-clip if it didn't render.", cameraModeText);
}

// The editor key is stored as its position in editorKeyNames, so the order of those names is part
// of what a saved setting means.
void addSettingsRows(Page& page, Settings& s) {
  page.addChoice("Editor Key", &s.editor_key,
                 std::vector<std::string>(std::begin(editorKeyNames), std::end(editorKeyNames)),
                 "Opens and closes the editor. F1 is free under Osvel: Osvel uses F2 F6 F7 F9 "
                 "F10, Tamrik F3 F4 F5 F8 F11 F12.",
                 saveSettings)
      .addToggle("Outline Boxes", &s.show_boxes,
                 "Boxes around the selection, the preview and what the crosshair is on.",
                 saveSettings)
      .addToggle("Axis Arrows", &s.show_gizmo, "Red X, green Y, blue Z from the selected item.",
                 saveSettings)
      .addToggle("Live Preview In Lists", &s.live_preview,
                 "The model under the menu cursor appears at the crosshair while you browse.",
                 saveSettings)
      .addToggle("Help Bar", &s.show_help, "The key list at the bottom.", saveSettings)
      .addInfo("Version", "", [] { return std::string(editorVersion); });
}

}  // namespace

// Works in three steps that can't change places: pages, then rows and builders, then opening the
// menu. The settings and the catalogue have to be there first, because rows take addresses in the
// one and the place pages count the models in the other.
void buildMenu(MenuCommands commands) {
  // Stored before any page is added, so menuCommands returns them even when the check below ends
  // the build.
  state.commands = std::move(commands);
  for (const PageTitle& page : pageTitles) {
    std::int32_t index = addPage(page.title);
    if (index != page.index) {
      // Every link goes by the fixed indexes: a tree built on pages already there would be wrong.
      log("menu page %s landed at %d, not %d: the menu is not built", page.title, index,
          page.index);
      return;
    }
  }
  // A reference to the settings object itself: the rows keep pointers to its fields, so it must
  // stay at the same address for as long as the pages exist.
  Settings& values = *settingsForMenu();
  addMainMenuRows(pageAt(mainMenuPage));
  addPlaceRows(pageAt(placePropPage), ItemKind::prop);
  addPlaceRows(pageAt(placeVehiclePage), ItemKind::vehicle);
  addPlaceRows(pageAt(placePedPage), ItemKind::ped);
  // The Models page gets its rows from the filter chosen on a place page, so it has a builder
  // instead of fixed rows.
  setBuilder(modelsPage, buildModelsPage);
  setBuilder(selectionPage, buildSelectionPage, selectionPageRevision);
  setBuilder(currentMapPage, buildCurrentMapPage, currentMapPageRevision);
  setBuilder(loadMapPage, buildLoadMapPage);
  addCopyToolRows(pageAt(copyToolsPage));
  addSnappingRows(pageAt(snappingPage), values);
  addCameraRows(pageAt(cameraPage), values);
  addMapFileRows(pageAt(mapFilePage));
  addSettingsRows(pageAt(settingsPage), values);
  // Last, so that the menu starts on a tree whose rows and builders are all in place.
  resetMenu();
}

// A reference into the state record, so it shows the commands of the moment. Any of them may be
// empty and needs a test before the call.
const MenuCommands& menuCommands() { return state.commands; }

// Also puts the copy tool values back to their defaults. Assigning over the record keeps its
// address, so rows that point into it stay valid.
void resetMenuTree() { state = MenuTreeState{}; }

}  // namespace qor::ui
