#include "app/autoload.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <utility>

#include "app/map_io.h"
#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "platform/natives.h"
#include "platform/os.h"
#include "storage/file_work.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/settings.h"

namespace qor {
namespace {

// From load to unload; only the Autoload folder records what loads on start.
struct AutoloadModuleState {
  AutoloadState loaded;
  double autosaveDeadline = 0;  // 0 until startAutosave
  // Asked for while the file worker was busy: started once it is free.
  bool wanted = false;
  // The items read and not yet handed to creation jobs, map by map in load order: a few hundred
  // wait in the job queue at a time, so a big map neither fills a frame with jobs nor keeps the
  // user's own creations waiting behind all of it.
  std::deque<std::vector<MapItem>> waiting;
  std::size_t next = 0;  // in waiting.front()
  // The autoload creations queued and not yet ended, counted by the orders themselves; a fresh
  // counter after a reset, so the orders it dropped count on the old one.
  std::shared_ptr<std::size_t> queued = std::make_shared<std::size_t>(0);
};
AutoloadModuleState state;

// Creations queued ahead of those that ended; the pipeline has at most 256 under way.
constexpr std::size_t queuedAhead = 512;

// The copy of the file a save writes.
std::u16string autoloadCopyPath() { return autoloadFolder() + toUtf16(mapSaveFile()); }

void feedCreations();

// The creation of one autoloaded item, which gets no id and never enters the map.
class AutoloadOrder final : public CreationOrder {
 public:
  explicit AutoloadOrder(MapItem&& item)
      : item_(std::move(item)), generation_(state.loaded.generation), queued_(state.queued) {
    ++*queued_;
  }
  ~AutoloadOrder() override { ended(); }
  AutoloadOrder(const AutoloadOrder&) = delete;
  AutoloadOrder& operator=(const AutoloadOrder&) = delete;

  bool start(CreationSpec& spec) override {
    if (unloaded()) return false;
    spec = CreationSpec{item_.kind, item_.key, item_.position, item_.rotation.z};
    return true;
  }

  // A failure reaches the log only, through the creation itself.
  void finish(bool made, EntityHandle entity) override {
    ended();
    if (!unloaded()) feedCreations();  // the next item takes this one's place
    if (!made) return;
    if (unloaded()) {  // unloaded while the entity was being made
      deleteOrLeaveBehind(entity);
      return;
    }
    item_.entity = entity;
    applyItem(item_);
    state.loaded.entities.push_back(entity);
  }

 private:
  bool unloaded() const { return state.loaded.generation != generation_; }
  void ended() {
    if (counted_) --*queued_;
    counted_ = false;
  }

  MapItem item_;
  std::uint32_t generation_;
  std::shared_ptr<std::size_t> queued_;
  bool counted_ = true;
};

// Queues the items waiting, in order, while fewer than queuedAhead autoload creations are queued.
void feedCreations() {
  while (!state.waiting.empty() && *state.queued < queuedAhead) {
    std::vector<MapItem>& map = state.waiting.front();
    if (state.next == map.size()) {
      state.waiting.pop_front();
      state.next = 0;
      continue;
    }
    // Refused (the queue full of other work): the rest waits for a frame with room.
    if (!queueCreation("autoload", std::make_unique<AutoloadOrder>(std::move(map[state.next])))) {
      return;
    }
    ++state.next;
  }
}

// What one Autoload file held once read.
struct AutoloadFile {
  std::string name;
  std::u16string path;
  os::ReadResult result = os::ReadResult::failed;
  MapFileRead read{MapFileFault::unreadable};
  MapFileContents contents;
};

// The Autoload folder's maps, read on the file worker when they are big, and put into the world
// from the script once all are read.
class AutoloadRead final : public FileWork {
 public:
  AutoloadRead() : generation_(state.loaded.generation) {
    what = "loading Maps\\Autoload";
    const std::u16string folder = autoloadFolder();
    for (const std::string& name : listFiles(folder, u"*.xml")) {
      AutoloadFile& file = files_.emplace_back();
      file.name = name;
      file.path = folder + toUtf16(name);
      bytes_ += os::fileSize(file.path);
    }
  }
  std::uint64_t bytes() const { return bytes_; }

  void run() override {
    for (AutoloadFile& file : files_) {
      if (stop.load()) return;
      file.read = readMapFileQuietly(file.path, file.contents, file.result);
      read_.fetch_add(1, std::memory_order_relaxed);
    }
  }

