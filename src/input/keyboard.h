#pragma once
// The keyboard half of the input state: what the host's keyboard callback records as messages
// arrive. The per-frame poll turns it into this frame's answers.

#include <atomic>
#include <cstdint>

namespace qor {

// Per virtual-key code. Written only by the callback; read by the poll.
struct KeyRecord {
  std::uint8_t down = 0;
  std::uint32_t presses = 0;  // key-down messages, auto-repeats included; wraps
};

struct KeyboardState {
  KeyRecord keys[256];
  std::atomic<std::uint32_t> lastKeyboardTick{0};  // also written by the raw mouse thread
  bool lastInputWasPad = false;
};

// Lives as long as the plug-in is loaded.
KeyboardState& keyboardState();

// The callback registered with keyboardHandlerRegister.
void onKeyboardMessage(std::uint32_t key, std::uint16_t repeats, std::uint8_t scanCode,
                       bool isExtended, bool isWithAlt, bool wasDownBefore, bool isUpNow);

}  // namespace qor
