#pragma once
// A fence piece 2 m long along its own X axis, for the tests of copies laid out by a model's size.

#include <string>
#include <string_view>

#include "world/models.h"
#include "world/world.h"

namespace qor::testing {

inline constexpr std::string_view twoMetreFence = "prop_fence_2m";

inline void addTwoMetreFence(sim::World& world) {
  sim::ModelInfo piece;
  piece.key = sim::gameModelKey(twoMetreFence);
  piece.name = std::string(twoMetreFence);
  piece.min = Vec4{-1, -0.25f, 0, 0};
  piece.max = Vec4{1, 0.25f, 1.2f, 0};
  world.addModel(piece);
}

}  // namespace qor::testing
