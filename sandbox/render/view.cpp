#include <cmath>

#include "render/internal.h"
#include "world/cameras.h"
#include "world/world.h"

namespace qor::sandbox {

View viewOf(const sim::World& world, int width, int height) {
  const sim::Cameras& cameras = world.cameras();
  Vec4 position = cameras.renderedPosition();
  Vec4 rotation = cameras.renderedRotation();
  float fov = cameras.renderedFov();
  // The overlay falls back to 50 for a field of view it can't use; so must the picture.
  if (!(fov > 1 && fov < 170)) fov = 50;
  float p = rotation.x * degreeFactor;
  float y = rotation.z * degreeFactor;
  View v;
  v.eye = {position.x, position.y, position.z};
  v.forward = {-std::sin(y) * std::cos(p), std::cos(y) * std::cos(p), std::sin(p)};
  v.right = {std::cos(y), std::sin(y), 0};
  v.up = {std::sin(y) * std::sin(p), -std::cos(y) * std::sin(p), std::cos(p)};
  v.tanHalfFov = std::tan(fov * 0.5f * degreeFactor);
  v.width = width;
  v.height = height;
  v.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
  return v;
}

}  // namespace qor::sandbox
