#pragma once
// Names for the numbers the input tests take: Windows' virtual-key codes, the controller's buttons
// by index, the mouse buttons. One name each, so a call site reads keyPressed(keyTab).

namespace qor {

inline constexpr int keyBackspace = 0x08;
inline constexpr int keyTab = 0x09;
inline constexpr int keyEnter = 0x0D;
inline constexpr int keyShift = 0x10;
inline constexpr int keyCtrl = 0x11;
inline constexpr int keyAlt = 0x12;
inline constexpr int keyEscape = 0x1B;
inline constexpr int keyLeft = 0x25;
inline constexpr int keyUp = 0x26;
inline constexpr int keyRight = 0x27;
inline constexpr int keyDown = 0x28;
inline constexpr int keyDelete = 0x2E;
inline constexpr int keyC = 0x43;
inline constexpr int keyF = 0x46;
inline constexpr int keyG = 0x47;
inline constexpr int keyH = 0x48;
inline constexpr int keyI = 0x49;
inline constexpr int keyJ = 0x4A;
inline constexpr int keyK = 0x4B;
inline constexpr int keyL = 0x4C;
inline constexpr int keyO = 0x4F;
inline constexpr int keyS = 0x53;
inline constexpr int keyU = 0x55;
inline constexpr int keyX = 0x58;
inline constexpr int keyY = 0x59;
inline constexpr int keyZ = 0x5A;
inline constexpr int keyF1 = 0x70;  // F2 to F12 follow it
inline constexpr int keyLeftShift = 0xA0;
inline constexpr int keyRightShift = 0xA1;

inline constexpr int padUp = 0;
inline constexpr int padDown = 1;
inline constexpr int padLeft = 2;
inline constexpr int padRight = 3;
inline constexpr int padStart = 4;
inline constexpr int padBack = 5;
inline constexpr int padLeftStick = 6;
inline constexpr int padRightStick = 7;
inline constexpr int padLeftShoulder = 8;
inline constexpr int padRightShoulder = 9;
inline constexpr int padA = 10;
inline constexpr int padB = 11;
inline constexpr int padX = 12;
inline constexpr int padY = 13;

inline constexpr int mouseLeft = 0;
inline constexpr int mouseRight = 1;

}  // namespace qor
