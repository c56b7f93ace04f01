#include "ui/map_pages.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/log.h"
#include "camera/camera.h"
#include "editor/edits.h"
#include "storage/export.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/settings.h"
#include "ui/menu_tree.h"
#include "ui/text_entry.h"

namespace qor::ui {
namespace {

constexpr std::size_t extensionBytes = 4;  // ".xml"

// How far behind and above the item the camera lands, and the pitch it looks down at.
constexpr float goToDistance = 6.0f;
constexpr float goToHeight = 2.5f;
constexpr float goToPitch = -20.0f;

// A command the app may have left out (a test's) does nothing.
template <typename F, typename... Args>
void run(const F& command, const Args&... args) {
  if (command) command(args...);
}

// From load to unload: whether a map chosen on Load Map joins the one being edited.
struct MapPagesState {
  bool addToMap = false;
};
MapPagesState state;

void loadAndGoBack(const std::string& fileName) {
  if (state.addToMap) {
    run(menuCommands().addMap, fileName);
  } else {
    run(menuCommands().loadMap, fileName);
  }
  goBack();  // a failed load is reported by the load itself; the menu goes back all the same
}

void askMapName() {
  openTextEntry("Map name:", mapDocument().mapName, [](const std::string& typed) {
    renameMap(sanitizeMapName(typed));
    if (namesTheAutosave(typed)) notifyAutosaveNameTaken(mapDocument().mapName);
  });
}

// The name, and the file Save writes when that is not the name's (a loaded file whose name holds
// what a map's may not, an accent or a "!").
std::string nameAndFile() {
  const MapDocument& document = mapDocument();
  const std::string& file = document.mapFile;
  if (file.empty() || file == document.mapName + ".xml") return document.mapName;
  return document.mapName + " (" + file + ")";
}

// Looked up by id at each call, so an item removed since the rows were built gives an empty text.
// Offsets of 3, 4 and 0 give "5 m".
std::string distanceText(std::uint32_t id) {
  const MapItem* item = findItem(id);
  if (!item) return {};
  Vec4 from = viewPosition();
  Vec4 at = item->position;
  double dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
  return formatText("%.0f m", std::sqrt(dx * dx + dy * dy + dz * dz));
}

// An id whose item is gone does nothing. The item pointer is used again after selectOnly, so
// selecting must not move the document's items.
void goToItemWithId(std::uint32_t id) {
  const MapItem* item = findItem(id);
  if (!item) return;
  selectOnly(id);
  goToItem(*item);
}


}  // namespace

void addMapFileRows(Page& page) {
  Settings* values = settingsForMenu();
  page.addAction("Name...", "The map's name (its file name).", askMapName)
      .setValueText(nameAndFile)
      .addAction("Save", "Saves to QORMapEditor\\Maps\\<name>.xml beside the plug-in. Key: Ctrl+S.",
                 [] { run(menuCommands().saveMap); })
      .addLink("Load", loadMapPage, "Open a saved map.", {})
      .addAction("New Map",
                 "Press twice: clears the map you're editing (autoloaded maps stay).",
                 [] { run(menuCommands().newMap); })
      .addAction("Load This Map On Start",
                 "A copy in Maps\\Autoload: it loads every time the game starts, apart from the "
                 "map you edit.",
                 [] { run(menuCommands().toggleLoadOnStart); })
      .setValueText([]() -> std::string {
        const auto& isLoadOnStart = menuCommands().isLoadOnStart;
        return isLoadOnStart && isLoadOnStart() ? "ON" : "OFF";
      })
      .addAction("Unload Autoloaded Maps",
                 "Take the maps that loaded on start out of the world (until the next start).",
                 [] { run(menuCommands().unloadAutoloadedMaps); })
      .addAction("Reload Autoloaded Maps", "Load the maps in Maps\\Autoload again.",
                 [] {
                   run(menuCommands().unloadAutoloadedMaps);
                   run(menuCommands().autoloadMaps);
                 })
      .addInt("Autosave Every", &values->autosave_minutes, autosaveMinutesRange.low,
              autosaveMinutesRange.high, autosaveMinutesRange.step, "%d min",
              "Saves to Maps\\Autosave.xml when something changed. 0: off.", saveSettings)
      .addAction("Export Coordinates",
                 "Maps\\<name>.txt: one line per item (kind, model, x y z, pitch roll yaw) for "
                 "scripts.",
                 [] { exportCoordinates(); });
}

void buildLoadMapPage(Page& page) {
  // A missing or unreadable folder lists nothing, as an empty one does.
  bool listed = false;
  std::string autosave;  // as the folder spells it: Windows may give "autosave.xml"
  for (const std::string& name : listFiles(mapsFolder(), u"*.xml")) {
    if (isAutosaveFile(name)) {
      // Where Linux holds more than one spelling, the one the autosave writes.
      if (autosave.empty() || name == autosaveFileName) autosave = name;
      continue;
    }
    if (name.size() < extensionBytes) continue;
    page.addAction(name.substr(0, name.size() - extensionBytes),
                   state.addToMap
                       ? "Add this map's items and hides to the one you're editing (Ctrl+Z takes "
                         "them out again)."
                       : "Load this map (the one you're editing is cleared: save it first).",
                   [name] { loadAndGoBack(name); });
    listed = true;
  }
  if (!autosave.empty()) {
    page.addAction("Autosave", "The last autosave.", [autosave] { loadAndGoBack(autosave); });
  } else if (!listed) {
    page.addInfo("No maps yet", "Save a map first: it goes to QORMapEditor\\Maps beside the plug-in.",
                 {});
    return;
  }
  // Last, so the maps keep their rows.
  page.addToggle("Add To This Map", &state.addToMap,
                 "ON: a map chosen above joins the one you're editing, as one undo step, instead "
                 "of replacing it.",
                 rebuildCurrentPage);
}

void resetMapPages() { state = MapPagesState{}; }

void buildCurrentMapPage(Page& page) {
  const MapDocument& document = mapDocument();
  page.addInfo("Items", "", [] { return formatText("%zu", mapDocument().items.size()); });
  for (const MapItem& item : document.items) {
    std::uint32_t id = item.id;
    page.addAction(formatText("#%u  %s", id, item.model.c_str()),
                   "Select it and fly the camera to it.", [id] { goToItemWithId(id); })
        .setValueText([id] { return distanceText(id); });
  }
  for (std::size_t i = 0; i < document.hiddenObjects.size(); ++i) {
    page.addAction("Hidden: " + document.hiddenObjects[i].model, "Show this world object again.",
                   [i] { showHiddenObject(i); });
  }
}

std::uint64_t currentMapPageRevision() { return mapDocument().listRevision; }

void goToItem(const MapItem& item) {
  float yaw = cameraYaw();
  // The heading points along (-sin h, cos h), so going behind the item adds 6 sin h to x and takes
  // 6 cos h from y. At yaw 0 an item at (10, 20, 1) puts the camera at (10, 14, 3.5), looking
  // along +y towards it.
  double h = static_cast<double>(yaw * degreeFactor);
  Vec4 at{static_cast<float>(item.position.x + goToDistance * std::sin(h)),
          static_cast<float>(item.position.y - goToDistance * std::cos(h)),
          item.position.z + goToHeight, 0};
  setCameraPose(at, yaw, goToPitch);
}

}  // namespace qor::ui
