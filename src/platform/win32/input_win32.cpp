/*
 * Answers input and screen queries straight from Windows, keeping no state between calls.
 */
#include <windows.h>

#include "platform/os.h"

namespace os {

bool mouseButtonDown(int button) {
  int key = (button & 1) ? VK_RBUTTON : VK_LBUTTON;
  // The top bit means down at this moment; the low bit may tell of an earlier press, so it is
  // masked off.
  return (static_cast<unsigned short>(GetAsyncKeyState(key)) & 0x8000) != 0;
}

bool foregroundClientSize(int& width, int& height) {
  HWND window = GetForegroundWindow();
  RECT client{};
  // On failure width and height keep the caller's values.
  if (!window || !GetClientRect(window, &client)) return false;
  width = client.right - client.left;
  height = client.bottom - client.top;
  return true;
}

void screenSize(bool virtualDesktop, int& width, int& height) {
  width = GetSystemMetrics(virtualDesktop ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
  height = GetSystemMetrics(virtualDesktop ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
}

XInputGetStateFunction findXInputGetState() {
  // Loaded at run time, so nothing links against XInput and a machine without it still runs.
  HMODULE library = GetModuleHandleW(L"xinput1_4.dll");
  // A library loaded here is never freed, so the returned pointer stays valid.
  if (!library) library = LoadLibraryW(L"xinput1_4.dll");
  if (!library) return nullptr;
  return reinterpret_cast<XInputGetStateFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
}

}  // namespace os
