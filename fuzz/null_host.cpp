// The host the fuzz targets run in: none. The readers under test log nothing worth keeping, and
// they are handed their text directly, so the data folder beside a plug-in module is never asked
// for; what the core's linked files still name is answered here, plainly.

#include "platform/host.h"
#include "runtime/entry.h"

extern "C" {
void logLine(const char*) {}
void showNotification(const char*) {}
}

namespace qor {
void* pluginModule() { return nullptr; }
}  // namespace qor
