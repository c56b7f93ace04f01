#pragma once
// The calls the script-hook host exports. On Windows they are imported from Trovanel.dll through an
// import library made from trovanel.def; on Linux the loading process (the simulated host) provides
// them. Nothing but src/platform and src/runtime calls the native interface directly.

#include <cstdint>

#include "platform/game_types.h"

extern "C" {

using ScriptFunction = void (*)();

// Receives the game window's key messages. The first argument is the virtual-key code, the last is
// true when the key is now up; the five between them are what Windows reports with the message.
using KeyboardHandler = void (*)(std::uint32_t key, std::uint16_t repeats, std::uint8_t scanCode,
                                 bool isExtended, bool isWithAlt, bool wasDownBefore, bool isUpNow);

// The 12-byte gamepad record that getPadState fills (the XInput gamepad layout).
struct PadRecord {
  std::uint16_t buttons;
  std::uint8_t leftTrigger;
  std::uint8_t rightTrigger;
  std::int16_t leftX;
  std::int16_t leftY;
  std::int16_t rightX;
  std::int16_t rightY;
};
static_assert(sizeof(PadRecord) == 12);

// Looked up by name at run time, never imported: the host may lack it.
using GetPadStateFunction = int (*)(PadRecord* out);

void scriptRegister(void* module, ScriptFunction function);
void scriptUnregister(void* module);
void scriptWait(std::uint32_t milliseconds);

void keyboardHandlerRegister(KeyboardHandler handler);
void keyboardHandlerUnregister(KeyboardHandler handler);

void nativeInit(std::uint64_t hash);
void nativePush64(std::uint64_t word);
// Runs the call begun by nativeInit; the result is read from the returned address (1 to 16 bytes).
std::uint64_t* nativeCall();

std::uint32_t getGameVersion();
std::uintptr_t getGameBase();

// Screen fractions from the top-left corner; colour 0xRRGGBBAA; alignment 0 left, 1 centre, 2 right.
void drawRect(float x, float y, float width, float height, std::uint32_t colour);
void drawText(const char* text, float x, float y, float scale, std::uint32_t colour, int alignment);

void showNotification(const char* text);
void logLine(const char* text);

void blockGameInput(int mode);

// Non-zero and a filled handle on success. The position points at 16 bytes x, y, z, pad.
int spawnObject(ModelKey model, const Vec4* position, EntityHandle* out);
int spawnVehicle(ModelKey model, const Vec4* position, float headingRadians, EntityHandle* out);
int spawnPed(ModelKey model, const Vec4* position, float headingRadians, EntityHandle* out);

}  // extern "C"
