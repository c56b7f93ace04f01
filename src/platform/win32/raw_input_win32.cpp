#include <windows.h>

#include "platform/os.h"

namespace os {
namespace {

constexpr wchar_t windowClassName[] = L"QORMapEditorRawMouse";

// One raw mouse window a process: the procedure finds its handler here.
RawMouseHandler mouseHandler = nullptr;

LRESULT CALLBACK rawMouseProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INPUT) {
    alignas(8) unsigned char buffer[256];
    UINT size = sizeof buffer;
    UINT read = GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, buffer, &size,
                                sizeof(RAWINPUTHEADER));
    const auto* input = reinterpret_cast<const RAWINPUT*>(buffer);
    if (read != static_cast<UINT>(-1) && read >= sizeof(RAWINPUTHEADER) &&
        input->header.dwType == RIM_TYPEMOUSE && mouseHandler) {
      const RAWMOUSE& mouse = input->data.mouse;
      mouseHandler(RawMouse{mouse.usFlags, mouse.usButtonFlags,
                            static_cast<std::int16_t>(mouse.usButtonData),
                            static_cast<std::int32_t>(mouse.lLastX),
                            static_cast<std::int32_t>(mouse.lLastY)});
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct StartRecord {
  ThreadBody body;
};

DWORD WINAPI threadStart(LPVOID parameter) {
  auto* start = static_cast<StartRecord*>(parameter);
  ThreadBody body = start->body;
  delete start;
  body();
  return 0;
}

}  // namespace

void* startThread(ThreadBody body, std::uint32_t& threadId) {
  auto* start = new StartRecord{body};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, threadStart, start, 0, &id);
  if (!thread) {
    delete start;
    return nullptr;
  }
  threadId = id;
  return thread;
}

bool waitThread(void* thread, std::uint32_t milliseconds) {
  return WaitForSingleObject(static_cast<HANDLE>(thread), milliseconds) == WAIT_OBJECT_0;
}

void closeThread(void* thread) { CloseHandle(static_cast<HANDLE>(thread)); }

void createMessageQueue() {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool postThreadMessage(std::uint32_t threadId, std::uint32_t message) {
  return PostThreadMessageW(threadId, message, 0, 0) != 0;
}

int nextMessage(std::uint32_t& threadMessage) {
  MSG message;
  BOOL got = GetMessageW(&message, nullptr, 0, 0);
  threadMessage = 0;
  if (got <= 0) return got == 0 ? 0 : -1;
  if (!message.hwnd) {
    threadMessage = message.message;
    return 1;
  }
  DispatchMessageW(&message);
  return 1;
}

void* createRawMouseWindow(RawMouseHandler handler, std::uint32_t& error) {
  mouseHandler = handler;
  WNDCLASSW type{};
  type.lpfnWndProc = rawMouseProcedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = windowClassName;
  RegisterClassW(&type);  // a class left from an earlier load is fine
  HWND window = CreateWindowExW(0, windowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                type.hInstance, nullptr);
  error = window ? 0 : GetLastError();
  return window;
}

void destroyRawMouseWindow(void* window) {
  if (window) DestroyWindow(static_cast<HWND>(window));
  UnregisterClassW(windowClassName, GetModuleHandleW(nullptr));
}

bool registeredRawInputDevices(std::vector<RawInputDevice>& devices) {
  devices.clear();
  UINT count = 0;
  if (GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)) != 0) return false;
  if (count == 0) return true;
  std::vector<RAWINPUTDEVICE> records(count);
  UINT got = GetRegisteredRawInputDevices(records.data(), &count, sizeof(RAWINPUTDEVICE));
  if (got == static_cast<UINT>(-1)) return false;
  for (UINT i = 0; i < got; ++i) {
    devices.push_back(RawInputDevice{records[i].usUsagePage, records[i].usUsage,
                                     records[i].dwFlags, records[i].hwndTarget});
  }
  return true;
}

bool registerRawInputDevice(const RawInputDevice& device, std::uint32_t& error) {
  RAWINPUTDEVICE record{device.usagePage, device.usage, device.flags,
                        static_cast<HWND>(device.target)};
  if (RegisterRawInputDevices(&record, 1, sizeof record)) {
    error = 0;
    return true;
  }
  error = GetLastError();
  return false;
}

}  // namespace os
