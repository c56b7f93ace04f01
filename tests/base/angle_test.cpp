#include "base/angle.h"

#include <gtest/gtest.h>

#include <limits>

namespace qor {
namespace {

// Guards against a wrap that loops on infinity, NaN or values too large for a 360 step to change
// them, and against the seam moving off ±180.
TEST(WrapDegrees, BringsEveryValueIntoHalfATurnEitherWayAndNonFiniteToZero) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, out;
  } cases[] = {
      {inf, 0},          {-inf, 0},          {std::numeric_limits<float>::quiet_NaN(), 0},
      {0, 0},            {180, 180},         {-180, -180},
      {180.5f, -179.5f}, {-180.5f, 179.5f},  {540, 180},
      {-540, -180},      {-540.5f, 179.5f},  {720, 0},
      {1e10f, -80},      {-1e10f, 80},       {123456789.0f, -168},  // held as 123456792
      {std::numeric_limits<float>::max(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapDegrees(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qor
