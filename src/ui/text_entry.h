#pragma once
// The value entry box: a one-line text box in the middle of the screen for typed numbers and free
// text. While it is open it owns the keyboard: every keyboard and controller test but the raw ones
// answers false or 0, and the box reads the raw ones itself.

#include <cstdint>
#include <functional>
#include <string>

namespace qor {

// Receives the typed text, trimmed, when the user presses Enter.
using TextEntryCallback = std::function<void(const std::string& text)>;

bool textEntryOpen();
void setTextEntryOpen(bool open);

// Opens the box (or takes it over when it is open already) with its prompt, its starting text
// and what gets the text. Returns at once: the callback runs in a later frame, or never if the
// user cancels with Escape.
void openTextEntry(std::string prompt, std::string initial, TextEntryCallback callback);

// Closes the box as Escape does: the callback never runs.
void closeTextEntry();

// Once a frame while the box is open: this frame's keys, then, unless Enter or Escape closed it,
// the box. Every key pressed this frame is consumed, so nothing after it sees them.
void runTextEntry();

// What a key types into the box as UTF-8: the keyboard layout's character where the system has a
// layout, else the US table's; empty for a key that types nothing.
std::string entryText(int vk, bool shift, bool altGr);
// The US table: the character a key types, 0 for a key that types nothing.
char entryCharacter(int vk, bool shift);

// What the number box needs of a menu row: its value, bounds, label and what runs after a change.
struct NumberEntry {
  std::string label;
  bool isInt = true;
  std::int32_t* intTarget = nullptr;
  std::int32_t intMin = 0;
  std::int32_t intMax = 0;
  float* floatTarget = nullptr;
  float floatMin = 0;
  float floatMax = 0;
  std::function<void()> action;  // may be empty
};

// Opens the box for a number: an absolute value, or "+n" to add n to the current one. A typed
// value is rounded (Int) and clamped to the bounds, never wrapped; anything that doesn't read as a
// number leaves the value alone and says so.
void openNumberEntry(NumberEntry row);

// Closed and empty, as at load. The keyboard's captured flag is input's to reset.
void resetTextEntry();

}  // namespace qor
