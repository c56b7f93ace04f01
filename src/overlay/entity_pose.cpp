/*
 * Works out an entity's sines and cosines once, so that each offset placed in the world afterwards
 * costs only multiplications and additions.
 */
#include "overlay/entity_pose.h"

#include <cmath>
#include <numbers>

#include "bridge/entity.h"
#include "platform/natives.h"

namespace qor {

EntityPose poseOf(Vec4 position, Vec4 rotationDegrees) {
  const double toRadians = std::numbers::pi / 180;
  const double pitch = rotationDegrees.x * toRadians;
  const double roll = rotationDegrees.y * toRadians;
  const double yaw = rotationDegrees.z * toRadians;
  // Filled by position: the values must keep the order of the struct's fields, sine before cosine
  // for each angle.
  return EntityPose{Vec4{position.x, position.y, position.z, 0},
                    std::sin(pitch), std::cos(pitch), std::sin(roll), std::cos(roll),
                    std::sin(yaw),   std::cos(yaw)};
}

EntityPose readEntityPose(EntityHandle entity) {
  Vec4 position = natives::entityPosition(entity);
  return poseOf(position, entityRotationDegrees(entity));
}

Vec4 poseToWorld(const EntityPose& pose, Vec4 offset) {
  double x = offset.x, y = offset.y, z = offset.z;
  const double rolledX = x * pose.cosRoll + z * pose.sinRoll;
  const double rolledZ = -x * pose.sinRoll + z * pose.cosRoll;
  // Stored only now, since rolledZ too needs x from before the roll; the pitch below does the
  // same.
  x = rolledX;
  z = rolledZ;
  const double pitchedY = y * pose.cosPitch - z * pose.sinPitch;
  const double pitchedZ = y * pose.sinPitch + z * pose.cosPitch;
  y = pitchedY;
  z = pitchedZ;
  // With yaw 90 and no other turn, offset (1, 0, 0) becomes (0, 1, 0); z stays as pitched.
  const double yawedX = x * pose.cosYaw - y * pose.sinYaw;
  const double yawedY = x * pose.sinYaw + y * pose.cosYaw;
  return Vec4{static_cast<float>(pose.position.x + yawedX),
              static_cast<float>(pose.position.y + yawedY),
              static_cast<float>(pose.position.z + z), 0};
}

}  // namespace qor
