#pragma once
// The Selection page: what is selected, shown and edited. Nothing selected: how to select, and
// Select Everything. One item: its model, its place and turn as numbers, its four flags as
// switches, and the item commands. Several: how many, and the group commands.

#include <cstdint>

#include "ui/menu.h"

namespace qor::ui {

// The page's builder (setBuilder): appends the rows for the selection as it is now and fills the
// edit buffers from the one selected item. The rows of one item act on that item, found by its id,
// even after the selection changed, and do nothing once it is gone.
void buildSelectionPage(Page& page);
// What the page shows changes with every edit and every change of the selection.
std::uint64_t selectionPageRevision();

// The edit buffers back at zero, as at load.
void resetSelectionPage();

}  // namespace qor::ui
