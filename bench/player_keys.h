#pragma once
// What a player does through the simulated host's keyboard: a key pressed, and a menu row chosen
// by what the screen shows, as a player reads it. Host calls only, so the benchmarks that load
// the plug-in as a file use it too.

#include <cstdint>
#include <string_view>

#include "host/host.h"
#include "input/bindings.h"
#include "ui/colours.h"

namespace bench {

// Key down for one frame, then up for one.
inline void press(std::uint32_t vk) {
  sim::host().keyDown(vk);
  sim::host().runFrame();
  sim::host().keyUp(vk);
  sim::host().runFrame();
}

// Whether the last frame drew the menu's cursor on the row `label`.
inline bool cursorOn(std::string_view label) {
  for (const sim::DrawText& text : sim::host().frameTexts()) {
    if (text.text == label && text.colour == qor::ui::cursorTextColour) return true;
  }
  return false;
}

// Down until the cursor is on the row `label` of the page shown; false when no row of the first
// `rows` is it.
inline bool moveCursorTo(std::string_view label, int rows = 40) {
  for (int i = 0; i < rows && !cursorOn(label); ++i) press(qor::keyDown);
  return cursorOn(label);
}

// The row `label` of the page shown chosen with Enter; false when there is none.
inline bool chooseRow(std::string_view label) {
  if (!moveCursorTo(label)) return false;
  press(qor::keyEnter);
  return true;
}

}  // namespace bench
