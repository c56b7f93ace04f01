#include <windows.h>

#include "platform/os.h"
#include "platform/win32/sim_input.h"

namespace os {
namespace {

// The simulated host's, looked up once; the game's host has none.
const QorSimInput* simInput() {
  static const QorSimInput* input = [] {
    auto get = reinterpret_cast<QorSimInputFunction>(findExport(u"Trovanel.dll", "qorSimInput"));
    const QorSimInput* found = get ? get() : nullptr;
    return found && found->size >= sizeof(QorSimInput) ? found : nullptr;
  }();
  return input;
}

void reportWork(int delta) {
  if (const QorSimInput* input = simInput()) input->threadWork(delta);
}

// The thread message (or start) this thread took and has been working on since.
thread_local int owedWork = 0;

constexpr wchar_t windowClassName[] = L"QORMapEditorRawMouse";

// One raw mouse window a process: the procedure finds its handler here, and the class its module.
// The module is kept rather than asked for again at the end, where a library entry may hold the
// loader lock.
RawMouseHandler mouseHandler = nullptr;
HINSTANCE classModule = nullptr;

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
      if (const QorSimInput* sim = simInput()) sim->rawMouseHandled(mouse.ulExtraInformation);
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The thread's handle and the event it sets as it leaves the library's code; shared by the thread
// and the starter, deleted by whoever lets go last.
using ApcFunction = void(WINAPI*)(ULONG_PTR);

struct ThreadRecord {
  ThreadBody body = nullptr;
  HANDLE thread = nullptr;
  HANDLE left = nullptr;
  // ExitThread as an APC routine: one word in, never returns. Looked up by the starter, since the
  // lookup takes the loader lock, and rather than taken by address, so it is kernel32's own code
  // and no stub of this library.
  ApcFunction exitThread = nullptr;
};

DWORD WINAPI threadStart(LPVOID parameter) {
  auto* record = static_cast<ThreadRecord*>(parameter);
  owedWork = 1;  // the start, reported by the starter
  record->body();
  // Thread messages no one will take any more are done with too.
  MSG left;
  while (PeekMessageW(&left, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) ++owedWork;
  reportWork(-owedWork);
  owedWork = 0;
  // An exit has to take the loader lock, which a library entry waiting for this thread holds.
  // So the thread leaves the library in one step instead: SignalObjectAndWait sets `left` and
  // enters an alertable wait at once, where the queued ExitThread runs. From the event on the
  // thread never comes back here, and its exit finishes whenever the loader lets it.
  QueueUserAPC(record->exitThread, GetCurrentThread(), 0);
  SignalObjectAndWait(record->left, GetCurrentProcess(), INFINITE, TRUE);
  return 0;  // not reached
}

}  // namespace

void* startThread(ThreadBody body, std::uint32_t& threadId) {
  simInput();  // looked up here: the lookup takes the loader lock, which a library entry holds
  FARPROC exitThread = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "ExitThread");
  auto* record = new ThreadRecord{body, nullptr, CreateEventW(nullptr, TRUE, FALSE, nullptr),
                                  reinterpret_cast<ApcFunction>(
                                      reinterpret_cast<void (*)()>(exitThread))};
  if (!record->left || !record->exitThread) {
    if (record->left) CloseHandle(record->left);
    delete record;
    return nullptr;
  }
  DWORD id = 0;
  reportWork(1);
  record->thread = CreateThread(nullptr, 0, threadStart, record, 0, &id);
  if (!record->thread) {
    reportWork(-1);
    CloseHandle(record->left);
    delete record;
    return nullptr;
  }
  threadId = id;
  return record;
}

bool waitThread(void* thread, std::uint32_t milliseconds) {
  return WaitForSingleObject(static_cast<ThreadRecord*>(thread)->left, milliseconds) ==
         WAIT_OBJECT_0;
}

void closeThread(void* thread) {
  auto* record = static_cast<ThreadRecord*>(thread);
  CloseHandle(record->thread);
  // A thread that hasn't left yet still reads the record: it is left to it.
  if (WaitForSingleObject(record->left, 0) != WAIT_OBJECT_0) return;
  CloseHandle(record->left);
  delete record;
}

void createMessageQueue() {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool postThreadMessage(std::uint32_t threadId, std::uint32_t message) {
  reportWork(1);
  if (PostThreadMessageW(threadId, message, 0, 0)) return true;
  reportWork(-1);
  return false;
}

int nextMessage(std::uint32_t& threadMessage) {
  reportWork(-owedWork);
  owedWork = 0;
  MSG message;
  BOOL got = GetMessageW(&message, nullptr, 0, 0);
  threadMessage = 0;
  if (got <= 0) {
    if (got == 0) owedWork = 1;  // the quit: done when the thread ends
    return got == 0 ? 0 : -1;
  }
  if (!message.hwnd) {
    owedWork = 1;
    threadMessage = message.message;
    return 1;
  }
  DispatchMessageW(&message);
  return 1;
}

void* createRawMouseWindow(RawMouseHandler handler, std::uint32_t& error) {
  mouseHandler = handler;
  classModule = GetModuleHandleW(nullptr);
  WNDCLASSW type{};
  type.lpfnWndProc = rawMouseProcedure;
  type.hInstance = classModule;
  type.lpszClassName = windowClassName;
  RegisterClassW(&type);  // a class left from an earlier load is fine
  HWND window = CreateWindowExW(0, windowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                type.hInstance, nullptr);
  error = window ? 0 : GetLastError();
  return window;
}

void destroyRawMouseWindow(void* window) {
  if (window) DestroyWindow(static_cast<HWND>(window));
  UnregisterClassW(windowClassName, classModule);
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
  const QorSimInput* sim = simInput();
  if (sim && !(device.flags & RIDEV_REMOVE) && sim->rawInputRefused()) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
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
