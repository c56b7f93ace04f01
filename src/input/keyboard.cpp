#include "input/keyboard.h"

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
}

}  // namespace qor
