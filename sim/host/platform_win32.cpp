#include <windows.h>

#include <string>

#include "host/host.h"
#include "host/input_win32.h"
#include "host/platform.h"
#include "host/plugin_loader.h"
#include "platform/win32/sim_clock.h"

namespace sim {

namespace {

// The performance counter in the host's 10 MHz ticks. Split into whole seconds and the rest, so
// the product cannot overflow however long the machine has been up.
std::int64_t readTicks() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  std::int64_t seconds = counter.QuadPart / frequency;
  std::int64_t rest = counter.QuadPart % frequency;
  return seconds * clockFrequency + rest * clockFrequency / frequency;
}

// Sleeps while more than a couple of milliseconds are left, then gives the core away between
// looks: Sleep alone can overshoot a sixtieth, a pure spin would burn a core for the whole frame.
void waitUntil(std::int64_t target) {
  constexpr std::int64_t millisecond = clockFrequency / 1000;
  for (;;) {
    std::int64_t left = target - readTicks();
    if (left <= 0) return;
    if (left > 2 * millisecond) {
      Sleep(static_cast<DWORD>(left / millisecond - 1));
    } else {
      SwitchToThread();
    }
  }
}

// Puts the calling thread on a new desktop of this process's own, and gives it back, or null
// where it could not move. There is one window in front per desktop, so hosts run side by side
// under one Wine would otherwise take it from each other. Only a thread without windows may move.
HDESK moveToOwnDesktop(int attempt) {
  std::wstring name = L"qor-sim-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(attempt);
  HDESK desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (desktop && !SetThreadDesktop(desktop)) {
    CloseDesktop(desktop);
    return nullptr;
  }
  return desktop;
}

// The client size a new host's window has (HostInput's).
HWND makeWindow(HINSTANCE instance, const wchar_t* type) {
  RECT frame{0, 0, 1920, 1080};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  return CreateWindowExW(0, type, L"QOR simulated game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         instance, nullptr);
}

// Made on first use by the host's thread, which owns it for the process's life, and shown in
// front as a game starts; null where the window system gives no windows (Wine with neither a
// display nor its null driver).
// Wine starts a desktop process for each new desktop, and on a loaded machine that start fails
// now and then; no window can be made on that desktop, and the plug-in would size its drawing
// by the screen instead. So a desktop that takes no window is left for a fresh one, and after a
// few the thread's first desktop is used.
HWND gameWindow() {
  static HWND window = [] {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW type{};
    type.lpfnWndProc = gameWindowProcedure;
    type.hInstance = instance;
    type.lpszClassName = L"QorSimGame";
    RegisterClassW(&type);
    HDESK first = GetThreadDesktop(GetCurrentThreadId());
    HWND made = nullptr;
    for (int attempt = 1; attempt <= 3 && !made; ++attempt) {
      HDESK own = moveToOwnDesktop(attempt);
      if (!own) break;
      made = makeWindow(instance, type.lpszClassName);
      if (!made && SetThreadDesktop(first)) CloseDesktop(own);
    }
    if (!made) made = makeWindow(instance, type.lpszClassName);
    if (made) SetForegroundWindow(made);
    return made;
  }();
  return window;
}

// The game's loop empties its queue every frame; so does the host's, or the window system
// would take the game for hung.
void pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

void showGameWindow(Host::Focus focus) {
  HWND window = gameWindow();
  if (!window) return;
  switch (focus) {
    case Host::Focus::game:
      // Already so for every new host but the first; asking again costs more than a frame
      // while Wine's desktop process is still starting.
      if (IsWindowVisible(window) && GetForegroundWindow() == window) break;
      ShowWindow(window, SW_SHOW);
      SetForegroundWindow(window);
      break;
    case Host::Focus::otherProgram:
      ShowWindow(window, SW_SHOW);
      SetForegroundWindow(GetDesktopWindow());
      break;
    case Host::Focus::none:
      ShowWindow(window, SW_HIDE);
      break;
  }
  pumpMessages();
}

namespace {
// The game's own rhythm is chosen by qor-sim and the real-time clock's tests; the rest run
// virtual frames.
bool pacing = false;
}  // namespace

void setRealTimePacing(bool on) { pacing = on; }
bool realTimePacing() { return pacing; }

// The window is made first: showing it the first time takes longer than a frame, which would be
// charged to the first paced frame.
HostClock::HostClock() : paced_(pacing) {
  if (!paced_) return;
  gameWindow();
  origin_ = readTicks();
  ticks_ = origin_;
}

// Paced frames keep to a schedule: each starts when its predecessor's scheduled start plus its
// length (1/60 s, or the stall's, really slept through) has come, and now() is that scheduled
// start. A late wake-up is then made up by the next frame instead of delaying every frame after
// it, and a script's wait ends on the same frame however late the thread woke. A frame whose own
// work ran past its end moves the schedule, as a game's long frame does: the next starts at once.
void HostClock::advance(std::int64_t stallTicks) {
  pumpMessages();
  if (!paced_) {
    ticks_ = nextVirtual(stallTicks);
    return;
  }
  // A sixtieth rounded up, so that three frames never fall short of a 50 ms wait.
  constexpr std::int64_t frameTicks = (clockFrequency + 59) / 60;
  std::int64_t start = now() + (stallTicks >= 0 ? stallTicks : frameTicks);
  std::int64_t real = readTicks();
  if (real >= start) {
    ticks_ = real;
    return;
  }
  waitUntil(start);
  ticks_ = start;
}

std::uint32_t currentProcessId() { return GetCurrentProcessId(); }

std::string executableFolder() {
  wchar_t path[MAX_PATH * 2];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return ".\\";
  std::wstring wide(path, length);
  wide = wide.substr(0, wide.find_last_of(L"\\/") + 1);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                  0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), bytes,
                      nullptr, nullptr);
  return out;
}

namespace {

std::wstring widen(const std::string& text) {
  int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(count > 0 ? count : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), count);
  return out;
}

class Win32PluginLoader final : public PluginLoader {
 public:
  explicit Win32PluginLoader(HMODULE library) : library_(library) {}
  void* module() const override { return library_; }
  // FreeLibrary makes the system loader call DllMain with detach.
  void detach() override {
    if (!library_) return;
    FreeLibrary(library_);
    library_ = nullptr;
  }

 private:
  HMODULE library_;
};

}  // namespace

std::unique_ptr<PluginLoader> PluginLoader::load(const std::string& file, std::string& error) {
  // LoadLibraryW runs DllMain with attach, as it does for a real host.
  HMODULE library = LoadLibraryW(widen(file).c_str());
  if (!library) {
    error = "LoadLibraryW failed (" + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  return std::make_unique<Win32PluginLoader>(library);
}

}  // namespace sim

namespace {

std::int64_t simPerformanceCounter() { return sim::host().clockTicks(); }
std::uint32_t simTickCount() { return sim::host().tickCount(); }

const QorSimClock virtualClock = {sizeof(QorSimClock), simPerformanceCounter, sim::clockFrequency,
                                  simTickCount};

}  // namespace

// The Windows plug-in finds the virtual clock through this; paced frames run on the machine's own.
extern "C" __declspec(dllexport) const QorSimClock* qorSimClock() {
  return sim::realTimePacing() ? nullptr : &virtualClock;
}
