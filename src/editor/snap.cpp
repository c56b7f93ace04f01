/*
 * Turns a settings index into a step and rounds values to multiples of it; index 0 or one outside
 * the table gives step 0, which turns snapping off.
 */
#include "editor/snap.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#include "storage/settings.h"

namespace qor {
namespace {

constexpr float gridSteps[] = {0, 0.05f, 0.1f, 0.25f, 0.5f, 1, 2, 5};
constexpr float angleSteps[] = {0, 1, 5, 15, 45, 90};

template <std::size_t size>
float stepAt(const float (&steps)[size], std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < size ? steps[index] : 0;
}

}  // namespace

float gridStep(std::int32_t index) { return stepAt(gridSteps, index); }
float angleStep(std::int32_t index) { return stepAt(angleSteps, index); }
float currentGridStep() { return gridStep(settings().grid); }
float currentAngleStep() { return angleStep(settings().angle); }

float snapTo(float value, float step) {
  // Negated so that a NaN step also returns the value unchanged, as 0 and negatives do.
  if (!(step > 0)) return value;
  // std::round takes halves away from zero.
  return static_cast<float>(std::round(static_cast<double>(value) / step) * step);
}

}  // namespace qor
