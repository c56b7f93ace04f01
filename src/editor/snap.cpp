/*
 * Turns the settings' grid and angle indices into step sizes and rounds values to their multiples;
 * a bad index gives step 0, which snapTo takes as no snapping.
 */
#include "editor/snap.h"

#include <cmath>
#include <cstddef>

#include "storage/settings.h"

namespace qor {
namespace {

template <std::size_t size>
float stepAt(const SnapStep (&steps)[size], std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < size ? steps[index].size : 0;
}

}  // namespace

float gridStep(std::int32_t index) { return stepAt(gridSteps, index); }
float angleStep(std::int32_t index) { return stepAt(angleSteps, index); }
float currentGridStep() { return gridStep(settings().grid); }
float currentAngleStep() { return angleStep(settings().angle); }

float snapTo(float value, float step) {
  // Written negated so a NaN step also returns here; with step 0.5, 1.3 goes on to become 1.5.
  if (!(step > 0)) return value;
  // std::round takes halves away from zero.
  return static_cast<float>(std::round(static_cast<double>(value) / step) * step);
}

}  // namespace qor
