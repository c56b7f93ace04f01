#include <windows.h>

#include <string>

#include "platform/os.h"
#include "platform/win32/sim_clock.h"

namespace os {

namespace {

// Looked up once, at the first reading: the clock must not change kind under the plug-in.
const QorSimClock* simClock() {
  static const QorSimClock* clock = [] {
    auto get = reinterpret_cast<QorSimClockFunction>(findExport(u"Trovanel.dll", "qorSimClock"));
    const QorSimClock* found = get ? get() : nullptr;
    return found && found->size >= sizeof(QorSimClock) ? found : nullptr;
  }();
  return clock;
}

}  // namespace

std::int64_t performanceCounter() {
  if (const QorSimClock* clock = simClock()) return clock->performanceCounter();
  LARGE_INTEGER value;
  QueryPerformanceCounter(&value);
  return value.QuadPart;
}

std::int64_t performanceFrequency() {
  if (const QorSimClock* clock = simClock()) return clock->performanceFrequency;
  LARGE_INTEGER value;
  QueryPerformanceFrequency(&value);
  return value.QuadPart;
}

std::uint32_t tickCount() {
  if (const QorSimClock* clock = simClock()) return clock->tickCount();
  return GetTickCount();
}

std::uint32_t foregroundWindowProcess() {
  HWND window = GetForegroundWindow();
  DWORD process = 0;
  if (window) GetWindowThreadProcessId(window, &process);
  return process;
}

std::uint32_t currentProcessId() { return GetCurrentProcessId(); }

void disableThreadNotifications(void* module) {
  DisableThreadLibraryCalls(static_cast<HMODULE>(module));
}

std::u16string modulePath(void* module) {
  // A null module would name the game's executable, not the plug-in; the posix twin gives nothing.
  if (!module) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), path.data(),
                                      static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut off: try a larger buffer
  }
  return std::u16string(path.begin(), path.end());
}

void* findExport(const char16_t* moduleName, const char* name) {
  HMODULE module = GetModuleHandleW(reinterpret_cast<const wchar_t*>(moduleName));
  if (!module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

}  // namespace os
