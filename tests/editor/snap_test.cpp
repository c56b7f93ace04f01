#include "editor/snap.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Halves go away from zero on both sides; a rounding toward even would put 0.25 on 0 with a 0.5 m grid.
TEST(Snap, TakesTheNearestMultipleWithHalvesAwayFromZero) {
  struct Case {
    float value, step, snapped;
  } cases[] = {
      {0.25f, 0.5f, 0.5f}, {-0.25f, 0.5f, -0.5f}, {0.24f, 0.5f, 0},   {2.5f, 1, 3},
      {-2.5f, 1, -3},      {7.4f, 5, 5},          {-100, 90, -90},    {-80, 45, -90},
      {3.3f, 0, 3.3f},     {1.0f, 0.1f, 1.0f},    {0.075f, 0.05f, 0.1f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(snapTo(c.value, c.step), c.snapped) << c.value << " to " << c.step;
  }
}

TEST(Snap, TheSettingsIndexesNameTheTablesSteps) {
  EXPECT_EQ(gridStep(0), 0);
  EXPECT_FLOAT_EQ(gridStep(1), 0.05f);
  EXPECT_EQ(gridStep(7), 5);
  EXPECT_EQ(gridStep(8), 0) << "outside the table: off";
  EXPECT_EQ(gridStep(-1), 0);
  EXPECT_EQ(angleStep(3), 15);
  EXPECT_EQ(angleStep(5), 90);
  EXPECT_EQ(angleStep(6), 0);
}

}  // namespace
}  // namespace qor
