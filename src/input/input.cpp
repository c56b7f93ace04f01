#include "input/input.h"

#include "base/log.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "input/raw_mouse.h"
#include "platform/os.h"
#include "storage/settings.h"

namespace qor {
namespace {

// What this frame's poll made of the keyboard, the mouse and the window. Zeroed (the screen full
// HD) when the plug-in loads; rebuilt by every poll; read on the script fiber only.
struct PollState {
  std::uint32_t seen[256] = {};  // each key's press counter at the last poll
  std::uint32_t seenStrikes[256] = {};
  bool pressed[256] = {};
  bool struck[256] = {};
  bool consumed[256] = {};
  bool held[2] = {}, heldBefore[2] = {}, clicked[2] = {};
  std::uint32_t seenRawPresses[2] = {};
  float lookDx = 0, lookDy = 0;
  int wheel = 0;
  bool focused = false;
  float width = 1920, height = 1080;
  bool captured = false;  // set by the ui while its entry box reads the keys
  std::uint32_t seenDownMessages = 0;  // the keyboard's key-down count at the last poll
  std::uint32_t typedFrom = 0;         // the next key-down message to take in order
  TypedKey typed[typedKeysKept] = {};
  std::uint32_t typedThisFrame = 0;
  bool lastInputWasPad = false;
};
PollState poll;

bool validKey(int vk) { return vk >= 1 && vk <= 255; }

}  // namespace

void pollInput() {
  writeRawMouseLog();
  for (int vk = 0; vk < 256; ++vk) {
    std::uint32_t presses = keyboardPresses(vk);
    // Several presses between two polls are one press; one landing during the poll is the next's.
    poll.pressed[vk] = presses != poll.seen[vk];
    poll.seen[vk] = presses;
    std::uint32_t strikes = keyboardStrikes(vk);
    poll.struck[vk] = strikes != poll.seenStrikes[vk];
    poll.seenStrikes[vk] = strikes;
    poll.consumed[vk] = false;
  }
  poll.typedThisFrame = takeTypedKeys(poll.typedFrom, poll.typed);
  std::uint32_t downMessages = keyboardDownMessages();
  bool keyboardUsed = downMessages != poll.seenDownMessages;
  poll.seenDownMessages = downMessages;
  poll.focused = gameIsForeground();
  // Away from the game no key-up reaches it: what is held is let go now, or Alt (of Alt+Tab)
  // would stay down until its next press.
  if (!poll.focused) releaseAllKeys();
  setRawMouseFocus(poll.focused);
  // The controller's use this frame outweighs a key pressed before it.
  bool padUsed = pollPad(poll.focused);
  if (keyboardUsed) poll.lastInputWasPad = false;
  if (padUsed) poll.lastInputWasPad = true;
  RawMotion motion = takeRawMotion();
  // Away from the game, what the mouse did is dropped, not saved up for later.
  poll.lookDx = poll.focused ? static_cast<float>(motion.dx) : 0;
  poll.lookDy = poll.focused ? static_cast<float>(motion.dy) : 0;
  poll.wheel = poll.focused ? motion.wheel : 0;
  bool rawWanted = rawMouseWanted();
  for (int b = 0; b < 2; ++b) {
    poll.heldBefore[b] = poll.held[b];
    poll.held[b] = poll.focused && ((rawWanted && rawButtonDown(b)) || os::mouseButtonDown(b));
    std::uint32_t presses = rawButtonPresses(b);
    poll.clicked[b] = poll.focused && presses != poll.seenRawPresses[b];
    poll.seenRawPresses[b] = presses;
  }
  int width = 0, height = 0;
  if (poll.focused && os::foregroundClientSize(width, height) && width > 64 && height > 64) {
    poll.width = static_cast<float>(width);
    poll.height = static_cast<float>(height);
  }
}

bool keyboardCaptured() { return poll.captured; }
void setKeyboardCaptured(bool captured) { poll.captured = captured; }

bool keyHeld(int vk) { return validKey(vk) && keyboardKeyDown(vk) && !keyboardCaptured(); }

bool keyPressed(int vk) {
  return validKey(vk) && poll.pressed[vk] && !poll.consumed[vk] && !keyboardCaptured();
}

bool keyStruck(int vk) { return keyPressed(vk) && poll.struck[vk]; }

void consumeKey(int vk) {
  if (validKey(vk)) poll.consumed[vk] = true;
}

bool keyHeldRaw(int vk) { return validKey(vk) && keyboardKeyDown(vk); }
bool keyPressedRaw(int vk) { return validKey(vk) && poll.pressed[vk]; }

const TypedKey* typedKeys(std::uint32_t& count) {
  count = poll.typedThisFrame;
  return poll.typed;
}

bool ctrlShortcutHeld() {
  if (!keyHeld(keyCtrl)) return false;
  bool shift = keyHeld(keyShift);
  for (const CtrlShortcut& shortcut : ctrlShortcuts) {
    if (keyHeld(shortcut.key) && shortcut.shift == shift) return true;
  }
  return false;
}

bool mouseHeld(int button) { return poll.held[button & 1]; }

bool mousePressed(int button) {
  int b = button & 1;
  return (poll.held[b] && !poll.heldBefore[b]) || poll.clicked[b];
}

bool mouseLook(float& dx, float& dy) {
  bool live = rawMouseWanted() && rawMouseRegistered();
  dx = live ? poll.lookDx : 0;
  dy = live ? poll.lookDy : 0;
  return live;
}

int wheelSteps() { return poll.wheel; }

bool gameWindowFocused() { return poll.focused; }
float screenWidth() { return poll.width; }
float screenHeight() { return poll.height; }

bool lastInputWasPad() { return poll.lastInputWasPad; }

int editorKeyCode(std::int32_t index) {
  // An index out of range is the default, F1.
  return index >= 0 && index < editorKeyCount ? keyF1 + index : keyF1;
}

void resetInput() {
  resetRawMouse();  // first: its thread, if any, ends before anything it touches is reset
  resetKeyboard();
  resetPad();
  poll = PollState{};
}

}  // namespace qor
