#pragma once
// An entity's place and turn read from the game once, so that several points of its own frame
// (a box's corners, the tips of its axes) cost no further natives.

#include "platform/game_types.h"

namespace qor {

// The entity's position and the sines and cosines of its pitch, roll and yaw.
struct EntityPose {
  Vec4 position;
  double sinPitch = 0, cosPitch = 1, sinRoll = 0, cosRoll = 1, sinYaw = 0, cosYaw = 1;
};

// The pose of an entity at `position` turned (pitch, roll, yaw) in degrees.
EntityPose poseOf(Vec4 position, Vec4 rotationDegrees);

// Reads the entity's position and rotation: two natives, whichever unit the game turns in.
EntityPose readEntityPose(EntityHandle entity);

// `offset` in the entity's own frame, in the world, as the game's offset-to-world call places it:
// turned by roll about y, then pitch about x, then yaw about z, and moved to the position.
Vec4 poseToWorld(const EntityPose& pose, Vec4 offset);

}  // namespace qor
