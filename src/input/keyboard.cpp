#include "input/keyboard.h"

#include <algorithm>
#include <atomic>

#include "input/bindings.h"
#include "platform/os.h"

namespace qor {
namespace {

// Written by the callback, read by the poll and the controller; the poll only lets keys go while
// the game is away. Relaxed is enough: each value stands alone, and a message landing during a
// poll is simply the next poll's. Zero at load.
struct KeyboardState {
  std::atomic<std::uint8_t> down[256] = {};
  std::atomic<std::uint32_t> presses[256] = {};
  std::atomic<std::uint32_t> strikes[256] = {};  // key-downs that were no auto-repeat
  std::atomic<std::uint32_t> downMessages{0};
  std::atomic<std::uint32_t> lastTick{0};
  // Each key-down in order, for typing: the order of a frame's keys is lost in the counts above.
  // A slot holds (its message's number + 1) << 16 | shift << 8 | altGr << 9 | key, so a reader
  // can tell a slot already written from one claimed but not yet stored.
  std::atomic<std::uint64_t> typed[typedKeysKept] = {};
  std::atomic<std::uint32_t> typedCount{0};
};
KeyboardState keyboard;

constexpr auto relaxed = std::memory_order_relaxed;

bool validKey(int vk) { return vk >= 0 && vk <= 255; }

}  // namespace

void onKeyboardMessage(std::uint32_t key, std::uint16_t, std::uint8_t, bool, bool,
                       bool wasDownBefore, bool isUpNow) {
  // The controller is read on its own.
  if ((key >= firstGamepadKey && key <= lastGamepadKey) || key > 0xFF) return;
  keyboard.lastTick.store(os::tickCount(), relaxed);
  if (isUpNow) {
    keyboard.down[key].store(0, relaxed);
    return;
  }
  keyboard.down[key].store(1, relaxed);
  keyboard.presses[key].fetch_add(1, relaxed);
  if (!wasDownBefore) keyboard.strikes[key].fetch_add(1, relaxed);
  keyboard.downMessages.fetch_add(1, relaxed);
  bool shift = keyboard.down[keyShift].load(relaxed) != 0 ||
               keyboard.down[keyLeftShift].load(relaxed) != 0 ||
               keyboard.down[keyRightShift].load(relaxed) != 0;
  bool altGr = keyboard.down[keyCtrl].load(relaxed) != 0 && keyboard.down[keyAlt].load(relaxed) != 0;
  std::uint32_t number = keyboard.typedCount.fetch_add(1, relaxed);
  keyboard.typed[number % typedKeysKept].store(
      (std::uint64_t{number} + 1) << 16 | std::uint64_t{shift} << 8 |
          std::uint64_t{altGr} << 9 | key,
      std::memory_order_release);
}

std::uint32_t takeTypedKeys(std::uint32_t& from, TypedKey* out) {
  std::uint32_t count = keyboard.typedCount.load(std::memory_order_acquire);
  if (count - from > typedKeysKept) from = count - std::min(count, typedKeysKept);
  std::uint32_t taken = 0;
  while (from != count) {
    std::uint64_t slot = keyboard.typed[from % typedKeysKept].load(std::memory_order_acquire);
    // Claimed by a message still being stored: it and those after it are the next take's.
    if ((slot >> 16) != std::uint64_t{from} + 1) break;
    out[taken++] = TypedKey{static_cast<std::uint8_t>(slot & 0xFF), (slot >> 8 & 1) != 0,
                            (slot >> 9 & 1) != 0};
    ++from;
  }
  return taken;
}

bool keyboardKeyDown(int vk) { return validKey(vk) && keyboard.down[vk].load(relaxed) != 0; }

bool keyboardAnyKeyDown() {
  for (const auto& key : keyboard.down) {
    if (key.load(relaxed) != 0) return true;
  }
  return false;
}

std::uint32_t keyboardPresses(int vk) { return validKey(vk) ? keyboard.presses[vk].load(relaxed) : 0; }
std::uint32_t keyboardStrikes(int vk) { return validKey(vk) ? keyboard.strikes[vk].load(relaxed) : 0; }
std::uint32_t keyboardDownMessages() { return keyboard.downMessages.load(relaxed); }
std::uint32_t lastKeyboardTick() { return keyboard.lastTick.load(relaxed); }

void releaseAllKeys() {
  for (auto& key : keyboard.down) key.store(0, relaxed);
}

void resetKeyboard() {
  for (auto& key : keyboard.down) key.store(0, relaxed);
  for (auto& count : keyboard.presses) count.store(0, relaxed);
  for (auto& count : keyboard.strikes) count.store(0, relaxed);
  keyboard.downMessages.store(0, relaxed);
  keyboard.lastTick.store(0, relaxed);
  for (auto& slot : keyboard.typed) slot.store(0, relaxed);
  keyboard.typedCount.store(0, relaxed);
}

}  // namespace qor
