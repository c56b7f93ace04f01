#include "storage/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace qor {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// What C's strtod gives in the C locale, whatever locale the game set for its process.
TEST(TextToDouble, ReadsWhatTheCConversionReads) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1.5", 1.5},       {"  \t-2.25", -2.25},  {"+3", 3},        {"1.5e2x", 150},
      {"1,5", 1},         {".5", 0.5},           {"5.", 5},        {"abc", 0},
      {"", 0},            {"-", 0},              {"+-1", 0},       {"--1", 0},
      {"0x1p4", 16},      {"-0X.8", -0.5},       {"0x", 0},        {"0xg", 0},
      {"inf", inf},       {"-Infinity", -inf},   {"1e400", inf},   {"-1e400", -inf},
      {"1e-400", 0},      {"0.0000001e-320", 0}, {"123456789012345678901234567890e300", inf},
  };
  for (const Case& c : cases) EXPECT_EQ(textToDouble(c.text), c.value) << '"' << c.text << '"';
  EXPECT_TRUE(std::isnan(textToDouble("nan")));
  EXPECT_TRUE(std::isnan(textToDouble(" NaN(1)")));
  EXPECT_EQ(narrowToFloat(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(narrowToFloat(-1e300), -std::numeric_limits<float>::infinity());
}

// A map's and a list's numbers are strtod's double narrowed to a float, rounding to nearest. The
// edges are where a reader of its own parts from the C library: a sign with no number after it is
// +0 (-0 would save as -0.0000), the usual spelling of the largest float is that float and not an
// infinity, and halfway past it goes up. Bits are compared, so -0 and +0 differ. Where strtod
// converts nothing the C library only promises a zero, so the table's own value holds there.
// likeStrtof: false where strtod's double rounds once more on the way to a float.
TEST(NarrowToFloat, ReadsTheEdgesAsTheCLibraryRoundsThem) {
  constexpr float most = std::numeric_limits<float>::max();
  constexpr float finf = std::numeric_limits<float>::infinity();
  constexpr float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* text;
    float value;
    bool likeStrtof = true;
  } cases[] = {
      {"-", 0.0f},  {"-abc", 0.0f}, {"-.", 0.0f},   {"+", 0.0f},     {".", 0.0f},
      {"-e5", 0.0f}, {"", 0.0f},    {"-0", -0.0f},  {"-0.0", -0.0f}, {"+0", 0.0f},
      {"1e", 1.0f}, {"-1e+", -1.0f}, {"1e39", finf}, {"-1e39", -finf}, {"1e400", finf},
      {"1e-400", 0.0f}, {"-1e-400", -0.0f},
      // Subnormals, and the halfway point below the smallest of them, which goes to the even 0.
      {"1e-45", tiny}, {"-1.4e-45", -tiny}, {"0x1p-150", 0.0f}, {"0x1.000002p-150", tiny},
      {"1.1754942e-38", 0x1.fffffcp-127f}, {"1.17549435e-38", std::numeric_limits<float>::min()},
      {"4e-324", 0.0f}, {"1e-310", 0.0f},
      // The largest float's spellings, then the halfway point past it and either side of it.
      {"3.4028235e38", most}, {"-3.4028235e38", -most}, {"3.40282347e+38", most},
      {"340282346638528859811704183484516925440", most}, {"0x1.fffffep127", most},
      {"3.40282356e38", most}, {"0x1.fffffefffffffp127", most},
      {"340282356779733661637539395458142568448", finf}, {"0x1.ffffffp127", finf},
      {"-0x1.ffffffp127", -finf}, {"3.40282357e38", finf},
      {"340282356779733661637539395458142568447", finf, false},
      {"3.4028235677973366e38", finf, false},
  };
  auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + '"');
    float read = narrowToFloat(textToDouble(c.text));
    EXPECT_EQ(bits(read), bits(c.value)) << read;
    char* end = nullptr;
    double library = std::strtod(c.text, &end);
    if (end == c.text) continue;
    EXPECT_EQ(bits(read), bits(static_cast<float>(library))) << "narrowed from strtod";
    if (c.likeStrtof) {
      EXPECT_EQ(bits(read), bits(std::strtof(c.text, nullptr))) << "strtof";
    }
  }
}

