/*
 * Lets the user find a model by category, search, favourites or recent use, and place it from a
 * list. The rows of a place page set a filter in the shared state and lead to the Models page,
 * whose builder turns that filter into catalogue indexes and one row for each. modelBrowserTick
 * then works on the open list: it handles the favourite key and starts a live preview once the
 * cursor has rested on a row long enough. Both rely on row and index lists having the same order.
 */
#include "ui/model_browser.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/log.h"
#include "editor/placement.h"
#include "input/bindings.h"
#include "input/input.h"
#include "storage/catalogue.h"
#include "storage/favourites.h"
#include "storage/model_key.h"
#include "storage/settings.h"
#include "ui/menu_tree.h"
#include "ui/text_entry.h"

namespace qor::ui {
namespace {

// The kind counts for categories and searches, the category for ByCategory alone; favourites and
// recent models are listed whatever their kind.
enum class BrowseMode : std::uint8_t {
  ByCategory = 0,
  BySearch = 1,
  Favourites = 2,
  RecentlyUsed = 3,
};

// From load to unload: the filter outlives closing the editor, so going back to the Models page
// lists the same models again.
struct BrowserState {
  BrowseMode browseMode = BrowseMode::ByCategory;
  ItemKind browseKind = ItemKind::prop;
  std::string browseCategory;
  std::string lastSearch;  // also what the next search box starts with
  std::vector<std::int32_t> modelRows;  // the catalogue index behind each row of the Models page
  // -1 stands for no row, so the next tick starts timing afresh.
  std::int32_t previewRow = -1;  // the row the live preview is timing
  double previewSince = 0;       // when the cursor came to previewRow; 0 once it was shown
};
BrowserState state;

const char* const searchHelp =
    "Type words to find a model (all words must match). Use | for either: bench | chair.";
const char* const modelHelp =
    "Enter: place it at the crosshair (click to put it down). B: favourite. ";

const std::vector<std::string>& categoriesOf(ItemKind kind) {
  switch (kind) {
    case ItemKind::vehicle:
      return vehicleClasses();
    case ItemKind::ped:
      return pedClasses();
    case ItemKind::prop:
      break;
  }
  return propCategories();
}

// Sets all three parts of the filter together, so no category is left over from an earlier list.
// It has to run before the Models page is built.
void browse(BrowseMode mode, ItemKind kind, std::string category) {
  state.browseMode = mode;
  state.browseKind = kind;
  state.browseCategory = std::move(category);
}

// Keeps the order of the names and leaves out those the catalogue doesn't have, for which the
// lookup gives a negative index.
void appendNamed(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::int32_t index = findCatalogueIndex(modelKeyOf(name));
    if (index >= 0) state.modelRows.push_back(index);
  }
}

// Starts from an empty list each time. Categories keep the catalogue's order, and a search returns
// at most searchRowLimit models.
void fillModelRows() {
  state.modelRows.clear();
  const std::vector<CatalogueEntry>& entries = catalogue();
  switch (state.browseMode) {
    case BrowseMode::Favourites:
      appendNamed(favourites());
      break;
    case BrowseMode::RecentlyUsed:
      appendNamed(recents());
      break;
    case BrowseMode::BySearch:
      state.modelRows = searchCatalogue(state.lastSearch, state.browseKind, searchRowLimit);
      break;
    case BrowseMode::ByCategory:
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == state.browseKind && entries[i].category == state.browseCategory) {
          state.modelRows.push_back(static_cast<std::int32_t>(i));
        }
      }
      break;
  }
}

std::string titleOf(BrowseMode mode) {
  switch (mode) {
    case BrowseMode::Favourites:
      return "Favourites";
    case BrowseMode::RecentlyUsed:
      return "Recently Used";
    case BrowseMode::BySearch:
      return "Search: " + state.lastSearch;
    case BrowseMode::ByCategory:
      break;
  }
  return state.browseCategory;
}

// The catalogue could in principle be replaced under a built page: a row then does nothing.
const CatalogueEntry* entryAt(std::int32_t index) {
  const std::vector<CatalogueEntry>& entries = catalogue();
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return nullptr;
  return &entries[static_cast<std::size_t>(index)];
}

// Takes an index into the catalogue, not a row number.
void placeFromRow(std::int32_t index) {
  const CatalogueEntry* entry = entryAt(index);
  if (!entry) return;
  startPlacingFromCatalogue(*entry);
  // The controller's A and B then put the model down and cancel, not work the menu.
  if (lastInputWasPad()) setMenuVisible(false);
}

// Marks or unmarks the model and rebuilds the page so that the star, or the row itself under
// Favourites, follows. The cursor and scroll position are put back within the new rows: with the
// last of five rows gone, cursor 4 becomes 3; with no rows left, last is -1 and the cursor goes to
// 0. The top row is never left below the cursor.
void toggleFavouriteAt(Page& page, const CatalogueEntry& entry) {
  toggleFavourite(entry.model);
  std::int32_t cursor = page.cursor, top = page.top;
  rebuildCurrentPage();
  std::int32_t last = static_cast<std::int32_t>(page.rows.size()) - 1;
  page.cursor = cursor > last ? (last > 0 ? last : 0) : cursor;
  page.top = top > page.cursor ? page.cursor : top;
}

