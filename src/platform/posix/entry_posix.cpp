// The Linux build's library entry, named and called as the Windows loader calls DllMain: the
// simulated host calls it with attach after loading the plug-in and with detach before unloading.

#include "platform/plugin_entry.h"

extern "C" __attribute__((visibility("default"))) int DllMain(void* module, unsigned reason,
                                                              void*) {
  return qor::libraryEntry(module, reason) ? 1 : 0;
}
