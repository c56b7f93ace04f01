#pragma once
// The grid and angle snapping the settings choose, shared by placing, moving and turning.

#include <cstdint>

namespace qor {

// The step of the `grid` setting's index (in gridSteps, metres) and of the `angle` setting's (in
// angleSteps, degrees); 0 for an index outside the table.
float gridStep(std::int32_t index);
float angleStep(std::int32_t index);
// The steps the settings choose now.
float currentGridStep();
float currentAngleStep();

// The nearest multiple of `step`, halves away from zero; `value` itself when step is 0.
float snapTo(float value, float step);

}  // namespace qor
