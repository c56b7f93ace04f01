/*
 * Passes each loader notification on and reports success regardless.
 */
#include <windows.h>

#include "platform/plugin_entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  qor::libraryEntry(module, reason);
  return TRUE;
}
