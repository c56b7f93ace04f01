// The host the fuzz targets run in: none. The readers under test are handed their text and must
// reach neither the game nor the data folder beside a plug-in module, so every call that would
// stops the run, which libFuzzer reports as a crash with the input that led there. Only the log is
// open: a reader may tell the log what it skipped.

#include <cstdio>
#include <cstdlib>

#include "base/module.h"
#include "platform/host.h"

namespace {

[[noreturn]] void unexpected(const char* call) {
  std::fprintf(stderr, "fuzz: a reader called the host's %s\n", call);
  std::abort();
}

}  // namespace

extern "C" {
void logLine(const char*) {}
void showNotification(const char*) {}

void scriptRegister(void*, ScriptFunction) { unexpected("scriptRegister"); }
void scriptUnregister(void*) { unexpected("scriptUnregister"); }
void scriptWait(std::uint32_t) { unexpected("scriptWait"); }
void keyboardHandlerRegister(KeyboardHandler) { unexpected("keyboardHandlerRegister"); }
void keyboardHandlerUnregister(KeyboardHandler) { unexpected("keyboardHandlerUnregister"); }
void nativeInit(std::uint64_t) { unexpected("nativeInit"); }
void nativePush64(std::uint64_t) { unexpected("nativePush64"); }
std::uint64_t* nativeCall() { unexpected("nativeCall"); }
std::uint32_t getGameVersion() { unexpected("getGameVersion"); }
std::uintptr_t getGameBase() { unexpected("getGameBase"); }
void drawRect(float, float, float, float, std::uint32_t) { unexpected("drawRect"); }
void drawText(const char*, float, float, float, std::uint32_t, int) { unexpected("drawText"); }
void blockGameInput(int) { unexpected("blockGameInput"); }
int spawnObject(ModelKey, const Vec4*, EntityHandle*) { unexpected("spawnObject"); }
int spawnVehicle(ModelKey, const Vec4*, float, EntityHandle*) { unexpected("spawnVehicle"); }
int spawnPed(ModelKey, const Vec4*, float, EntityHandle*) { unexpected("spawnPed"); }
}

namespace qor {
// The data folder is found from this; a reader that asks for it has left its text.
void* pluginModule() { unexpected("module (the data folder)"); }
}  // namespace qor
