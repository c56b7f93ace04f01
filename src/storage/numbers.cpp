#include "storage/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace qor {
namespace {

bool cSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool decimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit of either case, -1 for any other character.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool hexDigit(char c) { return hexValue(c) >= 0; }

// The hexadecimal digits from `at` on, saturating at all ones; `at` ends past the last of them.
std::uint64_t hexDigits(std::string_view text, std::size_t& at, bool& saturated) {
  constexpr std::uint64_t all = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  saturated = false;
  for (int digit; at < text.size() && (digit = hexValue(text[at])) >= 0; ++at) {
    auto d = static_cast<std::uint64_t>(digit);
    saturated = saturated || value > (all - d) / 16;
    value = saturated ? all : value * 16 + d;
  }
  return value;
}

// Whether [first, last) is a number of magnitude above one: from_chars gives no value when it is
// out of range, and overflow must read as infinity where underflow reads as 0.
bool aboveOne(const char* first, const char* last, bool hex) {
  auto digit = hex ? hexDigit : decimalDigit;
  long long lead = 0;  // digits before the point from the first non-zero one, or minus the zeros after it
  bool seenNonZero = false, afterPoint = false;
  const char* at = first;
  for (; at != last && (digit(*at) || *at == '.'); ++at) {
    if (*at == '.') {
      afterPoint = true;
    } else if (*at != '0' || seenNonZero) {
      if (!seenNonZero && afterPoint) break;
      seenNonZero = true;
      if (!afterPoint) ++lead;
    } else if (afterPoint) {
      --lead;
    }
  }
  while (at != last && *at != (hex ? 'p' : 'e') && *at != (hex ? 'P' : 'E')) ++at;
  long long exponent = 0;
  if (at != last) {
    ++at;
    bool negative = at != last && *at == '-';
    if (at != last && (*at == '-' || *at == '+')) ++at;
    for (; at != last && decimalDigit(*at); ++at) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (*at - '0');
    }
    if (negative) exponent = -exponent;
  }
  return (hex ? lead * 4 : lead) + exponent > 0;
}

}  // namespace

double textToDouble(std::string_view text) { return leadingDouble(text).value_or(0); }

std::optional<double> leadingDouble(std::string_view text) {
  std::optional<LeadingNumber> number = scanLeadingDouble(text);
  if (!number) return std::nullopt;
  return number->value;
}

std::optional<LeadingNumber> scanLeadingDouble(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && cSpace(*first)) ++first;
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  // from_chars would take a second sign
  if (first != last && (*first == '+' || *first == '-')) return std::nullopt;
  auto format = std::chars_format::general;
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
      (hexDigit(first[2]) || (first[2] == '.' && last - first > 3 && hexDigit(first[3])))) {
    first += 2;
    format = std::chars_format::hex;
  }
  double value = 0;
  auto [end, error] = std::from_chars(first, last, value, format);
  bool outOfRange = error == std::errc::result_out_of_range;
  if (outOfRange) {
    value = aboveOne(first, end, format == std::chars_format::hex)
                ? std::numeric_limits<double>::infinity()
                : 0;
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return LeadingNumber{negative ? -value : value, static_cast<std::size_t>(end - text.data()),
                       outOfRange};
}

float narrowToFloat(double value) {
  // Rounding to nearest takes everything short of halfway to the next power of two down to the
  // largest float (3.4028235e38, its usual spelling, lies past it), and the halfway point up, to
  // the even side.
  constexpr double halfwayPastLargest = 0x1.ffffffp127;
  constexpr float largest = std::numeric_limits<float>::max();
  double size = std::fabs(value);
  float sign = value > 0 ? 1.0f : -1.0f;
  if (size >= halfwayPastLargest) return sign * std::numeric_limits<float>::infinity();
  if (size > largest) return sign * largest;
  return static_cast<float>(value);
}

std::int32_t textToInt(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && cSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && decimalDigit(text[at]); ++at) {
    if (value <= std::numeric_limits<std::int32_t>::max()) value = value * 10 + (text[at] - '0');
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::string keyText(std::uint64_t key) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "0x0000000000000000";
  for (std::size_t at = text.size(); key != 0; key /= 16) text[--at] = digits[key % 16];
  return text;
}

std::optional<std::uint64_t> prefixedHexKey(std::string_view text) {
  if (!text.starts_with("0x")) return std::nullopt;
  std::size_t at = 2;
  bool saturated;
  return hexDigits(text, at, saturated);
}

std::uint64_t textToHexKey(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && cSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // A prefix without a digit after it is the number 0 followed by an x.
  if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
      hexDigit(text[at + 2])) {
    at += 2;
  }
  bool saturated;
  std::uint64_t value = hexDigits(text, at, saturated);
  return negative && !saturated ? 0 - value : value;  // past 64 bits is all ones, whatever the sign
}

std::string fixedText(double value, int decimals) {
  char buffer[400];  // the largest double has 309 digits before the point
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

}  // namespace qor
