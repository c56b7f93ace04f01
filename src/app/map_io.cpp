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
#include "platform/os.h"
#include "storage/files.h"
#include "storage/map_file.h"

namespace qor {
namespace {

// A second New Map press, or a second Save over another file, more than this long after the
// first asks again instead.
constexpr double confirmSeconds = 3.0;

// The first Save that would replace another file: the file, and the map and time it was for.
struct ReplaceRequest {
  std::string file;  // as the folder spells it; empty: none pending
  std::uint32_t generation = 0;
  double at = 0;
};

// From load to unload: the New Map confirmation, armed by a first press, and the Save one.
struct MapIoState {
  bool armed = false;
  double armedAt = 0;
  ReplaceRequest replace;
};
MapIoState state;

// The file name part of a path: what follows its last backslash.
std::string fileNameOf(const std::u16string& path) {
  std::size_t cut = path.find_last_of(u'\\');
  return toUtf8(cut == std::u16string::npos ? path : path.substr(cut + 1));
}

// Whether the editor could load `text` again; when not, says why it won't be written to `path`,
// to the user or, when `quiet`, the log.
bool loadableOrSaid(const std::u16string& path, std::string_view text, bool quiet) {
  std::string why;
  if (mapTextLoadable(text, why)) return true;
  if (quiet) {
    log("couldn't save %s: %s", toUtf8(path).c_str(), why.c_str());
  } else {
    notify("couldn't save %s: %s", fileNameOf(path).c_str(), why.c_str());
  }
  return false;
}

bool writeMapText(const std::u16string& path, const std::string& text, bool quiet) {
  if (!loadableOrSaid(path, text, quiet)) return false;
  bool ok = safeWrite(path, text);
  if (quiet) return ok;
  if (ok) {
    notify("saved %s (%zu items)", fileNameOf(path).c_str(), mapDocument().items.size());
  } else {
    notify("couldn't save %s", toUtf8(path).c_str());
  }
  return ok;
}

// The file in Maps that is `fileName` to Windows (letter case aside), as the folder spells it,
// the same spelling first; empty when there is none.
std::string existingFile(const std::string& fileName) {
  std::string found;
  for (const std::string& name : listFiles(mapsFolder(), toUtf16(fileName))) {
    if (name == fileName) return name;
    // The name is also the search's pattern, and a loaded file's may hold "?" or "*".
    if (found.empty() && sameNoCase(name, fileName)) found = name;
  }
  return found;
}

// Whether this Save may replace `file`, another than the map's own: only the second of two
// for the same file and map within confirmSeconds. The first says how to confirm.
bool replaceConfirmed(const std::string& file) {
  double now = clockSeconds();
  ReplaceRequest& pending = state.replace;
  std::uint32_t generation = mapDocument().generation;
  if (pending.file == file && pending.generation == generation &&
      now - pending.at <= confirmSeconds) {
    pending = ReplaceRequest{};
    return true;
  }
  pending = ReplaceRequest{file, generation, now};
  notify("%s already exists: save again within %.0f s to replace it", file.c_str(),
         confirmSeconds);
  return false;
}

}  // namespace

void resetMapIo() { state = MapIoState{}; }

std::string mapSaveFile() {
  const MapDocument& document = mapDocument();
  return document.mapFile.empty() ? document.mapName + ".xml" : document.mapFile;
}

bool mapTextLoadable(std::string_view text, std::string& why) {
  if (readableSize(text.size())) return true;
  constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
  // Rounded up, so a text just past the limit never reads as the limit itself.
  why = formatText("the map would be %llu MiB, larger than the %llu MiB the editor can load",
                   static_cast<unsigned long long>((text.size() + mebibyte - 1) / mebibyte),
                   static_cast<unsigned long long>(os::readLimit() / mebibyte));
  return false;
}

bool saveMapTo(const std::u16string& path, bool quiet) {
  return writeMapText(path, writeMapXml(), quiet);
}

void saveMap() {
  const MapDocument& document = mapDocument();
  std::string file = mapSaveFile();
  std::string existing = existingFile(file);
  std::string text = writeMapXml();
  // Before asking to replace a file, which it then wouldn't.
  if (!loadableOrSaid(mapsFolder() + toUtf16(file), text, false)) return;
  if (!existing.empty()) {
    if (existing != document.mapFile && !replaceConfirmed(existing)) return;
    file = existing;  // one file on every system, not a second beside it that Windows folds
  }
  if (!writeMapText(mapsFolder() + toUtf16(file), text, false)) return;
  setMapFile(file);
  markClean();
  // A map marked to load on start stays identical to its saved version.
  std::u16string copy = autoloadFolder() + toUtf16(file);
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
  // The autosave's file is nobody's name: its root line keeps the name of the map it saved.
  bool autosave = isAutosaveFile(fileName);
  std::string wanted = autosave ? contents.name : fileName.substr(0, fileName.rfind('.'));
  setMapName(sanitizeMapName(wanted));
  setMapFile(autosave ? std::string() : fileName);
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
  if (namesTheAutosave(wanted)) notifyAutosaveNameTaken(mapDocument().mapName);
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
    state.armed = true;
    state.armedAt = now;
    notify("press New Map again to clear %zu items", mapDocument().items.size());
    return;
  }
  state.armed = false;
  clearMap();
  setMapName("untitled");
  setMapFile({});
  notify("new map");
}

}  // namespace qor
