#include "ui/map_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "entry_box_fixture.h"
#include "input/bindings.h"
#include "menu_tree_fixture.h"
#include "host/host.h"
#include "platform/host.h"
#include "platform/native_hashes.h"
#include "storage/export.h"
#include "ui/menu.h"
#include "ui/text_entry.h"
#include "world/models.h"
#include "world/world.h"

namespace qor {
namespace {

using testing::MenuTreeTest;
using ui::MenuItemType;
namespace model = sim::sampleModel;

using MapFilePage = MenuTreeTest;
using LoadMapPage = MenuTreeTest;
using CurrentMapPage = MenuTreeTest;

TEST_F(MapFilePage, RowsInOrderWithTheirValues) {
  struct Row {
    const char* label;
    MenuItemType type;
    const char* value;
  };
  const Row expected[] = {
      {"Name...", MenuItemType::Action, "untitled"},
      {"Save", MenuItemType::Action, ""},
      {"Load", MenuItemType::Link, ">"},
      {"New Map", MenuItemType::Action, ""},
      {"Load This Map On Start", MenuItemType::Action, "OFF"},
      {"Unload Autoloaded Maps", MenuItemType::Action, ""},
      {"Reload Autoloaded Maps", MenuItemType::Action, ""},
      {"Autosave Every", MenuItemType::Int, "5 min"},
      {"Export Coordinates", MenuItemType::Action, ""},
  };
  const std::vector<ui::MenuItem>& rows = ui::pageAt(ui::mapFilePage).rows;
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, expected[i].label) << i;
    EXPECT_EQ(rows[i].type, expected[i].type) << expected[i].label;
    EXPECT_EQ(ui::valueLabel(rows[i]), expected[i].value) << expected[i].label;
  }
  EXPECT_EQ(rows[2].targetPage, ui::loadMapPage);
  // Asked each time the row is drawn, never remembered.
  loadOnStart = true;
  EXPECT_EQ(value(ui::mapFilePage, "Load This Map On Start"), "ON");
  setMapName("harbour");
  EXPECT_EQ(value(ui::mapFilePage, "Name..."), "harbour");
  // A loaded file whose name no map may have: Save writes that file, and the row says so.
  setMapName("odd");
  setMapFile("odd!.xml");
  EXPECT_EQ(value(ui::mapFilePage, "Name..."), "odd (odd!.xml)");
  setMapFile("odd.xml");
  EXPECT_EQ(value(ui::mapFilePage, "Name..."), "odd");
}

// Guards against a row running another row's command, or Reload only unloading.
TEST_F(MapFilePage, EachActionRunsItsCommands) {
  struct Case {
    const char* label;
    std::vector<std::string> ran;
  };
  // Whole lists are compared, so an extra command or a wrong order fails too: Reload must unload
  // first and load second.
  const Case cases[] = {
      {"Save", {"saveMap"}},
      {"New Map", {"newMap"}},
      {"Load This Map On Start", {"toggleLoadOnStart"}},
      {"Unload Autoloaded Maps", {"unloadAutoloadedMaps"}},
      {"Reload Autoloaded Maps", {"unloadAutoloadedMaps", "autoloadMaps"}},
  };
  for (const Case& c : cases) {
    // The record grows with each command, so without this a case would also see what the rows
    // before it ran.
    ran.clear();
    use(ui::mapFilePage, c.label);
    EXPECT_EQ(ran, c.ran) << c.label;
  }
}

TEST_F(MapFilePage, ExportWritesTheCoordinatesFile) {
  setMapName("yard");
  place(item(model::crate, ItemKind::prop, {1, 2, 3}));
  use(ui::mapFilePage, "Export Coordinates");
  // The expected text comes from the exporter itself, so this checks that the row writes the
  // current items under the map's name, not what the format looks like.
  EXPECT_EQ(read("Maps/yard.txt"), exportText(mapDocument().items));
}

// One state of the Maps folder and the labels it must give, in order. A file name ending in a
// slash stands for a folder.
struct LoadCase {
  std::vector<std::string> files;
  std::vector<std::string> rows;
  const char* name;
};

