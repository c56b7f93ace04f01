#include "app/map_io.h"

#include <cstdint>
#include <vector>

#include "app/editor_mode.h"
#include "base/log.h"
#include "base/world_extent.h"
#include "bridge/creation.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/map_edits.h"
#include "platform/natives.h"
#include "storage/files.h"
#include "storage/map_file.h"

namespace qor {
namespace {

// A New Map press more than this long after the arming one arms it again instead of clearing.
constexpr double confirmSeconds = 3.0;

// From load to unload: the New Map confirmation, armed by a first press.
struct MapIoState {
  bool armed = false;
  double armedAt = 0;
};
MapIoState state;

std::u16string mapFilePath(const std::u16string& folder, const std::string& name) {
  return folder + toUtf16(name) + u".xml";
}

// The file name part of a path: what follows its last backslash.
std::string fileNameOf(const std::u16string& path) {
  std::size_t cut = path.find_last_of(u'\\');
  return toUtf8(cut == std::u16string::npos ? path : path.substr(cut + 1));
}

bool writeMapText(const std::u16string& path, const std::string& text, bool quiet) {
  bool ok = safeWrite(path, text);
  if (quiet) return ok;
  if (ok) {
    notify("saved %s (%zu items)", fileNameOf(path).c_str(), mapDocument().items.size());
  } else {
    notify("couldn't save %s", toUtf8(path).c_str());
  }
  return ok;
}

}  // namespace

void resetMapIo() { state = MapIoState{}; }

bool saveMapTo(const std::u16string& path, bool quiet) {
  return writeMapText(path, writeMapXml(), quiet);
}

void saveMap() {
  const MapDocument& document = mapDocument();
  std::string text = writeMapXml();
  if (!writeMapText(mapFilePath(mapsFolder(), document.mapName), text, false)) return;
  markClean();
  // A map marked to load on start stays identical to its saved version.
  std::u16string copy = mapFilePath(autoloadFolder(), document.mapName);
  if (fileExists(copy) && !safeWrite(copy, text)) {
    notify("couldn't save %s: %s loads on start as it was", toUtf8(copy).c_str(),
           document.mapName.c_str());
  }
}

void loadMap(const std::string& fileName) {
  MapFileContents contents;
  std::u16string path = mapsFolder() + toUtf16(fileName);
  MapFileRead read = readMapFile(path, contents);
  if (read.fault == MapFileFault::notAMap) {
    // Loading it would clear the map for nothing, and a save would then write over the file.
    log("load: no <QORMap> line in %s (another encoding, or not a map)", toUtf8(path).c_str());
    notify("couldn't load %s: not a map file", fileName.c_str());
    return;
  }
  if (!read) {
    notify("couldn't read %s", fileName.c_str());
    return;
  }
  clearMap();
  std::string name = contents.name;
  if (name.empty()) name = fileName.substr(0, fileName.rfind('.'));  // npos keeps it whole
  setMapName(sanitizeMapName(name));
  // Every item is in the map at once, in file order, so whatever writes the map before the last
  // entity is made writes all of it; the entities follow over the coming frames.
  std::vector<std::uint32_t> ids;
  ids.reserve(contents.items.size());
  for (MapItem& item : contents.items) {
    item.id = takeNextId();
    addItem(item);
    ids.push_back(item.id);
  }
  queueEntities(ids);
  for (const HiddenObject& hide : contents.hides) {
    natives::hideWorldModel(hide.position, hide.radius, hide.key);
    addHiddenObject(hide);
  }
  markClean();
  if (std::string ruled = worldRuleReport(contents); ruled.empty()) {
    notify("loading %s: %zu items, %zu hidden world objects", mapDocument().mapName.c_str(),
           contents.items.size(), contents.hides.size());
  } else {
    log("load: %s: %s, numbers the game can't use", fileName.c_str(), ruled.c_str());
    notify("loading %s: %zu items, %zu hidden world objects (%s: numbers the game can't use; "
           "qor-tool check names the lines)",
           mapDocument().mapName.c_str(), contents.items.size(), contents.hides.size(),
           ruled.c_str());
  }
  if (editorOpen() && !contents.items.empty()) {
    // Above the first item, so the loaded map is in view; the heading stays the user's.
    Vec4 first = contents.items.front().position;
    setCameraPose(keptInsideWorld(Vec4{first.x, first.y, first.z + 8, 0}), cameraYaw(),
                  cameraPitch());
  }
}

void newMap() {
  double now = clockSeconds();
  if (!state.armed || now - state.armedAt > confirmSeconds) {
    state = MapIoState{true, now};
    notify("press New Map again to clear %zu items", mapDocument().items.size());
    return;
  }
  state.armed = false;
  clearMap();
  setMapName("untitled");
  notify("new map");
}

}  // namespace qor
