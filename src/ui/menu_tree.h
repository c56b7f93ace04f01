#pragma once
// The editor's pages, built once at start-up. Their indexes are fixed by the order they are
// added in, so every page can link to any other by a constant.

#include <cstdint>
#include <functional>
#include <string>

namespace qor::ui {

constexpr std::int32_t mainMenuPage = 0;
constexpr std::int32_t modelsPage = 1;
constexpr std::int32_t placePropPage = 2;
constexpr std::int32_t placeVehiclePage = 3;
constexpr std::int32_t placePedPage = 4;
constexpr std::int32_t selectionPage = 5;
constexpr std::int32_t currentMapPage = 6;
constexpr std::int32_t loadMapPage = 7;
constexpr std::int32_t copyToolsPage = 8;
constexpr std::int32_t snappingPage = 9;
constexpr std::int32_t cameraPage = 10;
constexpr std::int32_t mapFilePage = 11;
constexpr std::int32_t settingsPage = 12;
constexpr std::int32_t menuPageCount = 13;

// What the pages do that only the layer above the menu can: leave the editor, and save, load and
// clear the map with the world kept in step. The app hands these over when it builds the menu.
struct MenuCommands {
  std::function<void()> leaveEditor;
  std::function<void()> saveMap;
  std::function<void(const std::string& fileName)> loadMap;  // a file name inside Maps
  std::function<void(const std::string& fileName)> addMap;   // joins the map being edited
  std::function<void()> newMap;
  std::function<bool()> isLoadOnStart;
  std::function<void()> toggleLoadOnStart;
  std::function<void()> unloadAutoloadedMaps;
  std::function<void()> autoloadMaps;
};

// Every page and the rows of the static ones, the dynamic pages' builders, and the Main Menu
// opened. Once per plug-in load, after the settings and the catalogue.
void buildMenu(MenuCommands commands);

// The commands buildMenu was given; all empty before it and after resetMenuTree.
const MenuCommands& menuCommands();

// Forgets the commands, as at load (the pages are the menu model's to reset).
void resetMenuTree();

}  // namespace qor::ui