// Moving to another row restarts the wait, so scrolling quickly through a list doesn't start
// placing every model passed. The row must be a valid index into modelRows, which modelBrowserTick
// checks.
void livePreview(double now, std::int32_t row) {
  if (row != state.previewRow) {
    state.previewRow = row;
    state.previewSince = now;
  }
  if (!settings().live_preview || state.previewSince <= 0 ||
      now - state.previewSince <= previewDelay) {
    return;
  }
  // Cleared before the checks below, so a row is tried once per visit, even if it has no entry or
  // is already being placed.
  state.previewSince = 0;
  const CatalogueEntry* entry = entryAt(state.modelRows[static_cast<std::size_t>(row)]);
  if (!entry) return;
  // Starting again would be pointless when this very model is already being placed, for instance
  // after Enter on its row.
  if (placing() && placement().placeKey == entry->key) return;
  startPlacingFromCatalogue(*entry);
}

}  // namespace

void addPlaceRows(Page& page, ItemKind kind) {
  page.addAction("Search...", searchHelp, [kind] {
    openTextEntry("Search models:", state.lastSearch, [kind](const std::string& text) {
      // Confirming an empty box keeps the former search and filter and opens nothing.
      if (text.empty()) return;
      // The text and the filter must be set before the page opens, since its builder reads both.
      state.lastSearch = text;
      browse(BrowseMode::BySearch, kind, {});
      openPage(modelsPage);
    });
  });
  // These two lists mix all kinds, so they appear on the prop page alone; the kind passed to
  // browse has no effect on them.
  if (kind == ItemKind::prop) {
    page.addLink("Favourites", modelsPage, "Models you marked with B in a list.",
                 [] { browse(BrowseMode::Favourites, ItemKind::prop, {}); })
        .setValueText([] { return formatText("%zu", favourites().size()); });
    page.addLink("Recently Used", modelsPage, "The last models you placed.",
                 [] { browse(BrowseMode::RecentlyUsed, ItemKind::prop, {}); });
  }
  // One pass over the catalogue for every category's count, not one per category.
  std::unordered_map<std::string_view, std::size_t> counts;
  // The keys are views of the category strings inside the catalogue, so the map is valid only
  // while the catalogue stays unchanged; it ends with this function.
  for (const CatalogueEntry& entry : catalogue()) {
    if (entry.kind == kind) ++counts[entry.category];
  }
  for (const std::string& category : categoriesOf(kind)) {
    // A category without models is still listed, with 0. Its count is fixed as text here, while
    // the favourites count above is read anew at each call.
    auto counted = counts.find(category);
    std::size_t n = counted == counts.end() ? 0 : counted->second;
    std::string count = formatText("%zu", n);
    page.addLink(category, modelsPage, "", [kind, category] {
          browse(BrowseMode::ByCategory, kind, category);
        }).setValueText([count] { return count; });
  }
}

// Adds exactly one row for each entry of modelRows, in the same order, so the cursor can be used
// as an index into that list.
void buildModelsPage(Page& page) {
  fillModelRows();
  page.title = titleOf(state.browseMode);
  const std::vector<CatalogueEntry>& entries = catalogue();
  page.rows.reserve(state.modelRows.size());
  for (std::int32_t index : state.modelRows) {
    const CatalogueEntry& entry = entries[static_cast<std::size_t>(index)];
    std::string label = isFavourite(entry.model) ? "* " + entry.model : entry.model;
    std::string help = modelHelp;
    if (state.browseMode != BrowseMode::ByCategory) help += "Category: " + entry.category + ".";
    // Captures the index and not the entry, so entryAt can check it again when the row is used.
    page.addAction(std::move(label), std::move(help), [index] { placeFromRow(index); });
    if (entry.hasBounds) {
      // The extent along each axis: from -1.2 to 1.2 gives 2.4.
      std::string size = formatText("%.1fx%.1fx%.1f",
                                    static_cast<double>(entry.boundsMax.x - entry.boundsMin.x),
                                    static_cast<double>(entry.boundsMax.y - entry.boundsMin.y),
                                    static_cast<double>(entry.boundsMax.z - entry.boundsMin.z));
      page.setValueText([size] { return size; });
    }
  }
  // The same row number may now hold another model, so its wait starts over.
  state.previewRow = -1;
}

void modelBrowserTick(double now) {
  // While the text box is open the favourite key may be a typed letter, so nothing here reads it.
  if (currentPageIndex() != modelsPage || state.modelRows.empty() || textEntryOpen()) return;
  Page& page = pageAt(modelsPage);
  auto onModel = [&page] {
    return page.cursor >= 0 && static_cast<std::size_t>(page.cursor) < state.modelRows.size();
  };
  if (!onModel()) return;
  if (keyPressed(keyFavourite)) {
    const CatalogueEntry* entry = entryAt(state.modelRows[static_cast<std::size_t>(page.cursor)]);
    if (entry) toggleFavouriteAt(page, *entry);
    // The page may have lost its last row, or all of them.
    if (state.modelRows.empty() || !onModel()) return;
  }
  // The cursor is read again here, since toggling a favourite may have moved it.
  livePreview(now, page.cursor);
}

void resetModelBrowser() { state = BrowserState{}; }

}  // namespace qor::ui