// The listing: sorted with letters folded, the autosave last under its own name, other files
// and folders left out, and a word when there is nothing to load.
TEST_F(LoadMapPage, ListsTheSavedMapsThenTheAutosave) {
  const LoadCase cases[] = {
      {{"b.xml", "A.xml", "Autosave.xml", "c.txt"}, {"A", "b", "Autosave", "Add To This Map"},
       "maps and autosave"},
      {{"Autosave.xml"}, {"Autosave", "Add To This Map"}, "only the autosave"},
      // Windows lists the autosave as it was first made; it is still the autosave, once.
      {{"autosave.xml", "a.xml"}, {"a", "Autosave", "Add To This Map"},
       "the autosave in small letters"},
      {{"AUTOSAVE.xml"}, {"Autosave", "Add To This Map"}, "the autosave in capitals"},
      {{"old.xml/", "a.xml"}, {"a", "Add To This Map"}, "a folder is no map"},
      {{"notes.txt"}, {"No maps yet"}, "no map files"},
      {{}, {"No maps yet"}, "empty"},
  };
  for (const LoadCase& c : cases) {
    std::filesystem::remove_all(inData("Maps"));
    std::filesystem::create_directories(inData("Maps"));
    for (const std::string& file : c.files) {
      if (file.ends_with('/')) {
        std::filesystem::create_directories(inData("Maps/" + file));
      } else {
        write("Maps/" + file, mapText("m", {}));
      }
    }
    ui::resetMenu();
    ui::openPage(ui::mapFilePage);
    ui::openPage(ui::loadMapPage);
    EXPECT_EQ(labels(ui::loadMapPage), c.rows) << c.name;
  }
  const ui::MenuItem& none = ui::pageAt(ui::loadMapPage).rows.front();
  EXPECT_EQ(none.type, MenuItemType::Info);
  EXPECT_EQ(ui::valueLabel(none), "");
  EXPECT_EQ(none.help, "Save a map first: it goes to QORMapEditor\\Maps beside the plug-in.");
}

TEST_F(LoadMapPage, AMissingMapsFolderListsNothing) {
  std::filesystem::remove_all(inData("Maps"));
  ui::openPage(ui::loadMapPage);
  EXPECT_EQ(labels(ui::loadMapPage), std::vector<std::string>{"No maps yet"});
}

// Guards against loading the label instead of the file, and against staying on a page that
// lists the map just loaded.
TEST_F(LoadMapPage, ARowLoadsItsFileAndGoesBackToMapFile) {
  write("Maps/Harbour Front.xml", mapText("x", {}));
  write("Maps/Autosave.xml", mapText("y", {}));
  for (const char* label : {"Harbour Front", "Autosave"}) {
    ui::resetMenu();
    // Map File is opened first so that the load page has a page to go back to.
    ui::openPage(ui::mapFilePage);
    ui::openPage(ui::loadMapPage);
    use(ui::loadMapPage, label);
    EXPECT_EQ(ui::currentPageIndex(), ui::mapFilePage) << label;
  }
  // Both loads are in the record because it is not cleared between the labels. Each names the file
  // with its extension, which the label leaves out.
  EXPECT_EQ(ran, (std::vector<std::string>{"loadMap Harbour Front.xml", "loadMap Autosave.xml"}));
}

// The Autosave row loads the autosave as the folder spells it, so Windows' "autosave.xml" loads.
TEST_F(LoadMapPage, TheAutosaveRowLoadsTheFileTheFolderHolds) {
  write("Maps/autosave.xml", mapText("y", {}));
  ui::openPage(ui::mapFilePage);
  ui::openPage(ui::loadMapPage);
  use(ui::loadMapPage, "Autosave");
  EXPECT_EQ(ran, std::vector<std::string>{"loadMap autosave.xml"});
}

// Items 3 and 7 and one hidden lamp post.
class CurrentMapWithItems : public MenuTreeTest {
 protected:
  void SetUp() override {
    MenuTreeTest::SetUp();
    // The ids differ from the positions 0 and 1, so a row that confused an item's place in the
    // list with its id would be caught.
    for (std::uint32_t id : {3u, 7u}) {
      MapItem made = id == 3 ? item(model::crate, ItemKind::prop, {0, 30, 10})
                             : item(model::hatch, ItemKind::vehicle, {40, 0, 0});
      made.id = id;
      addItem(made);
    }
    lamp = HiddenObject{"prop_lamp_post", key("prop_lamp_post"), {5, 5, 0, 0}, 1.5f};
    // Hidden in the world as well as recorded in the map, since showing it again has to undo both.
    world().hideModel(lamp.position, lamp.radius, lamp.key);
    addHiddenObject(lamp);
    // From here the crate is 30 m off along y. The hatch is 40 m across and 10 m down, the root of
    // 1700 or about 41.2, which shows as 41 m; a flat distance would show 40.
    setCameraPose({0, 0, 10, 0}, 0, 0);
    ui::openPage(ui::currentMapPage);
  }
  HiddenObject lamp;
};

