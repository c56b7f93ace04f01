// The probe: a stand-in plug-in for scenarios that check qor-sim itself. It logs what reaches a
// plug-in (keyboard messages, long frames, the foreground, its frame count at detach), so a
// scenario can see that each command did what it says. Two keys make it misbehave on purpose:
// W makes a native call with a word missing, L makes detach leave its registrations behind. D turns
// on and off a small frame of drawing, for the scenarios of what a plug-in drew.

#include <unistd.h>

#include <cstdio>

#include "platform/host.h"
#include "platform/native_hashes.h"
#include "platform/posix/sim_hooks.h"

extern "C" const QorSimHooks* qorSimHooks();

namespace {

// Lives from attach to detach; dlclose drops it with the library.
struct Probe {
  void* module = nullptr;
  long frames = 0;
  bool wrongCall = false;
  bool leaveBehind = false;
  bool drawing = false;
} probe;

void say(const char* format, auto... values) {
  char line[200];
  std::snprintf(line, sizeof line, format, values...);
  logLine(line);
}

void onKey(std::uint32_t key, std::uint16_t, std::uint8_t, bool, bool, bool wasDown, bool isUp) {
  say("probe: key 0x%02X %s", key, isUp ? "up" : wasDown ? "repeat" : "down");
  if (!isUp && key == 'W') probe.wrongCall = true;
  if (!isUp && key == 'L') probe.leaveBehind = true;
  if (!isUp && !wasDown && key == 'D') probe.drawing = !probe.drawing;
}

const char* foreground(const QorSimHooks* hooks, std::uint32_t self) {
  std::uint32_t owner = hooks->foregroundWindowProcess();
  return owner == self ? "the game" : owner == 0 ? "nothing" : "another program";
}

void script() {
  const QorSimHooks* hooks = qorSimHooks();
  auto self = static_cast<std::uint32_t>(getpid());
  const char* shown = nullptr;
  std::int64_t previous = hooks->performanceCounter();
  for (;;) {
    std::int64_t now = hooks->performanceCounter();
    std::int64_t normal = hooks->performanceFrequency / 60;
    // Frames of a sixtieth pass unsaid; the first frame has nothing before it to measure.
    if (probe.frames > 0 && (now - previous > normal + 1 || now - previous < normal - 1)) {
      say("probe: frame of %.3f s", static_cast<double>(now - previous) /
                                        static_cast<double>(hooks->performanceFrequency));
    }
    previous = now;
    ++probe.frames;
    const char* owner = foreground(hooks, self);
    if (owner != shown) say("probe: foreground is %s", owner);
    shown = owner;
    if (probe.drawing) {
      // Its frame count in the title, so a scenario can tell one frame's drawing from another's.
      char title[40];
      std::snprintf(title, sizeof title, "probe frame %ld", probe.frames);
      drawRect(0.25f, 0.40f, 0.50f, 0.10f, 0x101820E0);
      drawText(title, 0.5f, 0.42f, 0.02f, 0xEEF2F5FF, 1);
      drawText("right", 0.74f, 0.46f, 0.013f, 0x9AA6B2FF, 2);
    }
    if (probe.wrongCall) {
      nativeInit(static_cast<std::uint64_t>(NativeHash::entityExists));
      nativePush64(0);
      nativeCall();
    }
    scriptWait(0);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int DllMain(void* module, unsigned reason,
                                                              void*) {
  if (reason == 1) {
    probe.module = module;
    scriptRegister(module, script);
    keyboardHandlerRegister(onKey);
    say("probe: attached (game %u)", getGameVersion());
  } else if (reason == 0) {
    say("probe: detached after %ld frames", probe.frames);
    if (!probe.leaveBehind) {
      keyboardHandlerUnregister(onKey);
      scriptUnregister(probe.module);
    }
  }
  return 1;
}
