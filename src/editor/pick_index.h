#pragma once
// Where the placed items stand, kept from pick to pick for the crosshair pick alone, so that a
// pick looks only at the items that may lie near its ray and asks the game only about those.
// A frozen item stands where the editor wrote it. The game may move any other, so for each of
// those the index keeps where it was last seen and when, and widens that by how far it can have
// gone since; each is asked again every few picks, and whenever its widened reach meets a ray.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/game_types.h"

namespace qor {

// How far from the camera an item's origin may be and still be picked, in metres.
inline constexpr double pickSearchRadius = 400;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
inline Vec3 v3(Vec4 v) { return Vec3{v.x, v.y, v.z}; }
inline Vec3 sub(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double length(Vec3 v) { return std::sqrt(dot(v, v)); }

// An item's box along its own axes, widened, and the radius around its origin that holds the box
// however the entity is turned.
struct ItemBox {
  double low[3];
  double high[3];
  double reach;
};
ItemBox measureItemBox(ModelKey key);

// Whether the ray from `from` along `direction` comes within `radius` of `centre` before
// `limit`. A box the ray enters before `limit` lies within its reach of the entity's origin.
bool rayPassesNear(Vec3 centre, Vec3 from, Vec3 direction, double limit, double radius);

// Brings the index up to the document's items at `now` (seconds of clockSeconds), then asks the
// game where a share of the unfrozen items stand, so that each is seen again every few calls.
void updatePickIndex(double now);

// The items that may lie near the ray from `from` to `from + limit * direction` at `now`, as
// indexes into the map's items, ascending: a filed frozen item only when mayBeNearRay, with
// `limit`, would pass it. Valid until the next call.
const std::vector<std::uint32_t>& pickCandidates(Vec3 from, Vec3 direction, double limit,
                                                 double now);

// Whether, by what the index knows and with no call to the game, the item at index `at`, whose
// box reaches `reach` from its origin, may have its origin within pickSearchRadius of `from` and
// a box the ray enters before `until`; true for an item it knows nothing of.
bool mayBeNearRay(std::uint32_t at, Vec3 from, Vec3 direction, double until, double reach,
                  double now);

// The game has said that the entity of the unfrozen item at index `at` stands at `position`.
void noteItemSeen(std::uint32_t at, Vec3 position, double now);

void resetPickIndex();

}  // namespace qor
