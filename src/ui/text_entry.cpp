#include "ui/text_entry.h"

#include "input/input.h"

namespace qor {
namespace {

// From load to unload.
struct TextEntryState {
  bool open = false;  // the value entry box is open
};
TextEntryState state;

}  // namespace

bool textEntryOpen() { return state.open; }

void setTextEntryOpen(bool open) {
  state.open = open;
  setKeyboardCaptured(open);  // the box reads the keys itself
}

void resetTextEntry() { state = TextEntryState{}; }

}  // namespace qor
