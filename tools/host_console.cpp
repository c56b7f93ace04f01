// qor-tool runs the editor's storage code outside any game and so is its own host, for the two
// host calls that code makes: a line the editor would log goes to stderr, where the tool says
// everything that went wrong. A notification is logged as well, so it needs nothing more.

#include <cstdio>

#include "platform/host.h"

extern "C" {

void logLine(const char* text) { std::fprintf(stderr, "%s\n", text); }

void showNotification(const char*) {}

}  // extern "C"
