#include "storage/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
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

namespace {

constexpr int quickestDecimals = 4;
constexpr std::uint64_t powersOfTen[quickestDecimals + 1] = {1, 10, 100, 1000, 10000};
constexpr std::uint64_t limbBase = 1'000'000'000;  // nine decimal digits a limb
// A float is below 2^128, which has 39 digits.
constexpr int mostLimbs = 5;
constexpr std::size_t quickLength = 1 + 39 + 1 + quickestDecimals;

constexpr auto digitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The digits of n, at least `atLeast` of them, written back from `end`; the first returned.
char* digitsBefore(char* end, std::uint64_t n, int atLeast = 1) {
  for (; n >= 100; n /= 100, atLeast -= 2) {
    end -= 2;
    std::copy_n(&digitPairs[n % 100 * 2], 2, end);
  }
  if (n >= 10) {
    end -= 2;
    std::copy_n(&digitPairs[n * 2], 2, end);
    atLeast -= 2;
  } else if (n > 0 || atLeast > 0) {
    *--end = static_cast<char>('0' + n);
    --atLeast;
  }
  for (; atLeast > 0; --atLeast) *--end = '0';
  return end;
}

// m * 2^shift (m below 2^24, the product below 2^128) written back from `end`: the digits of a
// big float, in limbs of nine digits since the product can pass 64 bits.
char* bigWholeDigits(char* end, std::uint64_t m, int shift) {
  std::uint64_t limbs[mostLimbs] = {m};
  int count = 1;
  for (; shift > 0; shift -= 32) {
    const int step = shift < 32 ? shift : 32;
    std::uint64_t carry = 0;
    for (int i = 0; i < count; ++i) {
      std::uint64_t t = (limbs[i] << step) + carry;
      limbs[i] = t % limbBase;
      carry = t / limbBase;
    }
    for (; carry != 0; carry /= limbBase) limbs[count++] = carry % limbBase;
  }
  for (int i = 0; i < count; ++i) end = digitsBefore(end, limbs[i], i + 1 < count ? 9 : 1);
  return end;
}

// "%.*f" of `value` without the C library, written back from `end`, for values whose
// significand fits a float's 24 bits and whose size is below 2^128 (every float widened to
// double) at up to quickestDecimals decimals: the exact binary value rounded to nearest, exactly
// halfway to even, as printf rounds it. Returns the start of the text, or null for anything else.
char* quickFixed(char* end, double value, int decimals) {
  if (decimals < 0 || decimals > quickestDecimals) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = bits >> 63;
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) {
    // glibc's words, on every system: mingw's printf drops the sign of a NaN.
    std::string_view word = m != 0 ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
    return std::copy_backward(word.begin(), word.end(), end);
  }
  int exponent = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) m |= std::uint64_t{1} << 52;
  if (m != 0) {
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    exponent += zeros;
  }
  const int width = static_cast<int>(std::bit_width(m));
  if (width > 24 || exponent + width > 128) return nullptr;
  char* first;
  if (exponent >= 0) {  // a whole number: the decimals are zeros
    first = end - decimals;
    std::fill_n(first, decimals, '0');
    if (decimals > 0) *--first = '.';
    first = exponent + width > 64 ? bigWholeDigits(first, m, exponent)
                                  : digitsBefore(first, m << exponent);
  } else {
    const std::uint64_t scale = powersOfTen[decimals];
    std::uint64_t scaled = 0;  // the value times 10^decimals, rounded
    // Below 2^-50 a value is well short of half the last decimal's step.
    if (const int shift = -exponent; shift <= 50) {
      // The fraction's bits times 10^decimals stay below 2^(50 + 14).
      const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
      const std::uint64_t fraction = (m & mask) * scale;
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      const std::uint64_t rest = fraction & mask;
      scaled = (m >> shift) * scale + (fraction >> shift);
      scaled += rest > half || (rest == half && (scaled & 1) != 0);
    }
    first = digitsBefore(end, scaled % scale, decimals);
    if (decimals > 0) *--first = '.';
    first = digitsBefore(first, scaled / scale);
  }
  if (negative) *--first = '-';
  return first;
}

// The C library's "%.*f" rounding of the exact value, through the standard library's writer.
char* generalFixed(char* out, char* last, double value, int decimals) {
  auto [end, error] = std::to_chars(out, last, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return nullptr;
  return end;
}

}  // namespace

std::string fixedText(double value, int decimals) {
  std::string text;
  appendFixedText(text, value, decimals);
  return text;
}

void appendFixedText(std::string& text, double value, int decimals) {
  char quick[quickLength];
  if (const char* first = quickFixed(quick + quickLength, value, decimals)) {
    text.append(first, static_cast<std::size_t>(quick + quickLength - first));
    return;
  }
  char buffer[400];  // the largest double has 309 digits before the point
  char* end = generalFixed(buffer, buffer + sizeof buffer, value, decimals);
  if (!end) {
    text += '0';
    return;
  }
  text.append(buffer, end);
}

}  // namespace qor
