#pragma once
// The entry box as the main loop drives it, under any fixture: a script that polls the input and
// runs the box while it is open, so the box's keys and drawing fall in the host's frames, and keys
// typed into it one a frame, as a user types them.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/host.h"
#include "input/bindings.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"
#include "ui/text_entry.h"

namespace qor::testing {

inline int entryBoxModule;

// The main loop's share of the box: the poll, then the box while it is open.
inline void entryBoxScript() {
  for (;;) {
    pollInput();
    if (textEntryOpen()) runTextEntry();
    scriptWait(0);
  }
}

// Whether the base fixture registers the keyboard handler itself, as ItemsTest does.
enum class BaseKeyboard { absent, registered };

// `Base` with the box's script running from its first frame, and the keyboard handler registered
// unless `Base` registers it.
template <class Base, BaseKeyboard baseKeyboard = BaseKeyboard::absent>
class EntryBoxTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    scriptRegister(&entryBoxModule, entryBoxScript);
    if constexpr (baseKeyboard == BaseKeyboard::absent) keyboardHandlerRegister(onKeyboardMessage);
    ASSERT_EQ(sim::host().keyboardHandlerCount(), 1u) << "registered twice, every key comes twice";
    sim::host().runFrame();  // the script's first poll learns whether the game's window is in front
  }
  void TearDown() override {
    if constexpr (baseKeyboard == BaseKeyboard::absent) {
      keyboardHandlerUnregister(onKeyboardMessage);
    }
    scriptUnregister(&entryBoxModule);
    Base::TearDown();
  }

  // Keys down together for one frame, then up.
  static void press(std::initializer_list<std::uint32_t> keys) {
    for (std::uint32_t vk : keys) sim::host().keyDown(vk);
    sim::host().runFrame();
    for (std::uint32_t vk : keys) sim::host().keyUp(vk);
  }
  // Each key for a frame of its own, in turn.
  static void pressEach(const std::vector<std::uint32_t>& keys) {
    for (std::uint32_t vk : keys) press({vk});
  }
  // Types `text` key by key as the box's key table makes it: letters, capitals with Shift held,
  // digits, blank and . - _ + |. A character no key types fails the test.
  static void typeText(const std::string& text) {
    for (char c : text) {
      std::uint32_t vk = 0;
      bool shifted = false;
      if (c >= 'a' && c <= 'z') {
        vk = static_cast<std::uint32_t>(c - 'a' + 'A');
      } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') {
        vk = static_cast<std::uint32_t>(c);  // these are their own keys
        shifted = c >= 'A' && c <= 'Z';
      } else if (c == '.') {
        vk = keyPeriod;
      } else if (c == '-' || c == '_') {
        vk = keyMinus;
        shifted = c == '_';
      } else if (c == '+') {
        vk = keyEquals;
        shifted = true;
      } else if (c == '|') {
        vk = keyBackslash;
        shifted = true;
      } else {
        ADD_FAILURE() << "no key types '" << c << "'";
        continue;
      }
      if (shifted) sim::host().keyDown(keyShift);
      press({vk});
      if (shifted) sim::host().keyUp(keyShift);
    }
  }
  static void typeAndEnter(const std::string& text) {
    typeText(text);
    press({keyEnter});
  }
};

}  // namespace qor::testing
