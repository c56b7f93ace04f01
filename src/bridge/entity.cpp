/*
 * Carries map items over to live game entities: writes their settings, converts angles, deletes
 * entities and measures models. One file-level state holds the rotation unit, the measured boxes
 * and the entities still awaiting deletion. probeRotationUnits has to settle the unit before
 * rotations can be in degrees; until then every conversion assumes radians. A deletion the game
 * refuses passes from deleteOrLeaveBehind to that waiting list, which retryLeftBehind works
 * through on later frames.
 */
#include "bridge/entity.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "base/angle.h"
#include "base/log.h"
#include "platform/natives.h"
#include "storage/catalogue.h"

namespace qor {
namespace {

struct BoundsRecord {
  Vec4 min, max;
};

// From load to unload.
struct EntityState {
  // Settled once by the probe, then kept.
  RotationUnits units = RotationUnits::unknown;
  // Only grows; failures are kept too, with zero boxes, so a bad model is asked once. Looked up
  // every frame per item by the pick, hence the hash map.
  std::unordered_map<ModelKey, BoundsRecord> boundsCache;
  // Entities the editor let go of while the game kept them in the world: nobody's, so never
  // saved nor deletable through the map, and deleted here once the game allows.
  std::vector<EntityHandle> leftBehind;
  double nextRetry = 0;
  bool told = false;  // the user heard of the ones left now; again once the list has emptied
};
EntityState state;

// An unknown unit takes the radians branch: 90 degrees becomes about 1.571.
float toGameUnits(float degrees) {
  return state.units == RotationUnits::degrees ? degrees : degrees * degreeFactor;
}

float toDegrees(float value) {
  return state.units == RotationUnits::degrees ? value : value / degreeFactor;
}

// Infinity and NaN have every exponent bit set.
bool finiteBits(float value) { return (std::bit_cast<std::uint32_t>(value) & 0x7F800000) != 0x7F800000; }

// Each axis needs a positive extent under 80, so a flat box with min.z equal to max.z is refused.
// NaN fails the ordered comparisons too.
bool validBox(const Vec4& min, const Vec4& max) {
  if (!finiteBits(min.x) || !finiteBits(max.x)) return false;
  if (!(min.x < max.x && min.y < max.y && min.z < max.z)) return false;
  return max.x - min.x < 80 && max.y - min.y < 80 && max.z - min.z < 80;
}

// In seconds; the log text in deleteOrLeaveBehind spells this value out, so change both together.
constexpr double retryInterval = 2.0;

bool heldByAnItem(EntityHandle entity) {
  const std::vector<MapItem>& items = mapDocument().items;
  return std::any_of(items.begin(), items.end(),
                     [entity](const MapItem& item) { return item.entity == entity; });
}

}  // namespace

RotationUnits rotationUnits() { return state.units; }

void resetEntity() { state = EntityState{}; }

void applyItem(const MapItem& item) {
  if (!entityAlive(item.entity)) return;
  natives::setEntityPosition(item.entity, item.position);
  setEntityRotation(item.entity, item.rotation.x, item.rotation.y, item.rotation.z);
  natives::freezeEntity(item.entity, item.frozen != 0);
  if (!item.frozen && item.kind == ItemKind::prop) natives::wakePhysics(item.entity);
  natives::setEntityCollision(item.entity, item.collision != 0, true);
  natives::setEntityVisible(item.entity, item.visible != 0);
  natives::setEntityInvincible(item.entity, item.invincible != 0);
  // Derived from the same flag as the line above, so the two settings can't disagree.
  natives::setEntityCanBeDamaged(item.entity, item.invincible == 0);
}

void setEntityRotation(EntityHandle entity, float pitch, float roll, float yaw) {
  natives::setEntityRotation(entity,
                             Vec4{toGameUnits(pitch), toGameUnits(roll), toGameUnits(yaw), 0});
}

Vec4 entityRotationDegrees(EntityHandle entity) {
  Vec4 r = natives::entityRotation(entity);
  // Wrapping comes after the conversion because wrapDegrees expects degrees, not the game's raw
  // value.
  return Vec4{wrapDegrees(toDegrees(r.x)), wrapDegrees(toDegrees(r.y)), wrapDegrees(toDegrees(r.z)),
              0};
}

bool deleteEntity(EntityHandle& entity) {
  if (entity.isZero()) return true;
  if (!natives::entityExists(entity)) {
    entity = EntityHandle{};
    return true;
  }
  if (entity == natives::playerPed()) return false;
  natives::keepEntity(entity);
  // The delete natives take a pointer and may overwrite the handle; the original is still needed
  // for the existence checks below.
  EntityHandle copy = entity;
  if (natives::isPed(entity)) {
    natives::deletePed(&copy);
  } else if (natives::isVehicle(entity)) {
    natives::deleteVehicle(&copy);
  } else {
    natives::deleteObject(&copy);
  }
  // Whatever its type, an entity that survived gets a second attempt as a plain object.
  if (natives::entityExists(entity)) {
    EntityHandle fresh = entity;
    natives::deleteObject(&fresh);
  }
  if (natives::entityExists(entity)) return false;
  entity = EntityHandle{};
  return true;
}

void deleteOrLeaveBehind(EntityHandle entity) {
  // deleteEntity also returns false for the player's ped, so the second test keeps it off the
  // retry list.
  if (deleteEntity(entity) || entity == natives::playerPed()) return;
  if (std::find(state.leftBehind.begin(), state.leftBehind.end(), entity) !=
      state.leftBehind.end()) {
    return;
  }
  // Only the first entry starts the timer and logs; later ones join the wait already running.
  if (state.leftBehind.empty()) {
    state.nextRetry = clockSeconds() + retryInterval;
    log("map: the game kept an entity it was told to delete; trying again every 2 s");
  }
  state.leftBehind.push_back(entity);
}

void retryLeftBehind(double now) {
  if (state.leftBehind.empty() || now < state.nextRetry) return;
  // Counted from now rather than from the missed due time, so a long pause brings one attempt, not
  // a burst.
  state.nextRetry = now + retryInterval;
  // One taken into the map again is the map's once more; the others go if the game lets them.
  std::erase_if(state.leftBehind, [](EntityHandle entity) {
    // The order matters: testing the map first drops a held entity from the list before
    // deleteEntity could remove it from the world.
    return heldByAnItem(entity) || deleteEntity(entity);
  });
  if (state.leftBehind.empty()) {
    state.told = false;
    return;
  }
  if (state.told) return;
  state.told = true;
  notify("%zu removed object(s) the game won't delete stay in the world, outside the map; deleted "
         "as soon as the game allows",
         state.leftBehind.size());
}

const std::vector<EntityHandle>& leftBehindEntities() { return state.leftBehind; }

bool entityAlive(EntityHandle entity) {
  return !entity.isZero() && natives::entityExists(entity);
}

ModelKey entityModel(EntityHandle entity) {
  return entity.isZero() ? 0 : natives::entityModel(entity);
}

bool modelBounds(ModelKey key, Vec4& min, Vec4& max) {
  if (std::int32_t index = findCatalogueIndex(key); index >= 0) {
    const CatalogueEntry& entry = catalogue()[static_cast<std::size_t>(index)];
    if (entry.hasBounds) {
      min = entry.boundsMin;
      max = entry.boundsMax;
      return true;
    }
  }
  if (auto it = state.boundsCache.find(key); it != state.boundsCache.end()) {
    min = it->second.min;
    max = it->second.max;
    // A cached failure has zero corners, and 0 < 0 gives false; a valid box passed this same test
    // before it was stored.
    return min.x < max.x;
  }
  // Zeroed first, so if the native writes nothing the box fails validBox instead of showing the
  // caller's old values.
  min = Vec4{};
  max = Vec4{};
  natives::modelDimensions(key, &min, &max);
  bool valid = validBox(min, max);
  if (valid) {
    min.w = 0;
    max.w = 0;
  } else {
    min = Vec4{};
    max = Vec4{};
  }
  state.boundsCache.emplace(key, BoundsRecord{min, max});
  return valid;
}

void probeRotationUnits(EntityHandle entity) {
  if (state.units != RotationUnits::unknown || !entityAlive(entity)) return;
  natives::setEntityRotation(entity, Vec4{0, 0, 1.0f, 0});
  float heading = natives::entityHeading(entity);
  // The heading is compared in radians: a yaw of 1.0 reads near 1.0 if the game took radians, or
  // near 0.0175 if it took degrees. A heading of 0 matches neither, so an entity that didn't turn
  // leaves the unit unknown and a later call probes again.
  if (std::fabs(heading - 1.0f) < 0.05f) {
    state.units = RotationUnits::radians;
  } else if (std::fabs(heading - degreeFactor) < 0.01f) {
    state.units = RotationUnits::degrees;
  }
  const char* word = state.units == RotationUnits::degrees   ? "degrees"
                     : state.units == RotationUnits::radians ? "radians"
                                                             : "unknown (radians assumed)";
  log("entity rotation units: heading %.4f after yaw 1.0 -> %s", heading, word);
}

}  // namespace qor
