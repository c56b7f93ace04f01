#include "app/map_io.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/editor_mode.h"
#include "base/log.h"
#include "base/world_extent.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/edits.h"
#include "editor/map_edits.h"
#include "platform/natives.h"
#include "platform/os.h"
#include "storage/file_work.h"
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
  // A big map's entities that a Load took out of the map, deleted over the next frames.
  std::vector<EntityHandle> doomed;
};
MapIoState state;

// The file name part of a path: what follows its last backslash.
std::string fileNameOf(const std::u16string& path) {
  std::size_t cut = path.find_last_of(u'\\');
  return toUtf8(cut == std::u16string::npos ? path : path.substr(cut + 1));
}

// What a write is for, which decides what the user hears of it.
enum class WriteFor { save, autosave, loadOnStart };

// A write of the map as it stood when asked: its text built and written on the worker for a big
// map, here for a small one; the user hears of it once it is done, from the script.
class MapWrite final : public FileWork {
 public:
  MapWrite(std::u16string path, WriteFor purpose)
      : path_(std::move(path)),
        for_(purpose),
        snapshot_(snapshotMap(mapDocument())),
        generation_(mapDocument().generation),
        changes_(mapDocument().changes) {
    const char* doing = purpose == WriteFor::autosave ? "autosaving " : "saving ";
    what = doing + fileNameOf(path_);
  }
  ~MapWrite() override { recycleSnapshot(std::move(snapshot_)); }
  MapWrite(const MapWrite&) = delete;
  MapWrite& operator=(const MapWrite&) = delete;

  // Builds the text, so whether it loads again is known before anything is asked.
  void build() {
    if (built_) return;
    built_ = true;
    text_ = writeMapXml(snapshot_, note_, &stop);
    loadable_ = mapTextLoadable(text_, why_);
  }
  bool loadable() const { return loadable_; }
  bool written() const { return written_; }
  // Refuses the write, as finish would say it, once build found the text too big.
  void sayRefused() const { say(); }

  // A save: the map's own file from now on, and the autoload copy rewritten when there is one.
  void makeOwnFile(std::u16string path, std::string file) {
    path_ = std::move(path);
    file_ = std::move(file);
    what = "saving " + fileNameOf(path_);
    std::u16string copy = autoloadFolder() + toUtf16(file_);
    if (fileExists(copy)) copy_ = copy;
  }

  void run() override {
    build();
    if (stop.load() || !loadable_) return;
    written_ = safeWrite(path_, text_);
    if (written_ && !copy_.empty() && !stop.load()) copyWritten_ = safeWrite(copy_, text_);
    // Freed here: a big map's text given back within the script's frame costs it a millisecond.
    std::string().swap(text_);
  }

  void finish() override {
    logMapWriteNote(note_);
    if (!loadable_) {
      say();
      return;
    }
    const char* name = snapshot_.mapName.c_str();
    if (for_ == WriteFor::autosave) {
      if (written_) {
        log("autosaved %zu items", snapshot_.items.size());
      } else {
        log("couldn't autosave to %s", toUtf8(path_).c_str());
      }
      return;
    }
    if (for_ == WriteFor::loadOnStart) {
      if (written_) {
        notify("%s will load on start", name);
      } else {
        notify("couldn't save %s: %s won't load on start", toUtf8(path_).c_str(), name);
      }
      return;
    }
    if (!written_) {
      notify("couldn't save %s", toUtf8(path_).c_str());
      return;
    }
    notify("saved %s (%zu items)", fileNameOf(path_).c_str(), snapshot_.items.size());
    const MapDocument& document = mapDocument();
    if (document.generation == generation_) {
      setMapFile(file_);
      // What changed since Save was pressed is not in the file.
      if (document.changes == changes_) markClean();
    }
    if (!copy_.empty() && !copyWritten_) {
      // A map marked to load on start stays identical to its saved version.
      notify("couldn't save %s: %s loads on start as it was", toUtf8(copy_).c_str(), name);
    }
  }

