#pragma once
// Many copies of the primary selected item at once: a line of copies each its own size apart, a
// ring around a centre behind the item, or a grid filling an area. Copies are laid out along the
// item's own axes, created by jobs and undone together as one step.

#include <cstdint>

namespace qor {

enum class LineDirection : std::int32_t { sideways = 0, forward = 1, up = 2 };

// The range each parameter is kept within, as the page offers it.
template <typename T>
struct CopyToolRange {
  T low;
  T high;
  T step;
};
inline constexpr CopyToolRange<std::int32_t> lineCopiesRange{1, 100, 1};
inline constexpr CopyToolRange<float> gapRange{-5.0f, 20.0f, 0.05f};
inline constexpr CopyToolRange<std::int32_t> circleCountRange{3, 120, 1};
inline constexpr CopyToolRange<float> circleRadiusRange{0.5f, 200.0f, 0.5f};
inline constexpr CopyToolRange<std::int32_t> gridSideRange{1, 30, 1};  // rows and columns

// The tools' parameters, as the Copy Tools page edits them.
struct CopyToolParams {
  std::int32_t lineCopies = 5;  // the source not counted
  LineDirection lineDirection = LineDirection::sideways;
  float gap = 0;  // metres added to the model's size between copies of a line or grid; < 0 overlaps
  std::int32_t circleCount = 8;  // around the ring, the source included
  float circleRadius = 5;
  bool faceCentre = true;        // each copy turns with the ring; off: all keep the source's yaw
  std::int32_t gridRows = 3;     // along the source's forward axis, its own row included
  std::int32_t gridColumns = 3;  // along its sideways axis, its own column included
};

const CopyToolParams& copyToolParams();
// Puts the values in force, each kept within the range the page offers.
void setCopyToolParams(const CopyToolParams& params);
void resetCopyTools();

// Each works on the first selected item ("select an item first" without one) and records every
// copy it makes as one undo step. The copies are not selected.
void makeLine();
void makeCircle();
void makeGrid();

}  // namespace qor
