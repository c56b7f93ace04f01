#include "input/raw_mouse.h"

#include <vector>

#include "base/log.h"
#include "input/input.h"
#include "input/keyboard.h"

namespace qor {
namespace {

constexpr std::uint32_t registerMessage = 0x8001;    // WM_APP + 1
constexpr std::uint32_t unregisterMessage = 0x8002;  // WM_APP + 2
constexpr std::uint16_t desktopPage = 1;
constexpr std::uint16_t mouseUsage = 2;

// The thread and what only the thread touches. The thread is started by the first opening of the
// editor and lives until the plug-in unloads.
struct RawMouseThread {
  void* thread = nullptr;  // script fiber's
  std::uint32_t threadId = 0;
  void* window = nullptr;  // from here on, the thread's own
  bool tookGameRegistration = false;
  os::RawInputDevice saved;
  bool announced = false;
  std::int32_t previousX = -1, previousY = -1;
};
RawMouseThread rawThread;

void registerRawMouse() {
  RawMouseShared& shared = rawMouseShared();
  RawMouseThread& t = rawThread;
  if (shared.registered || !t.window) return;
  t.tookGameRegistration = false;
  std::vector<os::RawInputDevice> devices;
  if (os::registeredRawInputDevices(devices)) {
    for (const os::RawInputDevice& device : devices) {
      if (device.usagePage != desktopPage || device.usage != mouseUsage) continue;
      t.saved = device;
      t.tookGameRegistration = true;
    }
  }
  t.previousX = -1;
  t.previousY = -1;
  std::uint32_t error = 0;
  if (!os::registerRawInputDevice({desktopPage, mouseUsage, os::rawInputSink, t.window}, error)) {
    log("mouse: raw input failed (%lu): mouse look off", static_cast<unsigned long>(error));
    return;
  }
  shared.registered = true;
  if (t.announced) return;
  t.announced = true;
  if (t.tookGameRegistration) {
    log("mouse: raw input on (the game had it: window %p, flags 0x%X; given back on leaving)",
        t.saved.target, t.saved.flags);
  } else {
    log("mouse: raw input on");
  }
}

void unregisterRawMouse() {
  RawMouseShared& shared = rawMouseShared();
  RawMouseThread& t = rawThread;
  if (!shared.registered) return;
  shared.registered = false;
  std::uint32_t error = 0;
  if (t.tookGameRegistration) {
    // Only one window a process gets the mouse: registering the game's again gives it back.
    if (!os::registerRawInputDevice(t.saved, error)) {
      log("mouse: giving the raw mouse back failed (%lu)", static_cast<unsigned long>(error));
    }
  } else {
    os::registerRawInputDevice({desktopPage, mouseUsage, os::rawInputRemove, nullptr}, error);
  }
}

void threadBody() {
  os::createMessageQueue();  // first: what setRawMouse posts from now on is kept
  std::uint32_t error = 0;
  rawThread.window = os::createRawMouseWindow(handleRawMouse, error);
  if (!rawThread.window) {
    log("mouse: no input window (%lu): mouse look off", static_cast<unsigned long>(error));
  }
  if (rawMouseShared().wanted) registerRawMouse();
  std::uint32_t message = 0;
  while (os::nextMessage(message) > 0) {
    if (message == registerMessage) {
      registerRawMouse();
    } else if (message == unregisterMessage) {
      unregisterRawMouse();
    }
  }
  unregisterRawMouse();
  os::destroyRawMouseWindow(rawThread.window);
  rawThread.window = nullptr;
}

}  // namespace

RawMouseShared& rawMouseShared() {
  static RawMouseShared shared;
  return shared;
}

void handleRawMouse(const os::RawMouse& record) {
  RawMouseShared& shared = rawMouseShared();
  RawMouseThread& t = rawThread;
  if (!shared.wanted || !shared.focused) return;
  keyboardState().lastKeyboardTick.exchange(os::tickCount());  // keeps the controller quiet
  if (record.flags & 0x0001) {
    int width = 0, height = 0;
    os::screenSize((record.flags & 0x0002) != 0, width, height);
    if (t.previousX >= 0) {
      // Absolute devices report 0 to 65535 across the screen: differences scaled to pixels.
      shared.dx += static_cast<std::int32_t>(std::int64_t{width} *
                                             (std::int64_t{record.x} - t.previousX) / 65535);
      shared.dy += static_cast<std::int32_t>(std::int64_t{height} *
                                             (std::int64_t{record.y} - t.previousY) / 65535);
    }
    t.previousX = record.x;
    t.previousY = record.y;
  } else {
    shared.dx += record.x;
    shared.dy += record.y;
  }
  std::uint16_t buttons = record.buttonFlags;
  if (buttons & 0x0001) {
    shared.down[0] = 1;
    ++shared.presses[0];
  }
  if (buttons & 0x0002) shared.down[0] = 0;
  if (buttons & 0x0004) {
    shared.down[1] = 1;
    ++shared.presses[1];
  }
  if (buttons & 0x0008) shared.down[1] = 0;
  // Less than a notch (high-resolution wheels) adds nothing and is not carried over.
  if (buttons & 0x0400) shared.wheel += record.wheelDelta / 120;
}

void setRawMouse(bool on) {
  RawMouseShared& shared = rawMouseShared();
  shared.dx.exchange(0);
  shared.dy.exchange(0);
  shared.wheel.exchange(0);
  shared.down[0].exchange(0);
  shared.down[1].exchange(0);
  shared.wanted = on;
  RawMouseThread& t = rawThread;
  if (on && !t.thread) {
    t.thread = os::startThread(threadBody, t.threadId);
  } else if (on || t.thread) {
    os::postThreadMessage(t.threadId, on ? registerMessage : unregisterMessage);
  }
}

void stopRawMouse() {
  rawMouseShared().wanted = false;
  RawMouseThread& t = rawThread;
  if (!t.thread) return;
  os::postThreadMessage(t.threadId, os::quitMessage);
  os::waitThread(t.thread, 500);  // a thread that won't end in time is let go
  os::closeThread(t.thread);
  t.thread = nullptr;
  t.threadId = 0;
}

std::uint32_t rawMouseThreadId() { return rawThread.thread ? rawThread.threadId : 0; }

}  // namespace qor
