/*
 * Tests listing catalogue models by category, search, favourites and recent use, marking them with
 * B, and placing them by Enter or by resting the cursor. The fixture sets a small catalogue first,
 * then builds the Place pages from it. Choosing a row there runs its action, which settles a
 * filter, and the shared Models page is filled from that filter. The timed tests hand the
 * browser's step a made-up time, so its delay can be traced exactly, while the last test leaves
 * that call to the editor's own frame tick.
 */
#include "ui/model_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../app/editor_fixture.h"
#include "../storage/data_folder_fixture.h"
#include "entry_box_fixture.h"
#include "editor/placement.h"
#include "host/input_devices.h"
#include "input/bindings.h"
#include "input/input.h"
#include "platform/host.h"
#include "storage/catalogue.h"
#include "storage/favourites.h"
#include "storage/settings.h"
#include "ui/menu.h"
#include "ui/menu_tree.h"
#include "ui/text_entry.h"

namespace qor {
namespace {

// The pages the browser's rows live on, made as the menu tree makes them: added until the Place
// pages exist, the Models page given its builder and the Place pages their rows.
void addBrowserPages() {
  while (ui::pageCount() <= ui::placePedPage) ui::addPage("");
  ui::setBuilder(ui::modelsPage, ui::buildModelsPage);
  // The category rows and their counts are taken from the catalogue as it stands at this call, so
  // setCatalogue has to come first. A later setCatalogue leaves these rows as they are.
  ui::addPlaceRows(ui::pageAt(ui::placePropPage), ItemKind::prop);
  ui::addPlaceRows(ui::pageAt(ui::placeVehiclePage), ItemKind::vehicle);
  ui::addPlaceRows(ui::pageAt(ui::placePedPage), ItemKind::ped);
}

ui::Page& current() { return ui::pageAt(ui::currentPageIndex()); }

// Enter on a row, as the renderer takes it: the action, then a link's page.
void activate(std::size_t row) {
  // The row is copied because its action may rebuild the page that holds it, which would leave a
  // reference dangling.
  ui::MenuItem item = current().rows.at(row);
  if (item.action) item.action();
  // The action has to run before the page opens. Links to the Models page share one target, so it
  // is the action that tells the page which models to list.
  if (item.type == ui::MenuItemType::Link) ui::openPage(item.targetPage);
}

std::vector<std::string> labels(const ui::Page& page) {
  std::vector<std::string> out;
  for (const ui::MenuItem& row : page.rows) out.push_back(row.label);
  return out;
}

std::vector<std::string> values(const ui::Page& page) {
  std::vector<std::string> out;
  // "-" stands for a row without a value function, which keeps it apart from a row whose function
  // returns an empty text.
  for (const ui::MenuItem& row : page.rows) out.push_back(row.valueText ? row.valueText() : "-");
  return out;
}

class ModelBrowser : public testing::EntryBoxTest<testing::DataFolderTest> {
 protected:
  void SetUp() override {
    EntryBoxTest::SetUp();
    Catalogue lists;
    // A line holds the category, the model name and, optionally, a third field and two opposite
    // corners of the model's box. The entries are picked to collide: "Furniture" and "furniture"
    // differ only in case, Sports is a category of props and of vehicles, and "chair" occurs in
    // prop names and in a vehicle's name.
    readModelList({"Furniture|chair_wood|wood|-0.3,-0.3,0|0.3,0.3,1",
                   "Furniture|bench_park|wood|-1,-0.5,0|1,0.5,0.5", "Furniture|table_round",
                   "Walls|wall_red_01|brick|0,0,0|4,0.2,3", "furniture|stool",
                   "Everything Else|bench_chair_combo", "Walls|wall_grey|concrete",
                   "Sports|goal_post"},
                  ItemKind::prop, lists);
    readModelList({"Sports|comet", "Vans|chair_van", "Sports|banshee"}, ItemKind::vehicle, lists);
    readModelList({"Workers|ped_worker"}, ItemKind::ped, lists);
    // Sorting orders the categories, not the models inside them: capitals come before lower case,
    // so "furniture" follows "Walls", and "Everything Else" goes last.
    sortCategories(lists);
    setCatalogue(lists);
    addBrowserPages();
  }
  // Away from the game every held key is let go at the poll: no Shift, no held tilt key.
  static bool keysHeld() { return gameWindowFocused(); }

