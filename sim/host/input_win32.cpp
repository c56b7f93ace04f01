// The simulated machine's mouse on Windows is the system's own: records go in through SendInput,
// as a mouse's do, to whichever window the process registered for raw input, and the buttons
// show in the asynchronous state. The game's window takes its keyboard messages to the keyboard
// callbacks, as a host does from the game window's procedure.

#include "host/input_win32.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "host/host.h"
#include "host/input_devices.h"
#include "platform/win32/sim_input.h"

namespace sim {
namespace {

// Long beyond any busy machine: a thread that never answers must not hold the run for good.
constexpr auto settleLimit = std::chrono::seconds(60);
// Marks the records this machine's mouse sends, so that they can be told from any the window
// system makes of the pointer's own moves; a record's extra information has 32 bits.
constexpr std::uintptr_t tagMark = 0x51D00000u;
constexpr std::uintptr_t tagMarkBits = 0xFFF00000u;
bool tagged(std::uintptr_t extra) { return (extra & tagMarkBits) == tagMark; }

struct Win32Input {
  std::atomic<int> pluginWork{0};
  std::atomic<std::uintptr_t> pluginSeen{0};
  std::uintptr_t lastTag = tagMark;
  std::uintptr_t gameSeen = 0;
  std::uint64_t gameRecords = 0;
  std::atomic<bool> refused{false};
};
Win32Input& state() {
  static Win32Input shared;
  return shared;
}

HWND gameWindow() { return FindWindowW(L"QorSimGame", nullptr); }

// The window the process registered for the mouse, null with none.
HWND mouseTarget() {
  UINT count = 0;
  if (GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)) != 0 || count == 0) {
    return nullptr;
  }
  RAWINPUTDEVICE devices[8];
  if (count > 8) count = 8;
  UINT got = GetRegisteredRawInputDevices(devices, &count, sizeof(RAWINPUTDEVICE));
  if (got == static_cast<UINT>(-1)) return nullptr;
  for (UINT i = 0; i < got; ++i) {
    if (devices[i].usUsagePage == 1 && devices[i].usUsage == 2) return devices[i].hwndTarget;
  }
  return nullptr;
}

void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

template <typename Done>
bool waitFor(Done done) {
  auto limit = std::chrono::steady_clock::now() + settleLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    pump();
    std::this_thread::yield();
  }
  return true;
}

// Over the game window's client area, away from its edges: relative moves never meet the screen's
// edge, and a click lands on the game.
void centreCursor() {
  HWND window = gameWindow();
  RECT client{};
  if (!window || !GetClientRect(window, &client)) return;
  POINT centre{client.right / 2, client.bottom / 2};
  ClientToScreen(window, &centre);
  SetCursorPos(centre.x, centre.y);
}

void threadWork(int delta) { state().pluginWork += delta; }
void rawMouseHandled(std::uintptr_t extra) {
  if (tagged(extra)) state().pluginSeen = extra;
}
int rawInputRefused() { return state().refused ? 1 : 0; }

const QorSimInput simInput = {sizeof(QorSimInput), threadWork, rawMouseHandled, rawInputRefused};

void keyboardMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  auto bits = static_cast<std::uint32_t>(lParam);
  bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
  host().keyboardMessage(static_cast<std::uint32_t>(wParam), bits & 0xFFFF, (bits >> 16) & 0xFF,
                         (bits & (1u << 24)) != 0, (bits & (1u << 29)) != 0,
                         (bits & (1u << 30)) != 0, up);
}

}  // namespace

