#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "storage/numbers.h"

namespace qor {
namespace {

constexpr float most = std::numeric_limits<float>::max();
constexpr float tiny = std::numeric_limits<float>::denorm_min();

// The C library's own "%.*f" in the C locale, which a map file's numbers must match.
std::string printed(double value, int decimals) {
  char buffer[400];
  int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return std::string(buffer, static_cast<std::size_t>(length));
}

float floatOf(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// Compares many values against printf and keeps only the first few differences, so a fault
// shows as a short list rather than a million lines.
class Against {
 public:
  void check(double value, int decimals) {
    ++checked_;
    std::string ours = fixedText(value, decimals);
    std::string theirs = printed(value, decimals);
    if (ours == theirs) return;
    if (++wrong_ <= 10) {
      char exact[64];
      std::snprintf(exact, sizeof exact, "%a", value);
      ADD_FAILURE() << exact << " at " << decimals << " decimals: " << ours << ", printf "
                    << theirs;
    }
  }
  void checkFloat(float value, int decimals) { check(static_cast<double>(value), decimals); }
  ~Against() {
    EXPECT_EQ(wrong_, 0u) << "of " << checked_;
    EXPECT_GT(checked_, 0u);
  }

 private:
  std::size_t checked_ = 0;
  std::size_t wrong_ = 0;
};

// The expected texts are the exact binary values rounded by hand; printf must agree, or the
// table is wrong. Halfway cases exist at these decimals: a float of the form odd/32 is exactly
// halfway at four decimals, odd/16 at three, and goes to the even last digit.
TEST(FixedText, WritesTheEdgesAsPrintfDoes) {
  struct Case {
    float value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.0f, 4, "0.0000"},
      {-0.0f, 4, "-0.0000"},
      {-0.0f, 3, "-0.000"},
      {-0.00004f, 4, "-0.0000"},  // rounds to a zero that keeps its sign
      {tiny, 4, "0.0000"},
      {-tiny, 3, "-0.000"},
      {0x1.b38fb8p-127f, 4, "0.0000"},
      // Either side of the first step of four decimals.
      {0x1.a36e2ep-15f, 4, "0.0000"},  // 4.99999987e-05, the float nearest 0.00005
      {0x1.a36e30p-15f, 4, "0.0001"},  // the next one up
      {-0x1.a36e2ep-15f, 4, "-0.0000"},
      {0x1.3a92a4p-13f, 4, "0.0002"},  // 0.00015000001
      {0x1.0624dep-11f, 3, "0.001"},   // 0.00050000002
      // Ties: to even, both ways.
      {0.03125f, 4, "0.0312"},
      {0.09375f, 4, "0.0938"},
      {-0.03125f, 4, "-0.0312"},
      {0.0625f, 3, "0.062"},
      {0.1875f, 3, "0.188"},
      {-0.0625f, 3, "-0.062"},
      {262144.03125f, 4, "262144.0312"},
      {262144.09375f, 4, "262144.0938"},
      {0.5f, 0, "0"},
      {1.5f, 0, "2"},
      {2.5f, 0, "2"},
      {0.25f, 1, "0.2"},
      {0.75f, 1, "0.8"},
      {0.125f, 2, "0.12"},
      // Rounding that carries into the whole part.
      {0x1.fff972p-1f, 4, "0.9999"},   // 0.99994999
      {0x1.fff974p-1f, 4, "1.0000"},   // 0.99995005
      {0x1.8ffff2p+6f, 4, "99.9999"},  // 99.999947
      {0x1.8ffff4p+6f, 4, "100.0000"}, // 99.999954
      {-0x1.8ffff4p+6f, 4, "-100.0000"},
      {0x1.387ffep+13f, 3, "9999.999"},
      {0x1.387ffep+13f, 4, "9999.9990"},
      // Ordinary ones.
      {0.1f, 4, "0.1000"},
      {0.1f, 3, "0.100"},
      {-1234.56789f, 4, "-1234.5679"},
      {123456.789f, 3, "123456.789"},
      {0x1.555556p-2f, 1, "0.3"},
      {2.675f, 2, "2.67"},
      // Whole numbers, up to all the digits of the largest float.
      {16777215.0f, 4, "16777215.0000"},
      {16777216.0f, 3, "16777216.000"},
      {0x1.fffffep+63f, 4, "18446742974197923840.0000"},
      {0x1p+64f, 4, "18446744073709551616.0000"},
      {most, 4, "340282346638528859811704183484516925440.0000"},
      {-most, 3, "-340282346638528859811704183484516925440.000"},
      {most, 0, "340282346638528859811704183484516925440"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(fixedText(static_cast<double>(c.value), c.decimals), c.text);
    EXPECT_EQ(printed(static_cast<double>(c.value), c.decimals), c.text) << "printf";
  }
}

// One spelling on every system, so a file reads the same wherever it was written. glibc's, and
// what the writer gave before: mingw's printf writes a NaN's sign nowhere.
TEST(FixedText, NumbersThatAreNotFiniteAsGlibcWritesThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const float nanWithPayload = floatOf(0x7fc12345);
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {nan, "nan"},
      {std::copysign(nan, -1.0), "-nan"},
      {static_cast<double>(nanWithPayload), "nan"},
      {static_cast<double>(-nanWithPayload), "-nan"},
      {inf, "inf"},
      {-inf, "-inf"},
      {static_cast<double>(std::numeric_limits<float>::infinity()), "inf"},
  };
  for (const Case& c : cases) {
    for (int decimals : {0, 1, 2, 3, 4, 6}) {
      EXPECT_EQ(fixedText(c.value, decimals), c.text) << decimals << " decimals";
    }
  }
}

// Every float in runs around the places where rounding turns: the steps of three and four
// decimals near zero, halfway points, powers of ten (where the last digit's weight changes),
// the powers of two where the float's step passes a decimal's, 2^64 and the largest float.
TEST(FixedText, EveryFloatNearWhereRoundingTurns) {
  const float anchors[] = {
      0.0f,  0.00005f, 0.00015f, 0.0005f, 0.0015f, 0.03125f, 0.0625f, 0.1f,    0.5f,
      1.0f,  10.0f,    99.99995f, 100.0f, 1000.0f, 9999.9995f, 10000.0f, 99999.99f, 1e6f,
      262144.0f, 524288.0f, 8388608.0f, 16777216.0f, 1e7f, 0x1p+64f, most,
  };
  constexpr std::int64_t run = 4096;  // floats on each side of an anchor
  Against against;
  for (float anchor : anchors) {
    const std::int64_t middle = bitsOf(anchor);
    const std::int64_t last = anchor == most ? middle : middle + run;
    for (std::int64_t bits = std::max<std::int64_t>(0, middle - run); bits <= last; ++bits) {
      float value = floatOf(static_cast<std::uint32_t>(bits));
      for (float either : {value, -value}) {
        against.checkFloat(either, 4);
        against.checkFloat(either, 3);
      }
    }
  }
}

// Every halfway case below 2048 at four decimals (odd/32) and below 4096 at three (odd/16), and
// the values a step either side of each.
TEST(FixedText, EveryHalfwayPointOfSmallFloats) {
  Against against;
  for (int decimals : {3, 4}) {
    const float denominator = decimals == 4 ? 32.0f : 16.0f;
    for (std::uint32_t odd = 1; odd < 65536; odd += 2) {
      float tie = static_cast<float>(odd) / denominator;
      against.checkFloat(tie, decimals);
      against.checkFloat(std::nextafter(tie, 0.0f), decimals);
      against.checkFloat(std::nextafter(tie, most), decimals);
      against.checkFloat(-tie, decimals);
    }
  }
}

// Random float bit patterns: every exponent alike, subnormals, huge whole numbers and NaNs
// among them; then floats spread over a world's size, the numbers a map holds.
TEST(FixedText, RandomFloatsAsPrintfWritesThem) {
  std::mt19937 random(20270104);
  Against against;
  for (int i = 0; i < 800'000; ++i) {
    float value = floatOf(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    against.checkFloat(value, 3 + i % 2);
  }
  for (int i = 0; i < 200'000; ++i) {
    float value = floatOf(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    against.checkFloat(value, i % 3);
  }
  std::uniform_real_distribution<float> world(-20000.0f, 20000.0f);
  for (int i = 0; i < 400'000; ++i) against.checkFloat(world(random), 3 + i % 2);
}

// Doubles that are no float, and more decimals than a map writes, as before.
TEST(FixedText, OtherDoublesAndDecimalsAsPrintfWritesThem) {
  std::mt19937_64 random(20270105);
  std::uniform_real_distribution<double> world(-20000.0, 20000.0);
  Against against;
  for (int i = 0; i < 50'000; ++i) {
    double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) against.check(value, i % 7);
    against.check(world(random), i % 7);
    against.checkFloat(static_cast<float>(world(random)), 5 + i % 4);
  }
  against.check(2.675, 2);
  against.check(1e20, 1);
  against.check(0x1.0000010000001p0, 4);  // a 25-bit significand
}

TEST(FixedText, AppendsAfterWhatTheTextHolds) {
  std::string text = "x=\"";
  appendFixedText(text, -12.5, 4);
  appendFixedText(text, 3.0, 0);
  appendFixedText(text, 0.1, 2);
  EXPECT_EQ(text, "x=\"-12.500030.10");
}

}  // namespace
}  // namespace qor
