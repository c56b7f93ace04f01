#include "ui/text_entry.h"

#include "input/input.h"

namespace qor {
namespace {
// Set while the value entry box is open; lives as long as the plug-in is loaded.
bool entryOpen = false;
}  // namespace

bool textEntryOpen() { return entryOpen; }

void setTextEntryOpen(bool open) {
  entryOpen = open;
  setKeyboardCaptured(open);  // the box reads the keys itself
}

}  // namespace qor
