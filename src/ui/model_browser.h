#pragma once
// The model browser: the rows of the three Place pages and the one Models page, which lists
// catalogue models by category, by a typed search, from the favourites or from the recently used
// ones. A model row starts placing its model at the crosshair; while the Models page is up, B
// marks or unmarks the model under the cursor, and a cursor at rest shows its model (live preview).

#include <cstddef>
#include <cstdint>

#include "platform/game_types.h"
#include "ui/menu.h"

namespace qor::ui {

// A search lists at most this many models, the first in catalogue order.
inline constexpr std::size_t searchRowLimit = 2000;
// How long the cursor rests on a model row before the live preview shows it.
inline constexpr double previewDelay = 0.35;

// The rows of the Place page for `kind`: "Search...", on the prop page "Favourites" and "Recently
// Used", then a link per category of the kind with its number of models, counted now.
void addPlaceRows(Page& page, ItemKind kind);

// The Models page's builder: the models the last Place row chose, one row each.
void buildModelsPage(Page& page);

// Once a frame while the editor is open, after the placement preview: the favourite key and the
// live preview, only while the Models page is current with a model under the cursor and the value
// entry box is closed.
void modelBrowserTick(double now);

// Category list, no search typed, no rows, no preview timing, as at load.
void resetModelBrowser();

}  // namespace qor::ui
