#include "app/autoload.h"

#include <algorithm>
#include <memory>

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
};
AutoloadModuleState state;

// The copy of the file a save writes.
std::u16string autoloadCopyPath() { return autoloadFolder() + toUtf16(mapSaveFile()); }

// The creation of one autoloaded item, which gets no id and never enters the map.
class AutoloadOrder final : public CreationOrder {
 public:
  explicit AutoloadOrder(const MapItem& item) : item_(item), generation_(state.loaded.generation) {}

  bool start(CreationSpec& spec) override {
    if (unloaded()) return false;
    spec = CreationSpec{item_.kind, item_.key, item_.position, item_.rotation.z};
    return true;
  }

  // A failure reaches the log only, through the creation itself.
  void finish(bool made, EntityHandle entity) override {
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

  MapItem item_;
  std::uint32_t generation_;
};

}  // namespace

const AutoloadState& autoloadState() { return state.loaded; }

void resetAutoload() { state = AutoloadModuleState{}; }

void autoloadMaps() {
  for (const std::string& name : listFiles(autoloadFolder(), u"*.xml")) {
    MapFileContents contents;
    MapFileRead read = readMapFile(autoloadFolder() + toUtf16(name), contents);
    if (read.fault == MapFileFault::notAMap) {
      log("autoload: %s is not a map file, skipped", name.c_str());
      continue;
    }
    if (!read) continue;
    state.loaded.names.push_back(name);
    for (const MapItem& item : contents.items) {
      queueCreation("autoload", std::make_unique<AutoloadOrder>(item));
    }
    for (const HiddenObject& hide : contents.hides) {
      natives::hideWorldModel(hide.position, hide.radius, hide.key);
      state.loaded.hides.push_back(hide);
    }
    log("autoload: %s (%zu items, %zu hides)", name.c_str(), contents.items.size(),
        contents.hides.size());
    if (std::string ruled = worldRuleReport(contents); !ruled.empty()) {
      log("autoload: %s: %s, numbers the game can't use", name.c_str(), ruled.c_str());
    }
  }
  if (!state.loaded.names.empty()) {
    notify("loaded %zu map(s) from Maps\\Autoload", state.loaded.names.size());
  }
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
