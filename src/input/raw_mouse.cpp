#include "input/raw_mouse.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "input/input.h"

namespace qor {
namespace {

constexpr std::uint16_t desktopPage = 1;
constexpr std::uint16_t mouseUsage = 2;
constexpr std::size_t logQueueLimit = 32;     // a session logs two or three lines
constexpr std::uint32_t stopWaitMs = 500;
constexpr auto startWait = std::chrono::milliseconds(500);

// The raw mouse from load to unload. One thread runs while the editor is open: started by
// setRawMouse(true), ended by setRawMouse(false) or, with the editor still open, by the unload.
struct RawMouseState {
  // Shared: the thread writes them, the poll and setRawMouse read or take them.
  std::atomic<std::int32_t> dx{0}, dy{0}, wheel{0};
  std::atomic<std::uint32_t> down[2] = {0, 0};
  std::atomic<std::uint32_t> presses[2] = {0, 0};
  std::atomic<std::uint32_t> lastTick{0};
  std::atomic<bool> wanted{false};      // the editor is open; setRawMouse's
  std::atomic<bool> registered{false};  // the editor's registration is in force; the thread's
  std::atomic<bool> focused{false};     // the game had the focus at the last poll; the poll's
  std::atomic<bool> stopping{false};    // the thread is to end; stopRawMouse's
  std::atomic<bool> announced{false};   // "raw input on" was logged, by whichever thread
  // Lines the thread leaves for the script fiber to write.
  std::mutex logLock;
  std::vector<std::string> logLines;
  // Set by the thread once its window and registration are made or have failed.
  std::mutex startLock;
  std::condition_variable startDone;
  bool started = false;
  // The running thread's own; the next thread starts them afresh.
  void* window = nullptr;
  bool tookGameRegistration = false;
  os::RawInputDevice saved;
  std::int32_t previousX = -1, previousY = -1;
  // The script fiber's.
  void* thread = nullptr;
  std::uint32_t threadId = 0;
};
RawMouseState rawMouse;

void queueLog(const char* format, ...) QOR_PRINTF(1, 2);
void queueLog(const char* format, ...) {
  char buffer[512];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::lock_guard guard(rawMouse.logLock);
  if (rawMouse.logLines.size() < logQueueLimit) rawMouse.logLines.emplace_back(buffer);
}

void registerRawMouse() {
  RawMouseState& m = rawMouse;
  if (m.registered || !m.window) return;
  m.tookGameRegistration = false;
  std::vector<os::RawInputDevice> devices;
  if (os::registeredRawInputDevices(devices)) {
    for (const os::RawInputDevice& device : devices) {
      if (device.usagePage != desktopPage || device.usage != mouseUsage) continue;
      m.saved = device;
      m.tookGameRegistration = true;
    }
  }
  m.previousX = -1;
  m.previousY = -1;
  std::uint32_t error = 0;
  if (!os::registerRawInputDevice({desktopPage, mouseUsage, os::rawInputSink, m.window}, error)) {
    queueLog("mouse: raw input failed (%lu): mouse look off", static_cast<unsigned long>(error));
    return;
  }
  m.registered = true;
  if (m.announced.exchange(true)) return;
  if (m.tookGameRegistration) {
    queueLog("mouse: raw input on (the game had it: window %p, flags 0x%X; given back on leaving)",
             m.saved.target, m.saved.flags);
  } else {
    queueLog("mouse: raw input on");
  }
}

void unregisterRawMouse() {
  RawMouseState& m = rawMouse;
  if (!m.registered) return;
  m.registered = false;
  std::uint32_t error = 0;
  if (m.tookGameRegistration) {
    // Only one window a process gets the mouse: registering the game's again gives it back.
    if (!os::registerRawInputDevice(m.saved, error)) {
      queueLog("mouse: giving the raw mouse back failed (%lu)", static_cast<unsigned long>(error));
    }
  } else {
    os::registerRawInputDevice({desktopPage, mouseUsage, os::rawInputRemove, nullptr}, error);
  }
}

void threadBody() {
  RawMouseState& m = rawMouse;
  // First: the quit message is kept from now on. One posted before this failed, but then the
  // stopping flag, set before the post, is seen below.
  os::createMessageQueue();
  std::uint32_t error = 0;
  m.window = os::createRawMouseWindow(handleRawMouse, error);
  if (!m.window) {
    queueLog("mouse: no input window (%lu): mouse look off", static_cast<unsigned long>(error));
  }
  if (!m.stopping && m.wanted) registerRawMouse();
  {
    std::lock_guard guard(m.startLock);
    m.started = true;
  }
  m.startDone.notify_all();
  // Window messages, raw input among them, are handled inside nextMessage; the thread has no
  // messages of its own but the quit.
  std::uint32_t message = 0;
  while (!m.stopping && os::nextMessage(message) > 0) {
  }
  unregisterRawMouse();
  os::destroyRawMouseWindow(m.window);
  m.window = nullptr;
}

}  // namespace

void handleRawMouse(const os::RawMouse& record) {
  RawMouseState& m = rawMouse;
  // A release is never dropped: one lost while away would hold the button (and a drag) for good.
  bool counted = m.wanted && m.focused;
  std::uint16_t buttons = record.buttonFlags;
  if (counted) {
    m.lastTick = os::tickCount();  // keeps the controller quiet
    if (record.flags & 0x0001) {
      int width = 0, height = 0;
      os::screenSize((record.flags & 0x0002) != 0, width, height);
      if (m.previousX >= 0) {
        // Absolute devices report 0 to 65535 across the screen: differences scaled to pixels.
        m.dx += static_cast<std::int32_t>(std::int64_t{width} *
                                          (std::int64_t{record.x} - m.previousX) / 65535);
        m.dy += static_cast<std::int32_t>(std::int64_t{height} *
                                          (std::int64_t{record.y} - m.previousY) / 65535);
      }
      m.previousX = record.x;
      m.previousY = record.y;
    } else {
      m.dx += record.x;
      m.dy += record.y;
    }
  }
  if (counted && (buttons & 0x0001)) {
    m.down[0] = 1;
    ++m.presses[0];
  }
  if (buttons & 0x0002) m.down[0] = 0;
  if (counted && (buttons & 0x0004)) {
    m.down[1] = 1;
    ++m.presses[1];
  }
  if (buttons & 0x0008) m.down[1] = 0;
  // Less than a notch (high-resolution wheels) adds nothing and is not carried over.
  if (counted && (buttons & 0x0400)) m.wheel += record.wheelDelta / 120;
}

RawMotion takeRawMotion() {
  return {rawMouse.dx.exchange(0), rawMouse.dy.exchange(0), rawMouse.wheel.exchange(0)};
}

bool rawButtonDown(int button) { return rawMouse.down[button & 1] != 0; }
std::uint32_t rawButtonPresses(int button) { return rawMouse.presses[button & 1]; }
bool rawMouseWanted() { return rawMouse.wanted; }
bool rawMouseRegistered() { return rawMouse.registered; }
void setRawMouseFocus(bool focused) {
  rawMouse.focused = focused;
  if (focused) return;
  // Every poll away, not just the first: a press the thread counted as the focus went stays no
  // longer than a frame.
  rawMouse.down[0] = 0;
  rawMouse.down[1] = 0;
}
std::uint32_t lastRawMouseTick() { return rawMouse.lastTick; }

void writeRawMouseLog() {
  std::vector<std::string> lines;
  {
    std::lock_guard guard(rawMouse.logLock);
    lines.swap(rawMouse.logLines);
  }
  for (const std::string& line : lines) log("%s", line.c_str());
}

void setRawMouse(bool on) {
  RawMouseState& m = rawMouse;
  m.dx.exchange(0);
  m.dy.exchange(0);
  m.wheel.exchange(0);
  m.down[0].exchange(0);
  m.down[1].exchange(0);
  if (!on) {
    stopRawMouse();
    return;
  }
  m.wanted = true;
  if (m.thread) return;
  m.stopping = false;
  {
    std::lock_guard guard(m.startLock);
    m.started = false;
  }
  m.thread = os::startThread(threadBody, m.threadId);
  if (!m.thread) return;
  // Mouse look is live from this frame on, and what the start logged is written with it.
  {
    std::unique_lock guard(m.startLock);
    m.startDone.wait_for(guard, startWait, [&m] { return m.started; });
  }
  writeRawMouseLog();
}

void stopRawMouse() {
  RawMouseState& m = rawMouse;
  m.wanted = false;
  if (m.thread) {
    m.stopping = true;
    os::postThreadMessage(m.threadId, os::quitMessage);
    // The thread gives the mouse back and leaves the library's code without any lock the library
    // entry could be holding, so this ends as soon as it has; the bound is for a thread the
    // system keeps stuck, which is then let go.
    if (!os::waitThread(m.thread, stopWaitMs)) queueLog("mouse: the input thread did not stop");
    os::closeThread(m.thread);
    m.thread = nullptr;
    m.threadId = 0;
  }
  writeRawMouseLog();
}

std::uint32_t rawMouseThreadId() { return rawMouse.thread ? rawMouse.threadId : 0; }

void resetRawMouse() {
  RawMouseState& m = rawMouse;
  if (m.thread) stopRawMouse();
  takeRawMotion();
  for (int b = 0; b < 2; ++b) {
    m.down[b] = 0;
    m.presses[b] = 0;
  }
  m.lastTick = 0;
  m.wanted = false;
  m.registered = false;
  m.focused = false;
  m.stopping = false;
  m.announced = false;
  {
    std::lock_guard guard(m.startLock);
    m.started = false;
  }
  {
    std::lock_guard guard(m.logLock);
    m.logLines.clear();
  }
  m.window = nullptr;
  m.tookGameRegistration = false;
  m.saved = os::RawInputDevice{};
  m.previousX = -1;
  m.previousY = -1;
}

void setRawMouseFlagsForTest(bool wanted, bool registered) {
  rawMouse.wanted = wanted;
  rawMouse.registered = registered;
}

}  // namespace qor