TEST_F(CurrentMapWithItems, ListsTheCountTheItemsAndTheHides) {
  EXPECT_EQ(labels(ui::currentMapPage),
            (std::vector<std::string>{"Items", "#3  prop_crate_01", "#7  veh_hatch",
                                      "Hidden: prop_lamp_post"}));
  EXPECT_EQ(row(ui::currentMapPage, "Items").type, MenuItemType::Info);
  EXPECT_EQ(value(ui::currentMapPage, "Items"), "2");
  EXPECT_EQ(value(ui::currentMapPage, "#3  prop_crate_01"), "30 m");
  EXPECT_EQ(value(ui::currentMapPage, "#7  veh_hatch"), "41 m") << "straight, in three dimensions";
  setCameraPose({0, 20, 10, 0}, 0, 0);
  EXPECT_EQ(value(ui::currentMapPage, "#3  prop_crate_01"), "10 m") << "recomputed when drawn";
}

// Guards against the camera put in front of the item, or turned.
TEST_F(CurrentMapWithItems, AnItemRowSelectsItAndFliesTheCameraBehindIt) {
  for (float yaw : {0.0f, 90.0f, -135.0f}) {
    // Position, pitch and selection all start out different from what the row must set, so none of
    // them can pass by being left alone. Only the yaw is to stay.
    setCameraPose({100, 100, 100, 0}, yaw, 30);
    setSelection({7});
    use(ui::currentMapPage, "#3  prop_crate_01");
    EXPECT_EQ(mapDocument().selection, std::vector<std::uint32_t>{3}) << yaw;
    Vec4 at = cameraPosition();
    double h = yaw * 0.017453292;
    // The camera stands 6 m behind the item against its heading and 2.5 m above it. At yaw 90 that
    // is x = 6, y = 30, z = 12.5, looking towards negative x.
    EXPECT_NEAR(at.x, 0 + 6 * std::sin(h), 1e-4) << yaw;
    EXPECT_NEAR(at.y, 30 - 6 * std::cos(h), 1e-4) << yaw;
    EXPECT_NEAR(at.z, 12.5f, 1e-4) << yaw;
    EXPECT_FLOAT_EQ(cameraYaw(), yaw);
    EXPECT_FLOAT_EQ(cameraPitch(), -20);
    // The item lies 6 m ahead along the view's heading.
    Vec4 ahead = viewDirection();
    // The view is pitched down, so the horizontal part of its direction is shorter than 1;
    // dividing by that length makes 6 a distance along the ground.
    double flat = std::hypot(ahead.x, ahead.y);
    EXPECT_NEAR(at.x + 6 * ahead.x / flat, 0, 1e-3) << yaw;
    EXPECT_NEAR(at.y + 6 * ahead.y / flat, 30, 1e-3) << yaw;
  }
}

TEST_F(CurrentMapWithItems, ARowOfADeletedItemDoesNothingAndShowsNoDistance) {
  // A copy taken while the item exists, so its action and value can still be called once the item
  // is gone.
  ui::MenuItem gone = row(ui::currentMapPage, "#7  veh_hatch");
  takeItem(7);
  setSelection({3});
  // A pose well away from the item, so a camera flight would show in x.
  setCameraPose({1, 2, 3, 0}, 10, 0);
  gone.action();
  EXPECT_EQ(ui::valueLabel(gone), "");
  EXPECT_EQ(mapDocument().selection, std::vector<std::uint32_t>{3});
  EXPECT_EQ(cameraPosition().x, 1);
}

