#include "app/entry.h"

#include <algorithm>

#include "app/autoload.h"
#include "app/dispatch.h"
#include "app/editor_mode.h"
#include "app/frame_tick.h"
#include "app/map_io.h"
#include "base/job_queue.h"
#include "base/log.h"
#include "base/module.h"
#include "base/version.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "bridge/task_path.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/copy_tools.h"
#include "editor/edits.h"
#include "editor/pick.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "overlay/overlay.h"
#include "platform/host.h"
#include "platform/os.h"
#include "storage/catalogue.h"
#include "storage/favourites.h"
#include "storage/file_work.h"
#include "storage/files.h"
#include "storage/map_snapshot.h"
#include "storage/settings.h"
#include "ui/menu.h"
#include "ui/menu_draw.h"
#include "ui/map_pages.h"
#include "ui/menu_tree.h"
#include "ui/model_browser.h"
#include "ui/selection_page.h"
#include "ui/text_entry.h"

namespace qor {
namespace {

// From load to unload: whether the main script has started, and its frame clock.
struct EntryState {
  bool mainStarted = false;
  FrameClock clock;
};
EntryState entry;

// What the menu's pages do through the app: leaving, and the map's save, load and new, and the
// autoloaded maps, each keeping the world in step with the document.
ui::MenuCommands appCommands() {
  ui::MenuCommands commands;
  commands.leaveEditor = [] { setEditorOpen(false); };
  commands.saveMap = saveMap;
  commands.loadMap = loadMap;
  commands.addMap = addMapToCurrent;
  commands.newMap = newMap;
  commands.isLoadOnStart = isLoadOnStart;
  commands.toggleLoadOnStart = toggleLoadOnStart;
  commands.unloadAutoloadedMaps = unloadAutoloadedMaps;
  commands.autoloadMaps = autoloadMaps;
  return commands;
}

}  // namespace

void reportGameBuild() {
  std::uint32_t build = getGameVersion();
  log("v%s ready (game %u)", editorVersion, build);
  if (build != knownGameBuild) {
    // The task path refuses on its own; the host's creation calls stay available.
    notify("made for game build %s: on this build entities are made through Trovanel.dll",
           knownGameBuildName);
  }
}

bool libraryEntry(void* module, std::uint32_t reason) {
  if (reason == processAttach) {
    setPluginModule(module);
    os::disableThreadNotifications(module);
    scriptRegister(module, mainScript);
    scriptRegister(module, jobScript);
    keyboardHandlerRegister(onKeyboardMessage);
  } else if (reason == processDetach) {
    // The editor's closing ends the raw mouse thread; it runs here only if the host unloads with
    // the editor open. Its stop waits for nothing the loader lock holds back.
    stopRawMouse();
    keyboardHandlerUnregister(onKeyboardMessage);
    scriptUnregister(pluginModule());
    resetPlugin();  // last: a load after this one in the same process starts fresh
  }
  return true;
}

void resetPlugin() {
  resetFileWork();  // first: a worker under way leaves the plug-in's code before anything goes
  resetSnapshotRoom();  // after it: the work dropped hands its snapshot's memory back
  entry = EntryState{};
  resetFrameTick();
  resetDispatch();
  resetEditorMode();
  resetMapIo();
  resetAutoload();
  resetTextEntry();
  ui::resetMenuTree();
  ui::resetSelectionPage();
  ui::resetMapPages();
  ui::resetModelBrowser();
  ui::resetMenuState();
  ui::resetMenuDraw();
  resetPlacement();
  resetCopyTools();
  resetSelection();
  resetEdits();
  resetUndo();
  resetPick();
  resetOverlay();
  resetCamera();
  resetEntity();
  resetCreation();
  resetTaskPath();
  resetInput();
  resetFavourites();
  resetCatalogue();
  resetSettings();
  resetDataFolders();
  resetDocument();
  resetJobQueue();
  resetModule();
}

float frameTime(double raw) {
  double dt = raw > 0 ? raw : 0;
  return static_cast<float>(std::min(dt, 0.1));
}

void runFrame(FrameClock& clock) {
  double now = clockSeconds();
  double raw = now - clock.previous;
  pollInput();  // the edges the tick sees are this frame's
  clock.previous = now;
  clock.lastDt = frameTime(raw);
  editorTick(now, clock.lastDt);
}

const FrameClock& mainFrameClock() { return entry.clock; }

void mainScript() {
  if (entry.mainStarted) return;
  entry.mainStarted = true;
  loadSettings();  // first: what follows may read them
  loadCatalogue();
  ui::buildMenu(appCommands());  // its rows show the settings and list the catalogue just read
  reportGameBuild();
  entry.clock.previous = clockSeconds();
  for (;;) {
    runFrame(entry.clock);
    scriptWait(0);
  }
}

}  // namespace qor