  std::string progress() const override {
    std::size_t total = snapshot_.items.size() + 1;
    std::size_t percent = note_.itemsWritten.load(std::memory_order_relaxed) * 100 / total;
    return formatText("%s: %zu%%", what.c_str(), percent);
  }

 private:
  void say() const {
    if (for_ == WriteFor::autosave) {
      log("couldn't save %s: %s", toUtf8(path_).c_str(), why_.c_str());
    } else if (for_ == WriteFor::loadOnStart) {
      notify("%s won't load on start: %s", snapshot_.mapName.c_str(), why_.c_str());
    } else {
      notify("couldn't save %s: %s", fileNameOf(path_).c_str(), why_.c_str());
    }
  }

  std::u16string path_;
  std::string file_;
  std::u16string copy_;
  WriteFor for_;
  MapSnapshot snapshot_;
  std::uint32_t generation_;
  std::uint64_t changes_;
  MapWriteNote note_;
  std::string text_;
  std::string why_;
  bool built_ = false;
  bool loadable_ = false;
  bool written_ = false;
  bool copyWritten_ = false;
};

bool smallMap() {
  const MapDocument& document = mapDocument();
  return document.items.size() <= inFrameItems && document.hiddenObjects.size() <= inFrameItems;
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

// The snapshot's memory for a map that grew by thousands of items at once, readied on a thread
// of its own (touching megabytes of fresh pages takes the frame milliseconds), so a Save a few
// frames later finds it ready. Handed over before the thread starts, read back once it is done.
struct RoomReadier {
  void* thread = nullptr;
  std::size_t items = 0;
  std::vector<MapSnapshot::Item> room;
  std::atomic<bool> done{false};
};
RoomReadier readier;

void readierBody() {
  readier.room = readySnapshotRoom(readier.items);
  readier.done.store(true, std::memory_order_release);
}

// Touching a few megabytes ends in milliseconds; the wait at unload is only a bound.
constexpr std::uint32_t readierWaitMs = 60000;

// Once the thread is gone: true, and the memory it readied handed on; false while it runs.
bool joinReadier() {
  if (!readier.thread) return true;
  if (!readier.done.load(std::memory_order_acquire) || !os::waitThread(readier.thread, 0)) {
    return false;
  }
  os::closeThread(readier.thread);
  readier.thread = nullptr;
  offerSnapshotRoom(std::move(readier.room));
  readier.room = {};
  return true;
}

// Every frame: the snapshot's memory kept ready for the map as it is now.
void keepRoom(std::size_t items) {
  if (!joinReadier()) return;
  if (snapshotRoomFarBehind(items)) {
    readier.items = items;
    readier.done.store(false);
    std::uint32_t id = 0;
    readier.thread = os::startThread(readierBody, id);
    if (readier.thread) return;
  }
  keepSnapshotRoom(items);
}

}  // namespace

void resetMapIo() {
  if (readier.thread) {
    // Past the wait the thread keeps its memory, which it alone touches then.
    if (os::waitThread(readier.thread, readierWaitMs)) readier.room = {};
    os::closeThread(readier.thread);
    readier.thread = nullptr;
  }
  state = MapIoState{};
}

std::size_t entitiesToDelete() { return state.doomed.size(); }
const std::vector<EntityHandle>& entitiesBeingDeleted() { return state.doomed; }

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

namespace {

bool writeMap(std::unique_ptr<MapWrite> write) {
  if (!smallMap()) return startFileWork(std::move(write), clockSeconds());
  runFileWorkHere(*write);
  return write->written();
}

}  // namespace

bool saveMapTo(const std::u16string& path, bool quiet) {
  return writeMap(std::make_unique<MapWrite>(path, quiet ? WriteFor::autosave : WriteFor::save));
}

void saveLoadOnStartCopy(const std::u16string& path) {
  if (fileWorkBusy()) {
    notifyFileWorkBusy();
    return;
  }
  writeMap(std::make_unique<MapWrite>(path, WriteFor::loadOnStart));
}

