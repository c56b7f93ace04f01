#pragma once
// The game's own forms of the values the editor passes to natives and the host.

#include <cstdint>

// A 64-bit model hash; 0 names no model.
using ModelKey = std::uint64_t;

// The game's 16-byte entity handle, passed to natives as two consecutive words.
// All-zero means none; every test checks both words.
struct EntityHandle {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;

  bool isZero() const { return lo == 0 && hi == 0; }
  friend bool operator==(const EntityHandle&, const EntityHandle&) = default;
};

// Positions and rotations in the game's 16-byte form: x, y, z and a fourth lane.
struct Vec4 {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;
};

// Degrees to radians, as the game converts (pi / 180 as a 32-bit float).
inline constexpr float degreeFactor = 0.017453292f;

enum class ItemKind : std::int32_t { prop = 0, vehicle = 1, ped = 2 };

static_assert(sizeof(EntityHandle) == 16);
static_assert(sizeof(Vec4) == 16);