  static sim::Host& host() { return sim::host(); }
  // The entry box's script polls the input and runs the box.
  static void frame() { host().runFrame(); }
  // The Place page for `kind` opened and its row `label` entered.
  static void choose(std::int32_t placePage, const std::string& label) {
    ui::openPage(placePage);
    std::vector<std::string> rows = labels(current());
    auto at = std::find(rows.begin(), rows.end(), label);
    // A fatal failure in a helper returns from the helper alone. The calling test runs on, so
    // tests that depend on the page check it again themselves.
    ASSERT_NE(at, rows.end()) << label;
    activate(static_cast<std::size_t>(at - rows.begin()));
  }
  static void search(std::int32_t placePage, const std::string& text) {
    choose(placePage, "Search...");
    ASSERT_TRUE(textEntryOpen());
    typeAndEnter(text);
  }
  // A frame of the editor: the poll, then the browser's step at `now`.
  static void tick(double now) {
    // The poll comes first so that the browser's step sees the keys of this same frame.
    frame();
    ui::modelBrowserTick(now);
  }
  static void pressB(double now) {
    // B goes down before the poll inside tick and comes up after the browser's step, so one call
    // makes one toggle.
    host().keyDown(keyFavourite);
    tick(now);
    host().keyUp(keyFavourite);
  }
};

// Guards against counting a category's name in the other kinds' lists too (Sports is both).
TEST_F(ModelBrowser, PlacePagesHaveTheSearchTheListsOnPropsOnlyAndACountedRowPerCategory) {
  // Values pair with labels by position. Props show 3 for "Furniture" because stool is filed under
  // "furniture", which has its own row with 1. Sports counts 1 among props (goal_post) and 2 among
  // vehicles (comet and banshee).
  struct Case {
    std::int32_t page;
    std::vector<std::string> labels, values;
  } cases[] = {
      {ui::placePropPage,
       {"Search...", "Favourites", "Recently Used", "Furniture", "Sports", "Walls", "furniture",
        "Everything Else"},
       {"-", "0", "-", "3", "1", "2", "1", "1"}},
      {ui::placeVehiclePage, {"Search...", "Sports", "Vans"}, {"-", "2", "1"}},
      {ui::placePedPage, {"Search...", "Workers"}, {"-", "1"}},
  };
  for (const Case& c : cases) {
    const ui::Page& page = ui::pageAt(c.page);
    // Fatal, because the checks below index into the rows and would read past the end of a shorter
    // page.
    ASSERT_EQ(labels(page), c.labels) << c.page;
    EXPECT_EQ(values(page), c.values) << c.page;
    EXPECT_EQ(page.rows[0].type, ui::MenuItemType::Action);
    EXPECT_EQ(page.rows[0].help, "Type words to find a model (all words must match). Use | for "
                                 "either: bench | chair.");
    // Starts at 1 because row 0 is the search, an action that opens the entry box instead of
    // linking to a page.
    for (std::size_t i = 1; i < page.rows.size(); ++i) {
      EXPECT_EQ(page.rows[i].type, ui::MenuItemType::Link) << c.page << " " << i;
      EXPECT_EQ(page.rows[i].targetPage, ui::modelsPage) << c.page << " " << i;
    }
    EXPECT_EQ(page.rows.back().help, "") << "a category row has no help";
  }
  const ui::Page& props = ui::pageAt(ui::placePropPage);
  EXPECT_EQ(props.rows[1].help, "Models you marked with B in a list.");
  EXPECT_EQ(props.rows[2].help, "The last models you placed.");
  // The favourites count follows the list; the categories keep the start-up counts.
  toggleFavourite("comet");
  setCatalogue(Catalogue{});
  EXPECT_EQ(values(props), (std::vector<std::string>{"-", "1", "-", "3", "1", "2", "1", "1"}));
}

// Guards against a category matched without regard to case, and sizes from the wrong corners.
TEST_F(ModelBrowser, ACategoryListsItsModelsInCatalogueOrderWithTheirSizes) {
  // The file has to be written before loadFavourites reads it, and the favourites loaded before
  // the page is built, since the star is part of the row's label.
  write("favourites.txt", "bench_park\n");
  loadFavourites();
  choose(ui::placePropPage, "Furniture");
  ASSERT_EQ(ui::currentPageIndex(), ui::modelsPage);
  const ui::Page& page = current();
  EXPECT_EQ(page.title, "Furniture");
  EXPECT_EQ(labels(page), (std::vector<std::string>{"chair_wood", "* bench_park", "table_round"}));
  // A size is the far corner minus the near one on each axis. For bench_park that is 1 - (-1) =
  // 2.0, 0.5 - (-0.5) = 1.0 and 0.5 - 0 = 0.5. table_round has no corners in its line, so it shows
  // no size.
  EXPECT_EQ(values(page), (std::vector<std::string>{"0.6x0.6x1.0", "2.0x1.0x0.5", "-"}));
  for (const ui::MenuItem& row : page.rows) {
    EXPECT_EQ(row.type, ui::MenuItemType::Action);
    EXPECT_EQ(row.help, "Enter: place it at the crosshair (click to put it down). B: favourite. ")
        << "no category in a category's own list";
  }
  // The filter carries the kind as well as the category: goal_post is also in a "Sports" category,
  // but as a prop it stays out of this list.
  choose(ui::placeVehiclePage, "Sports");
  EXPECT_EQ(current().title, "Sports");
  EXPECT_EQ(labels(current()), (std::vector<std::string>{"comet", "banshee"}));
  EXPECT_EQ(values(current()), (std::vector<std::string>{"-", "-"}));
}

TEST_F(ModelBrowser, ASearchListsEitherWordOfTheKindUnderTheTypedText) {
  if (!keysHeld()) GTEST_SKIP() << "the game's window isn't in front here: no Shift for \"|\"";
  // bench_chair_combo matches both sides of the "|" but is listed once, and the results keep
  // catalogue order rather than being grouped by word.
  search(ui::placePropPage, "chair | bench");
  ASSERT_EQ(ui::currentPageIndex(), ui::modelsPage);
  EXPECT_EQ(current().title, "Search: chair | bench");
  ASSERT_EQ(labels(current()),
            (std::vector<std::string>{"chair_wood", "bench_park", "bench_chair_combo"}))
      << "no vehicle, though chair_van holds the word";
  EXPECT_EQ(current().rows[0].help, "Enter: place it at the crosshair (click to put it down). B: "
                                    "favourite. Category: Furniture.");
  EXPECT_EQ(current().rows[2].help, "Enter: place it at the crosshair (click to put it down). B: "
                                    "favourite. Category: Everything Else.");

  // The box starts with the last search; the vehicle page searches vehicles.
  ui::openPage(ui::placeVehiclePage);
  activate(0);
  ASSERT_TRUE(textEntryOpen());
  // One Backspace for each character of the earlier search, 13 here. Any left over would become
  // part of the next search text.
  std::size_t typed = std::string("chair | bench").size();
  for (std::size_t i = 0; i < typed; ++i) press({keyBackspace});  // Backspace over it

  // Matching ignores case, so "CHAIR" finds chair_van, while the title keeps the text as typed.
  typeAndEnter("CHAIR");
  EXPECT_EQ(current().title, "Search: CHAIR");
  EXPECT_EQ(labels(current()), std::vector<std::string>{"chair_van"});
  choose(ui::placePropPage, "Search...");
  // Enter with nothing typed repeats "CHAIR", this time over props, because the kind comes from
  // the page the search was started on.
  press({keyEnter});
  EXPECT_EQ(current().title, "Search: CHAIR") << "the box held the last search";
  EXPECT_EQ(labels(current()), (std::vector<std::string>{"chair_wood", "bench_chair_combo"}));
}

TEST_F(ModelBrowser, AnEmptySearchLeavesEverythingAsItWas) {
  search(ui::placePropPage, "");
  EXPECT_FALSE(textEntryOpen());
  EXPECT_EQ(ui::currentPageIndex(), ui::placePropPage);
  choose(ui::placePropPage, "Walls");
  // Spaces alone count as an empty search. Opening the Models page directly below, without going
  // through a row, shows that the "Walls" filter was not replaced.
  search(ui::placePedPage, "   ");
  EXPECT_EQ(ui::currentPageIndex(), ui::placePedPage);
  ui::openPage(ui::modelsPage);
  EXPECT_EQ(current().title, "Walls") << "the filter is the last one chosen";
  EXPECT_EQ(labels(current()), (std::vector<std::string>{"wall_red_01", "wall_grey"}));
}

TEST_F(ModelBrowser, ASearchListsTheFirst2000Matches) {
  Catalogue lists;
  std::vector<std::string> lines;
  for (int i = 0; i < 2500; ++i) lines.push_back("Crates|crate_" + std::to_string(i));
  readModelList(lines, ItemKind::prop, lists);
  // This replaces the fixture's catalogue after the Place pages were built. The search row still
  // finds the crates because it looks in the catalogue current at the time of the search.
  setCatalogue(lists);
  search(ui::placePropPage, "crate");
  ASSERT_EQ(current().rows.size(), 2000u);
  EXPECT_EQ(current().rows.front().label, "crate_0");
  EXPECT_EQ(current().rows.back().label, "crate_1999");
}

// Both lists take every kind and leave out names the catalogue lacks, without forgetting them.
TEST_F(ModelBrowser, FavouritesAndRecentsListCatalogueModelsOfEveryKind) {
  // COMET finds the catalogue's comet despite its case and is listed in the catalogue's spelling,
  // but without a star. gone_model is in no catalogue list, so it gets no row.
  write("favourites.txt", "gone_model\nCOMET\nped_worker\nchair_wood\n");
  loadFavourites();
  // Recents are listed newest first, so wall_grey comes before comet, and "missing" between them
  // is skipped.
  noteRecent("comet");
  noteRecent("missing");
  noteRecent("wall_grey");
  struct Case {
    const char* row;
    const char* title;
    std::vector<std::string> labels;
    const char* firstHelpEnd;
  } cases[] = {
      {"Favourites", "Favourites", {"comet", "* ped_worker", "* chair_wood"}, "Category: Sports."},
      {"Recently Used", "Recently Used", {"wall_grey", "comet"}, "Category: Walls."},
  };
  for (const Case& c : cases) {
    choose(ui::placePropPage, c.row);
    EXPECT_EQ(current().title, c.title);
    EXPECT_EQ(labels(current()), c.labels) << c.row;
    std::string help = current().rows.at(0).help;
    // Compares just the tail of the help. The help must be at least as long as the expected
    // ending, or the unsigned subtraction wraps and substr throws.
    EXPECT_EQ(help.substr(help.size() - std::string(c.firstHelpEnd).size()), c.firstHelpEnd);
  }
  // Three rows were shown, but all four names stay in the list.
  EXPECT_EQ(favourites().size(), 4u);
}

TEST_F(ModelBrowser, BMarksAndUnmarksTheModelUnderTheCursorKeepingItsPlace) {
  choose(ui::placePropPage, "Furniture");
  // The reference stays good across the presses below because a rebuild refills this same page.
  // Cursor and top are set away from 0 so that a rebuild resetting them would show.
  ui::Page& page = current();
  page.cursor = 1;
  page.top = 1;
  pressB(10);
  EXPECT_EQ(labels(page), (std::vector<std::string>{"chair_wood", "* bench_park", "table_round"}));
  EXPECT_EQ(page.cursor, 1);
  EXPECT_EQ(page.top, 1);
  EXPECT_EQ(notifications(),
            std::vector<std::string>{"QOR Map Editor: bench_park added to favourites"});
  EXPECT_EQ(read("favourites.txt"),
            "# QOR Map Editor favourites: one model name a line\nbench_park\n");
  pressB(10.1);
  EXPECT_EQ(labels(page), (std::vector<std::string>{"chair_wood", "bench_park", "table_round"}));
  EXPECT_EQ(notifications(),
            (std::vector<std::string>{"QOR Map Editor: bench_park added to favourites",
                                      "QOR Map Editor: bench_park removed from favourites"}));
  EXPECT_TRUE(favourites().empty());
}

TEST_F(ModelBrowser, BOnTheLastFavouriteRemovesItsRowAndTheCursorStaysOnTheLast) {
  // All three are starred rows and the cursor is put on the last, index 2. Removing comet leaves
  // indexes 0 and 1, so the cursor has to drop to 1 and the top of the view must not stay below
  // it.
  write("favourites.txt", "chair_wood\nbench_park\ncomet\n");
  loadFavourites();
  choose(ui::placePropPage, "Favourites");
  ui::Page& page = current();
  page.cursor = 2;
  page.top = 2;
  pressB(10);
  EXPECT_EQ(labels(page), (std::vector<std::string>{"* chair_wood", "* bench_park"}));
  EXPECT_EQ(page.cursor, 1);
  EXPECT_LE(page.top, page.cursor);
  pressB(10.1);
  pressB(10.2);
  EXPECT_TRUE(page.rows.empty());
  EXPECT_EQ(page.cursor, 0);
  pressB(10.3);  // nothing under the cursor: nothing happens
  EXPECT_TRUE(favourites().empty());
  EXPECT_EQ(values(ui::pageAt(ui::placePropPage))[1], "0");
}

// B belongs to the Models page only, and not while the box takes the keys.
TEST_F(ModelBrowser, BElsewhereOrWhileTypingMarksNothing) {
  ui::openPage(ui::placePropPage);
  pressB(10);
  choose(ui::placePropPage, "Furniture");
  // The Models page is current here, so the open entry box is the one thing that keeps B from
  // marking chair_wood.
  openTextEntry("Name", "", [](const std::string&) {});
  pressB(10.1);
  EXPECT_TRUE(favourites().empty());
  EXPECT_TRUE(notifications().empty());
}

TEST_F(ModelBrowser, TheLivePreviewShowsTheModelTheCursorStopsOnAfterItRests) {
  choose(ui::placePropPage, "Furniture");
  ui::Page& page = current();
  // Each cursor move restarts the rest. Row 2 is first seen at 100.2, so at 100.54 it has rested
  // 0.34 and nothing shows, while at 100.56 it has rested 0.36 and the preview starts. The delay
  // lies between the two.
  tick(100.0);
  page.cursor = 1;
  tick(100.1);
  page.cursor = 2;
  tick(100.2);
  tick(100.54);
  EXPECT_FALSE(placing());
  tick(100.56);
  ASSERT_TRUE(placing());
  EXPECT_EQ(placement().placeModel, "table_round");
  EXPECT_EQ(recents(), std::vector<std::string>{"table_round"}) << "only where it stopped";
  EXPECT_TRUE(ui::isMenuVisible());
  // The generation serves as a count of preview starts: if it is unchanged after further ticks,
  // the same model was not started again.
  std::uint32_t generation = placement().previewGeneration;
  tick(101.5);
  EXPECT_EQ(placement().previewGeneration, generation) << "once per resting place";

  // Moving on and coming back starts the timer again.
  page.cursor = 0;
  tick(102.0);
  tick(102.4);
  EXPECT_EQ(placement().placeModel, "chair_wood");
  page.cursor = 2;
  tick(103.0);
  tick(103.4);
  EXPECT_EQ(placement().placeModel, "table_round");
  // A model previewed again moves to the front of the recents instead of being listed twice.
  EXPECT_EQ(recents(), (std::vector<std::string>{"table_round", "chair_wood"}));
}

// Guards against starting the model being placed again, which would undo the user's tilt.
TEST_F(ModelBrowser, TheLivePreviewLeavesTheModelBeingPlacedAlone) {
  if (!keysHeld()) GTEST_SKIP() << "the game's window isn't in front here: no key to tilt with";
  choose(ui::placePropPage, "Furniture");
  activate(0);  // Enter: placing chair_wood
  ASSERT_TRUE(placing());
  // The key must be held when the frame polls it and still be down when placementKeys applies the
  // tilt, so it is released only afterwards.
  host().keyDown(keyI);  // I tilts the ghost forward
  frame();
  placementKeys(0.1f, true, true);
  host().keyUp(keyI);
  float pitch = placement().previewRotation.x;
  // Fatal, because with no tilt the last check would pass even if the placement had been started
  // afresh.
  ASSERT_NE(pitch, 0);
  std::uint32_t generation = placement().previewGeneration;
  tick(100.0);
  tick(101.0);
  EXPECT_EQ(placement().previewGeneration, generation) << "chair_wood was being placed already";
  EXPECT_EQ(placement().previewRotation.x, pitch) << "its tilt is kept";
}

TEST_F(ModelBrowser, ARebuildStartsTheLivePreviewTimerAgain) {
  choose(ui::placePropPage, "Furniture");
  ui::Page& page = current();
  activate(0);  // Enter: placing chair_wood
  page.cursor = 1;
  // The rest on bench_park starts at 102.0. B at 102.3 rebuilds the page, so 102.5 is only 0.2
  // into the new rest and chair_wood stays, and 102.7 is 0.4 into it and bench_park shows.
  tick(102.0);
  pressB(102.3);  // the rebuild starts the timer again
  tick(102.5);
  EXPECT_EQ(placement().placeModel, "chair_wood");
  tick(102.7);
  EXPECT_EQ(placement().placeModel, "bench_park");
}

TEST_F(ModelBrowser, WithLivePreviewOffNothingShowsUntilEnter) {
  setSetting(&Settings::live_preview, false);
  choose(ui::placePropPage, "Furniture");
  tick(100.0);
  tick(105.0);
  EXPECT_FALSE(placing());
  EXPECT_TRUE(recents().empty());
  // activate does not move the cursor, so it is set here to match the row being entered.
  current().cursor = 1;
  activate(1);
  EXPECT_EQ(placement().placeModel, "bench_park");
  EXPECT_EQ(recents(), std::vector<std::string>{"bench_park"});
}

// With the controller in use, A and B must work the world once a model is chosen.
TEST_F(ModelBrowser, EnterHidesTheMenuOnlyWhenTheControllerWasUsedLast) {
  choose(ui::placePropPage, "Walls");
  // A key press makes the keyboard the last device used, which the check below confirms before the
  // menu is expected to stay.
  press({keyA});
  ASSERT_FALSE(lastInputWasPad());
  activate(0);
  EXPECT_EQ(placement().placeModel, "wall_red_01");
  EXPECT_TRUE(ui::isMenuVisible());

  // The keyboard half above has already run when this skips the controller half.
  if (!keysHeld()) GTEST_SKIP() << "the game's window isn't in front here";
  for (int i = 0; i < 61; ++i) frame();  // the controller is read once the keyboard has rested
  host().input().pad(0) = PadRecord{0x0002, 0, 0, 0, 0, 0, 0};  // d-pad down
  frame();
  ASSERT_TRUE(lastInputWasPad());
  activate(1);
  EXPECT_EQ(placement().placeModel, "wall_grey");
  EXPECT_FALSE(ui::isMenuVisible());
}

// In real frames of the editor: the frame tick runs the browser's step after the preview.
class ModelBrowserInTheEditor : public testing::EditorTest {};

TEST_F(ModelBrowserInTheEditor, TheFrameTickRunsTheFavouriteKeyAndTheLivePreview) {
  Catalogue lists;
  // The catalogue has to be set before addBrowserPages, which takes the category rows from it.
  // "Crates" is then row 3, after the search and the two lists.
  readModelList({"Crates|" + std::string(sim::sampleModel::crate), "Crates|prop_crate_slow"},
                ItemKind::prop, lists);
  setCatalogue(lists);
  addBrowserPages();
  openEditor();
  ui::openPage(ui::placePropPage);
  activate(3);  // Crates
  ASSERT_EQ(ui::currentPageIndex(), ui::modelsPage);
  press(keyFavourite);
  EXPECT_EQ(favourites(), std::vector<std::string>{std::string(sim::sampleModel::crate)});
  // Enough frames for the cursor's rest on the first row to outlast the preview delay.
  host().runFrames(30);
  ASSERT_TRUE(placing());
  EXPECT_EQ(placement().placeModel, sim::sampleModel::crate);
  // Placing begins at once, but the ghost entity is made by a job, so the jobs have to run before
  // the entities are counted.
  runJobs();
  EXPECT_EQ(entitiesOf(sim::sampleModel::crate), 1u) << "the ghost at the crosshair";
}

}  // namespace
}  // namespace qor
