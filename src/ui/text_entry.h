#pragma once
// The value entry box's open flag. While it is set the box owns the keyboard: every keyboard and
// controller test but the raw ones answers false or 0.

namespace qor {

bool textEntryOpen();
void setTextEntryOpen(bool open);
// Closed, as at load. The keyboard's captured flag is input's to reset.
void resetTextEntry();

}  // namespace qor
