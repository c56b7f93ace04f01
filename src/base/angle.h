#pragma once
// The one wrap for angles, above all those read from the game: its camera and entity rotations
// may come back as infinity or NaN, and a stepping wrap never ends on those (nor on huge values,
// where subtracting 360 changes nothing).

#include <cmath>

namespace qor {

// `degrees` brought into [-180, 180] by whole turns (180 and -180 stay as they are); a value that
// is not finite is 0.
inline float wrapDegrees(float degrees) {
  if (degrees >= -180 && degrees <= 180) return degrees;  // most angles, without fmod
  if (!std::isfinite(degrees)) return 0;
  float wrapped = std::fmod(degrees, 360.0f);  // exact, in (-360, 360)
  if (wrapped > 180) wrapped -= 360;
  if (wrapped < -180) wrapped += 360;
  return wrapped;
}

}  // namespace qor