  void finish() override {
    // Unloaded while the files were read: what they hold is no longer wanted.
    if (state.loaded.generation != generation_) return;
    for (AutoloadFile& file : files_) put(file);
    feedCreations();
    if (!state.loaded.names.empty()) {
      notify("loaded %zu map(s) from Maps\\Autoload", state.loaded.names.size());
    }
  }

  std::string progress() const override {
    return formatText("%s: %zu of %zu maps read", what.c_str(),
                      read_.load(std::memory_order_relaxed), files_.size());
  }

 private:
  static void put(AutoloadFile& file) {
    reportRead(file.path, file.result);
    const char* name = file.name.c_str();
    if (file.read.fault == MapFileFault::notAMap) {
      log("autoload: %s is not a map file, skipped", name);
      return;
    }
    if (!file.read) return;
    MapFileContents& contents = file.contents;
    state.loaded.names.push_back(file.name);
    for (const HiddenObject& hide : contents.hides) {
      natives::hideWorldModel(hide.position, hide.radius, hide.key);
      state.loaded.hides.push_back(hide);
    }
    log("autoload: %s (%zu items, %zu hides)", name, contents.items.size(), contents.hides.size());
    if (std::string ruled = worldRuleReport(contents); !ruled.empty()) {
      log("autoload: %s: %s, numbers the game can't use", name, ruled.c_str());
    }
    if (!contents.items.empty()) state.waiting.push_back(std::move(contents.items));
  }

  std::uint32_t generation_;
  std::vector<AutoloadFile> files_;
  std::uint64_t bytes_ = 0;
  std::atomic<std::size_t> read_{0};
};

}  // namespace

const AutoloadState& autoloadState() { return state.loaded; }

void resetAutoload() { state = AutoloadModuleState{}; }

void autoloadMaps() {
  if (fileWorkBusy()) {
    state.wanted = true;  // autoloadTick starts it once the worker is free
    return;
  }
  state.wanted = false;
  auto read = std::make_unique<AutoloadRead>();
  if (read->bytes() <= inFrameBytes) {
    runFileWorkHere(*read);
  } else {
    startFileWork(std::move(read), clockSeconds());
  }
}

void autoloadTick() {
  if (state.wanted && !fileWorkBusy()) autoloadMaps();
  feedCreations();  // after a refusal, or the maps' last creations
}

void unloadAutoloadedMaps() {
  for (EntityHandle entity : state.loaded.entities) deleteOrLeaveBehind(entity);
  for (const HiddenObject& hide : state.loaded.hides) {
    natives::unhideWorldModel(hide.position, hide.radius, hide.key);
  }
  std::size_t maps = state.loaded.names.size();
  state.loaded.entities.clear();
  state.loaded.hides.clear();
  state.loaded.names.clear();
  state.waiting.clear();
  state.next = 0;
  state.wanted = false;
  ++state.loaded.generation;
  notify("unloaded %zu autoloaded map(s)", maps);
}

bool isLoadOnStart() { return fileExists(autoloadCopyPath()); }

void toggleLoadOnStart() {
  // A save under way may be writing the copy: deleted now, it would be back once that is done.
  if (fileWorkBusy()) {
    notifyFileWorkBusy();
    return;
  }
  const std::string& name = mapDocument().mapName;
  std::u16string copy = autoloadCopyPath();
  if (fileExists(copy)) {
    // A copy left in the folder loads at every start, so only a delete that worked says otherwise.
    if (os::deleteFile(copy)) {
      notify("%s won't load on start", name.c_str());
    } else {
      notify("couldn't delete %s: %s still loads on start", toUtf8(copy).c_str(), name.c_str());
    }
    return;
  }
  saveLoadOnStartCopy(copy);
}

void startAutosave(double now) {
  state.autosaveDeadline = now + 60.0 * std::max(settings().autosave_minutes, 1);
}

void autosaveTick(double now) {
  double& deadline = state.autosaveDeadline;
  std::int32_t minutes = settings().autosave_minutes;
  if (minutes <= 0 || !mapDocument().dirty || deadline <= 0 || deadline > now) return;
  if (fileWorkBusy()) return;  // the next frame tries again
  // Moved before the write, so a failing disk is tried again one interval later, not every frame.
  deadline = now + minutes * 60.0;
  saveMapTo(mapsFolder() + toUtf16(autosaveFileName), true);
}

double autosaveDeadline() { return state.autosaveDeadline; }

}  // namespace qor