void saveMap() {
  if (fileWorkBusy()) {
    notifyFileWorkBusy();
    return;
  }
  const MapDocument& document = mapDocument();
  std::string file = mapSaveFile();
  std::string existing = existingFile(file);
  auto write = std::make_unique<MapWrite>(mapsFolder() + toUtf16(file), WriteFor::save);
  bool small = smallMap();
  if (small) {
    // Before asking to replace a file, which it then wouldn't.
    write->build();
    if (!write->loadable()) {
      write->sayRefused();
      return;
    }
  }
  if (!existing.empty()) {
    if (existing != document.mapFile && !replaceConfirmed(existing)) return;
    file = existing;  // one file on every system, not a second beside it that Windows folds
  }
  write->makeOwnFile(mapsFolder() + toUtf16(file), file);
  if (small) {
    runFileWorkHere(*write);
  } else {
    startFileWork(std::move(write), clockSeconds());
  }
}

namespace {

// A load's items with the ids they take in the map, `first` on, in file order; numbered on the
// worker for a big file, with the ids the map would hand out next when it was chosen.
struct NumberedItems {
  std::uint32_t first = 0;
  std::vector<std::uint32_t> ids;
};

void numberItems(std::vector<MapItem>& items, NumberedItems& numbered, std::uint32_t first) {
  numbered.first = first;
  numbered.ids.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    numbered.ids[i] = items[i].id = first + static_cast<std::uint32_t>(i);
  }
}

// Clears the map; a big map's entities go over the next frames (mapIoTick), as deleting tens of
// thousands at once would stall the frame.
void clearMapOverFrames() {
  std::vector<EntityHandle> old = clearMapLeavingEntities();
  if (old.size() <= inFrameItems) {
    for (EntityHandle entity : old) deleteOrLeaveBehind(entity);
  } else if (state.doomed.empty()) {
    state.doomed = std::move(old);
  } else {
    state.doomed.insert(state.doomed.end(), old.begin(), old.end());
  }
}

// Puts what a Load read into the map: the body of loadMap once the file is read.
void applyLoad(const std::string& fileName, const std::u16string& path, MapFileRead read,
               MapFileContents& contents, NumberedItems& numbered) {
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
  clearMapOverFrames();  // the new map's entities are made meanwhile
  // The autosave's file is nobody's name: its root line keeps the name of the map it saved.
  bool autosave = isAutosaveFile(fileName);
  std::string wanted = autosave ? contents.name : fileName.substr(0, fileName.rfind('.'));
  setMapName(sanitizeMapName(wanted));
  setMapFile(autosave ? std::string() : fileName);
  // Every item is in the map at once, in file order, so whatever writes the map before the last
  // entity is made writes all of it; the entities follow over the coming frames.
  std::size_t itemCount = contents.items.size();
  std::optional<Vec4> first;
  if (itemCount > 0) first = contents.items.front().position;
  // Items were made meanwhile (a paste, say): the ids from the map's count on.
  if (numbered.first != mapDocument().nextId || numbered.ids.size() != itemCount) {
    numberItems(contents.items, numbered, mapDocument().nextId);
  }
  addNumberedItems(std::move(contents.items), numbered.first);
  queueEntities(std::move(numbered.ids));
  for (const HiddenObject& hide : contents.hides) {
    natives::hideWorldModel(hide.position, hide.radius, hide.key);
    addHiddenObject(hide);
  }
  markClean();
  if (std::string ruled = worldRuleReport(contents); ruled.empty()) {
    notify("loading %s: %zu items, %zu hidden world objects", mapDocument().mapName.c_str(),
           itemCount, contents.hides.size());
  } else {
    log("load: %s: %s, numbers the game can't use", fileName.c_str(), ruled.c_str());
    notify("loading %s: %zu items, %zu hidden world objects (%s: numbers the game can't use; "
           "qor-tool check names the lines)",
           mapDocument().mapName.c_str(), itemCount, contents.hides.size(), ruled.c_str());
  }
  if (namesTheAutosave(wanted)) notifyAutosaveNameTaken(mapDocument().mapName);
  if (editorOpen() && first) {
    // Above the first item, so the loaded map is in view; the heading stays the user's.
    setCameraPose(keptInsideWorld(Vec4{first->x, first->y, first->z + 8, 0}), cameraYaw(),
                  cameraPitch());
  }
}

