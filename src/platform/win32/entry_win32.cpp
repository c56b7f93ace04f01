#include <windows.h>

#include "runtime/entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  qor::libraryEntry(module, reason);
  return TRUE;
}
