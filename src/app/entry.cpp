#include "app/entry.h"

#include <algorithm>

#include "app/frame_tick.h"
#include "base/job_queue.h"
#include "base/log.h"
#include "base/module.h"
#include "base/version.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"
#include "platform/os.h"
#include "storage/catalogue.h"
#include "storage/settings.h"

namespace qor {
namespace {

// Set at process attach; identifies the plug-in to the host until detach.
struct EntryState {
  bool mainStarted = false;
  FrameClock clock;
};
EntryState entry;

}  // namespace

void reportGameBuild() {
  std::uint32_t build = getGameVersion();
  log("v%s ready (game %u)", editorVersion, build);
  if (build != knownGameBuild) {
    // The task path refuses on its own; the host's creation calls stay available.
    notify("made for game build 1.0.2.1: entity creation is off on this build");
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
  }
  return true;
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
  reportGameBuild();
  entry.clock.previous = clockSeconds();
  for (;;) {
    runFrame(entry.clock);
    scriptWait(0);
  }
}

}  // namespace qor