// Guards against a hide forgotten by the map but left standing in the world, or kept on the page.
TEST_F(CurrentMapWithItems, ShowingAHiddenObjectAgain) {
  ui::MenuItem stale = row(ui::currentMapPage, "Hidden: prop_lamp_post");
  // Setting up the map may have marked it changed; cleaned here, the flag checked below can only
  // come from using the row.
  markClean();
  use(ui::currentMapPage, "Hidden: prop_lamp_post");
  EXPECT_TRUE(world().modelHides().empty());
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
  EXPECT_TRUE(mapDocument().dirty);
  EXPECT_EQ(labels(ui::currentMapPage),
            (std::vector<std::string>{"Items", "#3  prop_crate_01", "#7  veh_hatch"}));
  // A row built before the list shrank points past its end now.
  auto unhides = [] {
    return sim::host().nativeCalls(static_cast<std::uint64_t>(NativeHash::unhideWorldModel));
  };
  // Counted from here because the row used above may already have called the native; only the
  // stale row's own calls matter.
  std::uint64_t before = unhides();
  stale.action();
  EXPECT_EQ(unhides(), before);
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
}

TEST_F(CurrentMapWithItems, ShowingOneOfTwoHidesKeepsTheOtherInOrder) {
  // The bench ends up between the lamp post and the bin, so removing the first or the last hide
  // instead would be noticed.
  HiddenObject bench{"prop_bench", key("prop_bench"), {9, 9, 0, 0}, 2};
  HiddenObject bin{"prop_bin", key("prop_bin"), {8, 8, 0, 0}, 1};
  addHiddenObject(bench);
  addHiddenObject(bin);
  // The page was opened when the lamp post was the only hide, so the bench has no row until the
  // rows are built again.
  ui::rebuildCurrentPage();
  use(ui::currentMapPage, "Hidden: prop_bench");
  ASSERT_EQ(mapDocument().hiddenObjects.size(), 2u);
  EXPECT_EQ(mapDocument().hiddenObjects[0].model, "prop_lamp_post");
  EXPECT_EQ(mapDocument().hiddenObjects[1].model, "prop_bin");
}

using MapNameEntry = testing::EntryBoxTest<MenuTreeTest>;

// What is typed becomes the map's name only as a file name may hold it, and the map is changed.
TEST_F(MapNameEntry, TheNameRowSetsTheCleanedTextAndMarksTheMapChanged) {
  constexpr std::uint32_t backspace = keyBackspace, enter = keyEnter, slash = keySlash,
                          minus = keyMinus, space = keySpace;
  const std::vector<std::uint32_t> erase(7, backspace);  // "harbour"
  struct Case {
    std::vector<std::uint32_t> keys;  // after the name the box starts with
    const char* name;
  };
  const Case cases[] = {
      {{enter}, "harbour"},
      {{slash, key2, enter}, "harbour2"},
      {{space, minus, keyA, enter}, "harbour -a"},
      {{backspace, backspace, enter}, "harbo"},
  };
  for (const Case& c : cases) {
    setMapName("harbour");
    markClean();
    use(ui::mapFilePage, "Name...");
    ASSERT_TRUE(textEntryOpen());
    pressEach(c.keys);
    EXPECT_FALSE(textEntryOpen()) << c.name;
    EXPECT_EQ(mapDocument().mapName, c.name);
    EXPECT_TRUE(mapDocument().dirty) << c.name;
  }
  // The autosave's name, in any letter case, would make the map's file the autosave's.
  for (const char* typed : {"Autosave", "autosave", "AUTOSAVE"}) {
    setMapName("harbour");
    use(ui::mapFilePage, "Name...");
    pressEach(erase);
    typeAndEnter(typed);
    const std::string name = std::string(typed) + " 2";
    EXPECT_EQ(mapDocument().mapName, name);
    EXPECT_EQ(notifications().back(),
              "QOR Map Editor: Autosave is the autosave's file name: the map is named " + name);
  }
  // Nothing usable left: the name every new map has.
  for (std::vector<std::uint32_t> keys : {erase, std::vector<std::uint32_t>{slash}}) {
    setMapName("harbour");
    use(ui::mapFilePage, "Name...");
    pressEach(erase);
    pressEach(keys);
    pressEach({enter});
    EXPECT_EQ(mapDocument().mapName, "untitled");
  }
}

TEST_F(MapNameEntry, TheBoxAsksForTheMapName) {
  use(ui::mapFilePage, "Name...");
  // The box is drawn by the script, so a frame has to run before its texts can be looked up.
  sim::host().runFrame();
  bool asked = false;
  for (const sim::DrawText& t : sim::host().frameTexts()) asked = asked || t.text == "Map name:";
  EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace qor
