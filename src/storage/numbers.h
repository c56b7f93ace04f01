#pragma once
// Numbers in the editor's own files, read and written in the C locale's forms whatever locale the
// game has set for its process, so a file reads the same on every machine.

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// The C-locale text-to-double conversion: leading white space, an optional sign, then the longest
// decimal or 0x-hexadecimal number, "inf", "infinity" or "nan" (any case) the text begins with.
// Text that begins with no number gives 0; a number too large for a double gives an infinity of
// its sign, one too small 0.
double textToDouble(std::string_view text);

// The double narrowed to a float; beyond the float range it becomes an infinity of its sign.
float narrowToFloat(double value);

// The C text-to-int conversion: leading white space, an optional sign and decimal digits; text
// that begins otherwise gives 0. A value beyond the 32-bit range saturates at its end.
std::int32_t textToInt(std::string_view text);

// `value` with `decimals` digits after the point, as "%.*f" writes it in the C locale.
std::string fixedText(double value, int decimals);

}  // namespace qor
