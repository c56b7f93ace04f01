/*
 * Polls the controller into one shared state that the button and axis tests read. pollPad takes a
 * raw record from readPadState, blanks it while the game is unfocused or the keyboard or mouse is
 * in use, then derives presses, repeats and axes by comparing with the previous poll. The tests
 * and consumePad work on that result until the next poll rebuilds it.
 */
#include "input/pad.h"

#include <algorithm>
#include <cstdlib>

#include "base/log.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "input/raw_mouse.h"
#include "platform/os.h"

namespace qor {
namespace {

constexpr int buttonCount = 14;
constexpr std::uint16_t buttonMasks[buttonCount] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010,
                                                   0x0020, 0x0040, 0x0080, 0x0100, 0x0200,
                                                   0x1000, 0x2000, 0x4000, 0x8000};
constexpr double repeatDelay = 0.35;
constexpr double repeatInterval = 0.08;
constexpr float stickDeadZone = 0.2f;
constexpr int triggerThreshold = 30;
constexpr std::uint32_t keyboardQuietMs = 1000;

// XInput's state record: a packet number, then the gamepad.
struct XInputState {
  std::uint32_t packet;
  PadRecord gamepad;
};
// XInput writes straight into this struct, so its size must match: 4 bytes of packet number and 12
// of gamepad.
static_assert(sizeof(XInputState) == 16);

// The sources are found once; buttons and axes are rebuilt every frame. Lives until unload.
struct PadState {
  bool lookedUp = false;
  GetPadStateFunction hostPad = nullptr;
  os::XInputGetStateFunction xinput = nullptr;
  bool connected = false;
  bool down[buttonCount] = {}, downBefore[buttonCount] = {}, consumed[buttonCount] = {},
       repeat[buttonCount] = {};
  double nextRepeat[buttonCount] = {};
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0, leftTrigger = 0, rightTrigger = 0;
};
PadState pad;

bool validButton(int i) { return i >= 0 && i < buttonCount; }

// A key message or a raw mouse record within the last second, or a key still down.
bool keyboardOrMouseInUse() {
  std::uint32_t now = os::tickCount();
  // Unsigned subtraction survives the tick count wrapping: from 0xFFFFFF00 to 0x100 is 512 ms.
  return now - lastKeyboardTick() < keyboardQuietMs || now - lastRawMouseTick() < keyboardQuietMs ||
         keyboardAnyKeyDown();
}

}  // namespace

void mergePad(PadRecord& into, const PadRecord& user) {
  into.buttons = static_cast<std::uint16_t>(into.buttons | user.buttons);
  into.leftTrigger = std::max(into.leftTrigger, user.leftTrigger);
  into.rightTrigger = std::max(into.rightTrigger, user.rightTrigger);
  // Both axes come from the same user, so two controllers can't blend into a direction neither is
  // pushed in; on a tie the earlier one stays.
  if (std::abs(user.leftX) + std::abs(user.leftY) > std::abs(into.leftX) + std::abs(into.leftY)) {
    into.leftX = user.leftX;
    into.leftY = user.leftY;
  }
  if (std::abs(user.rightX) + std::abs(user.rightY) >
      std::abs(into.rightX) + std::abs(into.rightY)) {
    into.rightX = user.rightX;
    into.rightY = user.rightY;
  }
}

bool readPadState(PadRecord& out) {
  if (!pad.lookedUp) {
    // Set before the lookup, so a failed search isn't repeated every frame; only resetPad allows
    // another.
    pad.lookedUp = true;
    pad.hostPad = reinterpret_cast<GetPadStateFunction>(
        os::findExport(u"Trovanel.dll", "getPadState"));
    pad.xinput = os::findXInputGetState();
    log("controller: %s%s", pad.hostPad ? "Trovanel getPadState" : "",
        pad.hostPad ? "" : (pad.xinput ? "XInput" : "none found"));
  }
  out = PadRecord{};
  if (pad.hostPad && pad.hostPad(&out) != 0) return true;
  // Cleared again so that nothing the host call wrote before returning 0 is merged with the XInput
  // users.
  out = PadRecord{};
  if (!pad.xinput) return false;
  bool any = false;
  for (std::uint32_t user = 0; user < 4; ++user) {
    XInputState state{};
    // XInput returns 0 for success; an empty slot gives an error code and is skipped.
    if (pad.xinput(user, &state) != 0) continue;
    mergePad(out, state.gamepad);
    any = true;
  }
  return any;
}

