#include "storage/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace qor
