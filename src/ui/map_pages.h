#pragma once
// The pages around the map as a whole: Map File (name, save, load, new, the maps that load on
// start, autosave, export), Load Map (the saved maps) and Current Map (every item, to fly to it,
// and every hidden world object, to show it again). The rows run the app's commands through
// menuCommands(), asked when a row is used.

#include <cstdint>

#include "document/map_document.h"
#include "ui/menu.h"

namespace qor::ui {

// The rows of the static Map File page; once, from buildMenu.
void addMapFileRows(Page& page);

// The builder of Load Map: a row per saved map (sorted as the folder lists them, the autosave
// last), each loading its map and going back to the page below.
void buildLoadMapPage(Page& page);
// As at load: Load Map replaces the map again.
void resetMapPages();

// The builder of Current Map: the item count, a row per item, a row per hidden world object.
void buildCurrentMapPage(Page& page);
// What Current Map shows changes as items come and go, hides change or the map is renamed.
std::uint64_t currentMapPageRevision();

// Flies the camera to 6 m behind the item along the camera's own heading and 2.5 m above it,
// looking 20 degrees down; the heading stays.
void goToItem(const MapItem& item);

}  // namespace qor::ui