TEST(TextToInt, DigitsAfterBlanksAndASignSaturatingAt32Bits) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},         {"  -7", -7},        {"+5x", 5},
      {"3.9", 3},         {"0x10", 0},         {"true", 0},
      {"", 0},            {"- 1", 0},          {"2147483647", 2147483647},
      {"2147483648", 2147483647},              {"-2147483648", -2147483647 - 1},
      {"99999999999999999999999", 2147483647}, {"-99999999999999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(textToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(FixedText, WritesAsPrintfDoesInTheCLocale) {
  EXPECT_EQ(fixedText(1, 2), "1.00");
  EXPECT_EQ(fixedText(60, 0), "60");
  EXPECT_EQ(fixedText(-0.00004, 4), "-0.0000");
  EXPECT_EQ(fixedText(2.675, 2), "2.67");  // the double just below 2.675 rounds down, as printf does
  EXPECT_EQ(fixedText(1e20, 1), "100000000000000000000.0");
}

constexpr std::uint64_t allOnes = std::numeric_limits<std::uint64_t>::max();

TEST(KeyText, SixteenUpperCaseDigitsAfterTheLowerCasePrefix) {
  EXPECT_EQ(keyText(0), "0x0000000000000000");
  EXPECT_EQ(keyText(0xABC), "0x0000000000000ABC");
  EXPECT_EQ(keyText(0xFEDCBA9876543210), "0xFEDCBA9876543210");
  EXPECT_EQ(keyText(allOnes), "0xFFFFFFFFFFFFFFFF");
}

// Model lists and Item lines: only a lower-case 0x marks a written key, so the caller can fall
// back to the model name's key for everything else, a decimal or a bare hexadecimal key included.
TEST(PrefixedHexKey, OnlyALowerCasePrefixMarksAKey) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> key;
  } cases[] = {
      {"0x0000000000000ABC", 0xABC},
      {"0xdeadBEEF", 0xDEADBEEF},
      {"0x10 trailing", 0x10},                    // up to the first other character
      {"0x1g", 1},
      {"0xFFFFFFFFFFFFFFFF", allOnes},
      {"0x123456789ABCDEF01", allOnes},           // past 64 bits saturates, not wraps
      {"0x00000000000000000000000000001", 1},     // leading zeros are not digits too many
      {"0x", 0},                                  // a prefix and no digit: a key of 0
      {"0xZZ", 0},
      {"0x-1", 0},                                // no sign after the prefix
      {"0x 1", 0},                                // nor blanks
      {"0x0x10", 0},
      {"0X10", std::nullopt},
      {"10", std::nullopt},
      {"DEADBEEF", std::nullopt},
      {" 0x10", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(prefixedHexKey(c.text), c.key) << '"' << c.text << '"';
}

// Hide lines: what C's strtoull reads in base 16, whatever locale the game set for its process.
// Each expected key is checked against the C library too, so the table can't drift from it.
TEST(TextToHexKey, ReadsWhatTheCConversionReads) {
  struct Case {
    const char* text;
    std::uint64_t key;
  } cases[] = {
      {"0x0000000000000ABC", 0xABC},
      {"ff", 0xFF},                                // the prefix is optional
      {"0X20", 0x20},                              // in either case
      {" \t\n0x10", 0x10},                         // after white space
      {"+1f", 0x1F},
      {"-1", allOnes},                             // a minus negates modulo 2^64
      {"-0x10", 0 - std::uint64_t{16}},
      {"-FFFFFFFFFFFFFFFF", 1},                    // exactly 64 bits still negates
      {"FFFFFFFFFFFFFFFF", allOnes},
      {"123456789ABCDEF01", allOnes},              // past 64 bits saturates
      {"-123456789ABCDEF01", allOnes},             // whatever the sign
      {"10 trailing", 0x10},
      {"0x", 0},                                   // the 0 before an x that starts no number
      {"0xg", 0},
      {"0x0x10", 0},
      {"", 0},
      {"x10", 0},
      {"--1", 0},
      {"- 1", 0},
      {"+", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textToHexKey(c.text), c.key) << '"' << c.text << '"';
    EXPECT_EQ(std::strtoull(c.text, nullptr, 16), c.key) << "the table, for \"" << c.text << '"';
  }
}

}  // namespace
}  // namespace qor
