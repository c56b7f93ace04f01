#include "input/keyboard.h"

#include "platform/os.h"

namespace qor {

KeyboardState& keyboardState() {
  static KeyboardState state;
  return state;
}

void onKeyboardMessage(std::uint32_t key, std::uint16_t, std::uint8_t, bool, bool, bool,
                       bool isUpNow) {
  // 0xC3 to 0xDA are the system's gamepad key codes; the controller is read on its own.
  if ((key >= 0xC3 && key <= 0xDA) || key > 0xFF) return;
  KeyboardState& state = keyboardState();
  state.lastKeyboardTick.exchange(os::tickCount());
  KeyRecord& record = state.keys[key];
  if (isUpNow) {
    record.down = 0;
    return;
  }
  state.lastInputWasPad = false;
  record.down = 1;
  ++record.presses;
}

}  // namespace qor
