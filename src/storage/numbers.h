#pragma once
// Numbers in the editor's own files, read and written in the C locale's forms whatever locale the
// game has set for its process, so a file reads the same on every machine.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

// The C-locale text-to-double conversion: leading white space, an optional sign, then the longest
// decimal or 0x-hexadecimal number, "inf", "infinity" or "nan" (any case) the text begins with.
// Text that begins with no number gives 0; a number too large for a double gives an infinity of
// its sign, one too small 0.
double textToDouble(std::string_view text);
// The same reading, but none when the text begins with no number (what someone typed).
std::optional<double> leadingDouble(std::string_view text);
// The same reading with how much of the text it took (blanks and sign included) and whether the
// number overflowed or underflowed a double; none when the text begins with no number.
struct LeadingNumber {
  double value = 0;
  std::size_t length = 0;
  bool outOfRange = false;
};
std::optional<LeadingNumber> scanLeadingDouble(std::string_view text);

// The double narrowed to a float, rounded to nearest (ties to even) as C's conversion rounds:
// from halfway past the largest float on it is an infinity of its sign.
float narrowToFloat(double value);

// The C text-to-int conversion: leading white space, an optional sign and decimal digits; text
// that begins otherwise gives 0. A value beyond the 32-bit range saturates at its end.
std::int32_t textToInt(std::string_view text);

// `value` with `decimals` digits after the point, as "%.*f" writes it in the C locale, and the
// same on every system: "nan", "-nan", "inf" and "-inf" for the numbers that are not finite.
// Quick for floats widened to double at up to 4 decimals, the map file's numbers.
std::string fixedText(double value, int decimals);
// The same text at the end of `text`.
void appendFixedText(std::string& text, double value, int decimals);

// Model keys. The writer puts "0x" and sixteen upper-case hexadecimal digits everywhere; the two
// readers differ because the formats do. Both read digits of either case up to the first other
// character and saturate at all ones past 64 bits.

// The key as the editor writes it: "0x0000000000000ABC".
std::string keyText(std::uint64_t key);

// A key in a model list or on a map's Item line, where a written key is marked by a lower-case
// "0x" and anything else means the model name's key: nullopt for text without that prefix, else
// the digits after it, 0 when none follows.
std::optional<std::uint64_t> prefixedHexKey(std::string_view text);

// A key on a map's Hide line, which has no name to fall back on: the C text-to-unsigned conversion
// in base 16. Leading white space, an optional sign, an optional "0x" or "0X", then the digits; a
// minus sign negates modulo 2^64 unless the digits saturated; 0 when there is no digit.
std::uint64_t textToHexKey(std::string_view text);

}  // namespace qor
