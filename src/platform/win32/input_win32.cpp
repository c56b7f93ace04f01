#include <windows.h>

#include <string>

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

bool keyText(int vk, bool shift, bool altGr, std::string& text) {
  text.clear();
  HKL layout = GetKeyboardLayout(0);
  if (!layout) return false;
  BYTE state[256] = {};
  if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  if (altGr) state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_RMENU] = 0x80;
  if (GetKeyState(VK_CAPITAL) & 1) state[VK_CAPITAL] = 0x01;
  UINT scan = MapVirtualKeyExW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC, layout);
  wchar_t typed[8] = {};
  // Flag 4 leaves the layout's dead-key state as it was, so asking changes nothing the game types.
  constexpr UINT keepKeyboardState = 4;
  int count = ToUnicodeEx(static_cast<UINT>(vk), scan, state, typed, 8, keepKeyboardState, layout);
  if (count < 0) {
    // A dead key. Where the flag is not known the layout now waits for the next key: asked once
    // more, it gives the accent up on its own and the state is clean again.
    ToUnicodeEx(static_cast<UINT>(vk), scan, state, typed, 8, keepKeyboardState, layout);
    return true;
  }
  std::u16string characters;
  for (int i = 0; i < count && i < 8; ++i) {
    char16_t c = static_cast<char16_t>(typed[i]);
    if (c >= 0x20 && c != 0x7F) characters += c;
  }
  text = toUtf8(characters);
  return true;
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
