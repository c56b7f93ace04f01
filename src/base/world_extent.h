#pragma once
// The one rule for the numbers that reach the game or a file: finite, and within the world's
// extent. A place outside it, or a NaN, put into the game breaks the entity for good (the camera
// sent to NaN never comes back), and a file that holds one writes it again at every save.

#include <algorithm>
#include <cmath>

#include "base/angle.h"
#include "platform/game_types.h"

namespace qor {

inline constexpr float worldEdge = 20000;  // x and y, either way from the centre, in metres
inline constexpr float worldBottom = -500;
inline constexpr float worldTop = 3000;
// Wider hides than this are no hide of one object; past it a hide is kept to it.
inline constexpr float widestHide = 100;

// Whether every coordinate of `place` is a finite number.
inline bool finitePlace(Vec4 place) {
  return std::isfinite(place.x) && std::isfinite(place.y) && std::isfinite(place.z);
}

inline bool insideWorld(Vec4 place) {
  return finitePlace(place) && std::fabs(place.x) <= worldEdge && std::fabs(place.y) <= worldEdge &&
         place.z >= worldBottom && place.z <= worldTop;
}

// `place` brought to the world's nearest point; the fourth lane 0. Only for finite places.
inline Vec4 keptInsideWorld(Vec4 place) {
  return Vec4{std::clamp(place.x, -worldEdge, worldEdge), std::clamp(place.y, -worldEdge, worldEdge),
              std::clamp(place.z, worldBottom, worldTop), 0};
}

// A model's box, as a list gives it, in metres from its origin: finite, no larger than this any
// way, and its minimum nowhere above its maximum. Anything else is no box of a game's model (a list
// with 3e38 in it made copy tools lay copies at NaN), and the game's own box is used instead.
inline constexpr float widestModel = 1000;
inline bool plausibleBox(Vec4 low, Vec4 high) {
  const float lows[3] = {low.x, low.y, low.z}, highs[3] = {high.x, high.y, high.z};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(lows[i]) || !std::isfinite(highs[i]) || lows[i] > highs[i] ||
        std::fabs(lows[i]) > widestModel || std::fabs(highs[i]) > widestModel) {
      return false;
    }
  }
  return true;
}

// The rotation's angles wrapped into [-180, 180], a NaN or an infinity 0.
inline Vec4 keptRotation(Vec4 rotation) {
  return Vec4{wrapDegrees(rotation.x), wrapDegrees(rotation.y), wrapDegrees(rotation.z), 0};
}

}  // namespace qor