// A Load: the file read and parsed on the worker for a big file, here for a small one.
class MapLoad final : public FileWork {
 public:
  explicit MapLoad(std::string fileName)
      : fileName_(std::move(fileName)),
        path_(mapsFolder() + toUtf16(fileName_)),
        firstId_(mapDocument().nextId) {
    what = "loading " + fileName_;
  }
  const std::u16string& path() const { return path_; }

  void run() override {
    if (stop.load()) return;
    read_ = readMapFileQuietly(path_, contents_, result_);
    // Here, while the items are in this thread's cache: the frame that puts them in the map
    // then need not touch each one.
    numberItems(contents_.items, numbered_, firstId_);
    // So a Save right after the load finds its snapshot's memory ready.
    if (contents_.items.size() > inFrameItems) room_ = readySnapshotRoom(contents_.items.size());
  }
  void finish() override {
    reportRead(path_, result_);
    applyLoad(fileName_, path_, read_, contents_, numbered_);
    offerSnapshotRoom(std::move(room_));
  }
  std::string progress() const override { return what + "..."; }

 private:
  std::string fileName_;
  std::u16string path_;
  MapFileContents contents_;
  os::ReadResult result_ = os::ReadResult::failed;
  MapFileRead read_{MapFileFault::unreadable};
  std::uint32_t firstId_;
  NumberedItems numbered_;
  std::vector<MapSnapshot::Item> room_;
};

// The editor's share of a frame for deleting a big map's old entities, and a count that bounds
// it where the clock stands still within a frame.
constexpr double deleteSecondsPerFrame = 0.0005;
constexpr std::size_t deletesPerFrame = 512;

}  // namespace

void loadMap(const std::string& fileName) {
  if (fileWorkBusy()) {
    notifyFileWorkBusy();
    return;
  }
  auto load = std::make_unique<MapLoad>(fileName);
  if (os::fileSize(load->path()) <= inFrameBytes) {
    runFileWorkHere(*load);
  } else {
    startFileWork(std::move(load), clockSeconds());
  }
}

void mapIoTick(double now) {
  keepRoom(mapDocument().items.size());
  std::vector<EntityHandle>& doomed = state.doomed;
  if (doomed.empty()) return;
  std::size_t deleted = 0;
  // From the back, so the list shrinks without moving what is left.
  while (!doomed.empty() && deleted < deletesPerFrame) {
    deleteOrLeaveBehind(doomed.back());
    doomed.pop_back();
    if (++deleted % 64 == 0 && clockSeconds() - now > deleteSecondsPerFrame) break;
  }
  if (doomed.empty()) doomed.shrink_to_fit();
}

void addMapToCurrent(const std::string& fileName) {
  MapFileContents contents;
  std::u16string path = mapsFolder() + toUtf16(fileName);
  MapFileRead read = readMapFile(path, contents);
  if (read.fault == MapFileFault::notAMap) {
    notify("couldn't add %s: not a map file", fileName.c_str());
    return;
  }
  if (!read) {
    notify("couldn't read %s", fileName.c_str());
    return;
  }
  joinMap(contents.items, contents.hides);
  std::string ruled = worldRuleReport(contents);
  if (!ruled.empty()) log("add: %s: %s, numbers the game can't use", fileName.c_str(), ruled.c_str());
  notify("added %s to %s: %zu items and %zu hides joined", fileName.c_str(),
         mapDocument().mapName.c_str(), contents.items.size(), contents.hides.size());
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
  clearMapOverFrames();
  setMapName("untitled");
  setMapFile({});
  notify("new map");
}

}  // namespace qor