LRESULT CALLBACK gameWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INPUT: {
      RAWINPUT input;
      UINT size = sizeof input;
      UINT read = GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                                  sizeof(RAWINPUTHEADER));
      std::uintptr_t extra = input.data.mouse.ulExtraInformation;
      if (read != static_cast<UINT>(-1) && input.header.dwType == RIM_TYPEMOUSE &&
          tagged(extra)) {
        ++state().gameRecords;
        state().gameSeen = extra;
      }
      break;
    }
    case WM_GETMINMAXINFO: {
      // A game's window may be made as small as it likes, a minimised one's client is empty.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = POINT{1, 1};
      limits->ptMaxTrackSize = POINT{16384, 16384};
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // A game's window keeps its keys: the system's own use of Alt and F10 would take the next.
      keyboardMessage(message, wParam, lParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void setGameRawMouse(bool on) {
  HWND window = gameWindow();
  RAWINPUTDEVICE device{1, 2, static_cast<DWORD>(on ? RIDEV_NOLEGACY : RIDEV_REMOVE),
                        on ? window : nullptr};
  if (on && !window) return;
  RegisterRawInputDevices(&device, 1, sizeof device);
}

void setRawInputRefused(bool refused) { state().refused = refused; }

// Wine's null driver takes SendInput and hands nothing on; Windows, and Wine on a window system,
// deliver it.
bool mouseReachesPlugin() {
  static const bool nullDriver = [] {
    wchar_t driver[64] = {};
    DWORD size = sizeof driver;
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", L"Graphics",
                        RRF_RT_REG_SZ, nullptr, driver, &size) == ERROR_SUCCESS &&
           lstrcmpiW(driver, L"null") == 0;
  }();
  return !nullDriver && gameWindow() != nullptr;
}

bool sendRawMouse(const RawMouseRecord& record) {
  settleRawInput();
  Win32Input& s = state();
  HWND target = mouseTarget();
  HWND game = gameWindow();
  if (!game) return false;
  INPUT input{};
  input.type = INPUT_MOUSE;
  MOUSEINPUT& mouse = input.mi;
  if (record.flags & 0x0001) {
    mouse.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    if (record.flags & 0x0002) mouse.dwFlags |= MOUSEEVENTF_VIRTUALDESK;
  } else {
    centreCursor();
    mouse.dwFlags = MOUSEEVENTF_MOVE;
  }
  mouse.dx = record.x;
  mouse.dy = record.y;
  static constexpr std::pair<std::uint16_t, DWORD> buttons[] = {
      {0x0001, MOUSEEVENTF_LEFTDOWN},  {0x0002, MOUSEEVENTF_LEFTUP},
      {0x0004, MOUSEEVENTF_RIGHTDOWN}, {0x0008, MOUSEEVENTF_RIGHTUP},
      {0x0400, MOUSEEVENTF_WHEEL}};
  for (const auto& [raw, flag] : buttons) {
    if (record.buttonFlags & raw) mouse.dwFlags |= flag;
  }
  // A button or wheel record moves nothing.
  if (record.buttonFlags && !record.x && !record.y && !(record.flags & 0x0001)) {
    mouse.dwFlags &= ~static_cast<DWORD>(MOUSEEVENTF_MOVE);
  }
  if (record.buttonFlags & 0x0400) mouse.mouseData = static_cast<DWORD>(record.buttonData);
  s.lastTag = tagMark | ((s.lastTag + 1) & ~tagMarkBits);
  std::uintptr_t tag = s.lastTag;
  mouse.dwExtraInfo = tag;
  if (SendInput(1, &input, sizeof input) != 1) return false;
  if (!target) {
    pump();
    return false;
  }
  if (target == game) {
    waitFor([&] { return s.gameSeen == tag; });
    return false;
  }
  waitFor([&] { return s.pluginSeen.load() == tag; });
  return true;
}

bool rawMouseTakenByPlugin() {
  settleRawInput();
  HWND target = mouseTarget();
  return target && target != gameWindow();
}

std::uint64_t gameRawMouseRecords() { return state().gameRecords; }

void settleRawInput() {
  waitFor([] { return state().pluginWork.load() <= 0; });
}

void resetRawInput() {
  Win32Input& s = state();
  s.gameRecords = 0;
  s.refused = false;
}

void resizeGameWindow(int width, int height) {
  HWND window = gameWindow();
  if (!window) return;
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
}

}  // namespace sim

// The Windows plug-in reports its raw mouse thread's work through this.
extern "C" __declspec(dllexport) const QorSimInput* qorSimInput() { return &sim::simInput; }
