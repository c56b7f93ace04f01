// Raw input can't be injected into Windows: the plug-in's raw mouse thread meets the real system,
// and the Windows scenarios drive the editor by keyboard and controller. What the host can do is
// give the game's window its own raw mouse registration and its size.

#include <windows.h>

#include "host/input_devices.h"

namespace sim {
namespace {

HWND gameWindow() { return FindWindowW(L"QorSimGame", nullptr); }

}  // namespace

void setGameRawMouse(bool on) {
  HWND window = gameWindow();
  RAWINPUTDEVICE device{1, 2, static_cast<DWORD>(on ? RIDEV_NOLEGACY : RIDEV_REMOVE),
                        on ? window : nullptr};
  if (on && !window) return;
  RegisterRawInputDevices(&device, 1, sizeof device);
}

// Windows itself decides; it refuses nothing on request.
void setRawInputRefused(bool) {}

bool mouseReachesPlugin() { return false; }
bool sendRawMouse(const RawMouseRecord&) { return false; }
bool rawMouseTakenByPlugin() { return false; }
std::uint64_t gameRawMouseRecords() { return 0; }
void settleRawInput() {}
void resetRawInput() {}

void resizeGameWindow(int width, int height) {
  HWND window = gameWindow();
  if (!window) return;
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace sim
