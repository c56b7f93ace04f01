#include "storage/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace qor {
namespace {

bool cSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool decimalDigit(char c) { return c >= '0' && c <= '9'; }

bool hexDigit(char c) {
  return decimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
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

double textToDouble(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && cSpace(*first)) ++first;
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  if (first != last && (*first == '+' || *first == '-')) return 0;  // from_chars would take a second sign
  auto format = std::chars_format::general;
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
      (hexDigit(first[2]) || (first[2] == '.' && last - first > 3 && hexDigit(first[3])))) {
    first += 2;
    format = std::chars_format::hex;
  }
  double value = 0;
  auto [end, error] = std::from_chars(first, last, value, format);
  if (error == std::errc::result_out_of_range) {
    value = aboveOne(first, end, format == std::chars_format::hex) ? std::numeric_limits<double>::infinity() : 0;
  } else if (error != std::errc()) {
    value = 0;
  }
  return negative ? -value : value;
}

float narrowToFloat(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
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

std::string fixedText(double value, int decimals) {
  char buffer[400];  // the largest double has 309 digits before the point
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

}  // namespace qor
