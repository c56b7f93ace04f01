#pragma once
// The hook table through which the posix build reaches what Windows gives and POSIX lacks: the
// simulated host fills it and exports it as qorSimHooks. Without a host that exports it, the posix
// layer falls back to the machine's own clock and counts itself in the foreground.

#include <cstdint>

extern "C" {

// A raw input registration as Windows keeps it: usage page, usage, flags, target window.
struct QorRawInputDevice {
  std::uint16_t usagePage;
  std::uint16_t usage;
  std::uint32_t flags;
  void* target;
};

// One raw mouse record, the fields of Windows' RAWMOUSE that the editor reads.
struct QorRawMouse {
  std::uint16_t flags;
  std::uint16_t buttonFlags;
  std::int16_t buttonData;
  std::int32_t lastX;
  std::int32_t lastY;
};

// What the plug-in's posix layer gives the host so raw input can reach its windows: `deliver`
// hands one record to the window's thread and returns once that thread has handled it (the
// window gone: at once); `settle` returns once every thread of the layer has handled all it was
// sent and waits for its next message, so what the host does next sees their work done.
struct QorRawInputPort {
  void (*deliver)(void* window, const QorRawMouse* record);
  void (*settle)();
};

struct QorSimHooks {
  std::uint32_t size;  // sizeof(QorSimHooks) as the host was built; fields grow at the end
  std::int64_t (*performanceCounter)();
  std::int64_t performanceFrequency;
  std::uint32_t (*tickCount)();
  std::uint32_t (*foregroundWindowProcess)();
  // The calling thread's TLS pointer array, as Windows keeps it at offset 0x58 of the thread
  // environment block; null when the simulated game has none.
  void** (*threadTlsArray)();
  // The asynchronous mouse buttons: bit 0 left, bit 1 right.
  std::uint32_t (*mouseButtons)();
  // The foreground window's client size; 0 without a foreground window.
  int (*foregroundClientSize)(int* width, int* height);
  void (*screenSize)(int virtualDesktop, int* width, int* height);
  // The process's raw input registrations, as GetRegisteredRawInputDevices: with no room (or a
  // null list) the count is written and 0 returned; with too little room -1; else the count.
  int (*registeredRawInputDevices)(QorRawInputDevice* devices, std::uint32_t* count);
  // As RegisterRawInputDevices for one device: non-zero on success, else 0 and the error code.
  int (*registerRawInputDevice)(const QorRawInputDevice* device, std::uint32_t* error);
  // The plug-in's port for raw input, or null to take it back (its windows are gone).
  void (*setRawInputPort)(const QorRawInputPort* port);
  // XInput's XInputGetState, users 0 to 3: 0 and the state when connected, else 1167.
  std::uint32_t (*xinputGetState)(std::uint32_t user, void* state);
};

using QorSimHooksFunction = const QorSimHooks* (*)();

}  // extern "C"

namespace os {
// The table the simulated host exports, or null without one.
const QorSimHooks* findSimHooks();
}  // namespace os