float stickAxis(std::int16_t value) {
  // -32768 / 32767 falls just below -1, hence the clamp.
  float v = std::max(static_cast<float>(value) / 32767.0f, -1.0f);
  if (std::abs(v) < stickDeadZone) return 0;
  // Rescaled so the output starts from 0 at the dead zone's edge instead of jumping: 0.6 gives 0.4
  // / 0.8 = 0.5.
  return v > 0 ? (v - stickDeadZone) / (1 - stickDeadZone) : (v + stickDeadZone) / (1 - stickDeadZone);
}

float triggerAxis(std::uint8_t value) {
  // 225 is 255 - 30, so a full pull gives exactly 1.
  return value > triggerThreshold ? static_cast<float>(value - triggerThreshold) / 225.0f : 0.0f;
}

bool pollPad(bool focused) {
  PadRecord state{};
  pad.connected = readPadState(state);
  // The keyboard or the mouse in use: the controller counts as untouched.
  if (!focused || !pad.connected || keyboardOrMouseInUse()) state = PadRecord{};
  double now = clockSeconds();
  bool newPress = false;
  for (int i = 0; i < buttonCount; ++i) {
    pad.consumed[i] = false;
    // Must be saved before down is overwritten. A button held through a blanked record reads as
    // released, then as a new press once the blanking ends.
    pad.downBefore[i] = pad.down[i];
    pad.repeat[i] = false;
    pad.down[i] = (state.buttons & buttonMasks[i]) != 0;
    if (!pad.down[i]) continue;
    if (!pad.downBefore[i]) {
      pad.nextRepeat[i] = now + repeatDelay;
      pad.repeat[i] = true;
      newPress = true;
    } else if (now >= pad.nextRepeat[i]) {
      // Counted from now, not from the missed deadline, so a slow frame causes one repeat and no
      // burst: due at 10.35 s but polled at 10.40, the next comes at 10.48.
      pad.nextRepeat[i] = now + repeatInterval;
      pad.repeat[i] = true;
    }
  }
  pad.leftX = stickAxis(state.leftX);
  pad.leftY = stickAxis(state.leftY);
  pad.rightX = stickAxis(state.rightX);
  pad.rightY = stickAxis(state.rightY);
  pad.leftTrigger = triggerAxis(state.leftTrigger);
  pad.rightTrigger = triggerAxis(state.rightTrigger);
  // A button merely held doesn't count as use, while a deflected stick or trigger counts on every
  // poll.
  return newPress || pad.leftX != 0 || pad.leftY != 0 || pad.rightX != 0 || pad.rightY != 0 ||
         pad.leftTrigger > 0 || pad.rightTrigger > 0;
}

void resetPad() { pad = PadState{}; }

bool padHeld(int i) { return validButton(i) && pad.down[i] && !keyboardCaptured(); }

bool padPressed(int i) {
  return validButton(i) && pad.down[i] && !pad.downBefore[i] && !pad.consumed[i] &&
         !keyboardCaptured();
}

bool padRepeat(int i) {
  return validButton(i) && pad.repeat[i] && !pad.consumed[i] && !keyboardCaptured();
}

void consumePad(int i) {
  // Silences padPressed and padRepeat until the next poll; padHeld ignores the mark.
  if (validButton(i)) pad.consumed[i] = true;
}

// Capture is checked on reading, so it takes effect within the frame, without a new poll.
float padLeftX() { return keyboardCaptured() ? 0 : pad.leftX; }
float padLeftY() { return keyboardCaptured() ? 0 : pad.leftY; }
float padRightX() { return keyboardCaptured() ? 0 : pad.rightX; }
float padRightY() { return keyboardCaptured() ? 0 : pad.rightY; }
float padLeftTrigger() { return keyboardCaptured() ? 0 : pad.leftTrigger; }
float padRightTrigger() { return keyboardCaptured() ? 0 : pad.rightTrigger; }

}  // namespace qor
