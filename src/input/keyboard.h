#pragma once
// The keyboard half of the input state: what the host's keyboard callback records as messages
// arrive. The host promises nothing about the thread it calls the callback on, so everything it
// writes is atomic; the per-frame poll turns it into this frame's answers.

#include <cstdint>

namespace qor {

// The callback registered with keyboardHandlerRegister.
void onKeyboardMessage(std::uint32_t key, std::uint16_t repeats, std::uint8_t scanCode,
                       bool isExtended, bool isWithAlt, bool wasDownBefore, bool isUpNow);

// What the callback has recorded so far, safe to read from any thread. Virtual-key codes 0 to 255;
// anything else reads as up and unpressed.
bool keyboardKeyDown(int vk);
bool keyboardAnyKeyDown();
// Key-down messages of `vk` (auto-repeats included) and of every key, each wrapping; the poll
// compares them with what it saw last time.
std::uint32_t keyboardPresses(int vk);
// The key-downs of `vk` that were no auto-repeat (the key was up before), wrapping.
std::uint32_t keyboardStrikes(int vk);
std::uint32_t keyboardDownMessages();
// The tick count of the last key message counted, 0 before the first.
std::uint32_t lastKeyboardTick();

// A key-down message as it came: its key, and whether Shift and AltGr (Ctrl with Alt) were held.
struct TypedKey {
  std::uint8_t vk = 0;
  bool shift = false;
  bool altGr = false;
};
inline constexpr std::uint32_t typedKeysKept = 256;
// The key-down messages from the `from`-th on, in the order they came, into `out` (room for
// typedKeysKept); returns how many and moves `from` past them. Older than the last typedKeysKept
// are gone; a `from` ahead of the count (after a reset) starts again at the oldest kept.
std::uint32_t takeTypedKeys(std::uint32_t& from, TypedKey* out);

// Every key down is let go, as if its key-up message had come: the game's window no longer has
// the keyboard, so no key-up would ever reach the callback. Counts and the tick are untouched.
void releaseAllKeys();

// Back to the load-time state: no key down, nothing counted. The callback must not be running.
void resetKeyboard();

}  // namespace qor
