#pragma once
// Names for the numbers the input tests take: Windows' virtual-key codes, the controller's buttons
// by index, the mouse buttons. One name each, so a call site reads keyPressed(keyTab). Then the
// editor's own bindings, listed once for every place that reads them.

namespace qor {

inline constexpr int keyBackspace = 0x08;
inline constexpr int keyTab = 0x09;
inline constexpr int keyEnter = 0x0D;
inline constexpr int keyShift = 0x10;
inline constexpr int keyCtrl = 0x11;
inline constexpr int keyAlt = 0x12;
inline constexpr int keyEscape = 0x1B;
inline constexpr int keySpace = 0x20;
inline constexpr int keyLeft = 0x25;
inline constexpr int keyUp = 0x26;
inline constexpr int keyRight = 0x27;
inline constexpr int keyDown = 0x28;
inline constexpr int keyDelete = 0x2E;
// The digits, and the letters A to Z, run on without a gap.
inline constexpr int key0 = 0x30;
inline constexpr int key1 = 0x31;
inline constexpr int key2 = 0x32;
inline constexpr int key5 = 0x35;
inline constexpr int key9 = 0x39;
inline constexpr int keyA = 0x41;
inline constexpr int keyB = 0x42;
inline constexpr int keyC = 0x43;
inline constexpr int keyD = 0x44;
inline constexpr int keyE = 0x45;
inline constexpr int keyF = 0x46;
inline constexpr int keyG = 0x47;
inline constexpr int keyH = 0x48;
inline constexpr int keyI = 0x49;
inline constexpr int keyJ = 0x4A;
inline constexpr int keyK = 0x4B;
inline constexpr int keyL = 0x4C;
inline constexpr int keyO = 0x4F;
inline constexpr int keyQ = 0x51;
inline constexpr int keyR = 0x52;
inline constexpr int keyS = 0x53;
inline constexpr int keyU = 0x55;
inline constexpr int keyW = 0x57;
inline constexpr int keyX = 0x58;
inline constexpr int keyY = 0x59;
inline constexpr int keyZ = 0x5A;
// The number pad's digits run on without a gap too.
inline constexpr int keyNumpad0 = 0x60;
inline constexpr int keyNumpad5 = 0x65;
inline constexpr int keyNumpad9 = 0x69;
inline constexpr int keyNumpadTimes = 0x6A;
inline constexpr int keyNumpadPlus = 0x6B;
inline constexpr int keyNumpadMinus = 0x6D;
inline constexpr int keyNumpadPoint = 0x6E;
inline constexpr int keyNumpadSlash = 0x6F;
// F1 to F24 are consecutive codes too.
inline constexpr int keyF1 = 0x70;
inline constexpr int keyF2 = 0x71;
inline constexpr int keyF3 = 0x72;
inline constexpr int keyF4 = 0x73;
inline constexpr int keyF5 = 0x74;
inline constexpr int keyF6 = 0x75;
inline constexpr int keyF7 = 0x76;
inline constexpr int keyF8 = 0x77;
inline constexpr int keyF9 = 0x78;
inline constexpr int keyF10 = 0x79;
inline constexpr int keyF11 = 0x7A;
inline constexpr int keyF12 = 0x7B;
inline constexpr int keyLeftShift = 0xA0;
inline constexpr int keyRightShift = 0xA1;
// The punctuation keys of a US layout, by what they type unshifted.
inline constexpr int keySemicolon = 0xBA;
inline constexpr int keyEquals = 0xBB;
inline constexpr int keyComma = 0xBC;
inline constexpr int keyMinus = 0xBD;
inline constexpr int keyPeriod = 0xBE;
inline constexpr int keySlash = 0xBF;
inline constexpr int keyOpenBracket = 0xDB;
inline constexpr int keyBackslash = 0xDC;
inline constexpr int keyCloseBracket = 0xDD;
inline constexpr int keyQuote = 0xDE;
inline constexpr int keyBackquote = 0xC0;
// The codes the system gives a gamepad's buttons and sticks; the controller is read on its own.
inline constexpr int firstGamepadKey = 0xC3;
inline constexpr int lastGamepadKey = 0xDA;

// The editor's own keys.
inline constexpr int keyFavourite = keyB;  // marks the model under the cursor on the Models page

enum class Shortcut { undo, redo, save };

// The editor's Ctrl shortcuts: Ctrl with `key`, with Shift held exactly when `shift`. Ctrl alone
// flies the camera down, so the camera keeps still while one of these is held.
struct CtrlShortcut {
  int key;
  bool shift;
  Shortcut action;
};
inline constexpr CtrlShortcut ctrlShortcuts[] = {
    {keyZ, false, Shortcut::undo},
    {keyZ, true, Shortcut::redo},
    {keyY, false, Shortcut::redo},
    {keyS, false, Shortcut::save},
};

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
