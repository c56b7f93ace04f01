#include "editor/adopt.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/world_extent.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/pick.h"
#include "editor/edits.h"
#include "platform/natives.h"
#include "storage/catalogue.h"

namespace qor {
namespace {

// The game counts no more seats than this behind the driver.
constexpr int seatLimit = 15;
// Passenger seats count from 0, so a seat count of 3 makes the loop visit -1, 0, 1 and 2.
constexpr int driverSeat = -1;
constexpr float hideRadius = 1.5f;

// A negative index means the catalogue lacks the key, and the name becomes the key in 16 hex
// digits: 0x1A2B gives "0x0000000000001A2B".
std::string modelName(ModelKey key) {
  std::int32_t index = findCatalogueIndex(key);
  if (index >= 0) return catalogue()[static_cast<std::size_t>(index)].model;
  return formatText("0x%016llX", static_cast<unsigned long long>(key));
}

// Everyone aboard but the players, driver first; false when a player is aboard.
bool collectOccupants(EntityHandle vehicle, EntityHandle player,
                      std::vector<EntityHandle>& occupants) {
  int seats = std::clamp(natives::seatCount(vehicle), 0, seatLimit);
  for (int seat = driverSeat; seat < seats; ++seat) {
    EntityHandle occupant = natives::pedInSeat(vehicle, seat);
    if (occupant.isZero() || !natives::entityExists(occupant)) continue;
    // `occupants` may be partly filled at this point; the caller drops it on false.
    if (occupant == player || natives::isPlayer(occupant)) return false;
    occupants.push_back(occupant);
  }
  return true;
}

}  // namespace

std::uint32_t takeOverEntity(EntityHandle entity) {
  if (entity.isZero() || !natives::entityExists(entity)) return 0;
  EntityHandle player = natives::playerPed();
  if (entity == player) return 0;
  // Read before anyone is made to get out: an object the world's rule can't hold stays the game's.
  const Vec4 at = natives::entityPosition(entity);
  if (!insideWorld(at)) {
    notify("that one stands outside the world the editor edits");
    return 0;
  }

  ItemKind kind = ItemKind::prop;
  if (natives::isPed(entity)) {
    if (natives::isPlayer(entity)) {
      notify("that's a player");
      return 0;
    }
    kind = ItemKind::ped;
  } else if (natives::isVehicle(entity)) {
    std::vector<EntityHandle> occupants;
    if (!collectOccupants(entity, player, occupants)) {
      notify("a player is in it");
      return 0;
    }
    for (EntityHandle occupant : occupants) natives::leaveVehicle(occupant);
    if (!occupants.empty()) {
      log("took a vehicle with %zu people in it: they got out", occupants.size());
    }
    kind = ItemKind::vehicle;
  }

  MapItem item;
  item.id = takeNextId();
  item.kind = kind;
  item.key = natives::entityModel(entity);
  item.model = modelName(item.key);
  item.position = Vec4{at.x, at.y, at.z, 0};
  // Read before the probe turns it; converted once the unit is known.
  Vec4 turned = natives::entityRotation(entity);
  item.invincible = kind == ItemKind::prop ? 0 : 1;
  item.adopted = 1;
  item.homePosition = item.position;
  item.entity = entity;

  // Kept, or the game may clear it away once nobody looks; a ped would wander off.
  natives::keepEntity(entity);
  if (kind == ItemKind::ped) {
    natives::pedSettingA(entity);
    natives::pedSettingB(entity);
  }
  probeRotationUnits(entity);
  auto degrees = [](float v) {
    return rotationUnits() == RotationUnits::degrees ? v : v / degreeFactor;
  };
  item.rotation = Vec4{degrees(turned.x), degrees(turned.y), degrees(turned.z), 0};
  applyItem(item);
  addAdoptedItem(item);
  notify("%s is now part of your map (Ctrl+Z / Start gives it back)", item.model.c_str());
  log("took over the game's %s %s", kindWord(kind), item.model.c_str());
  return item.id;
}

void hideLookedAtObject() {
  EntityHandle entity = pick().hoverWorldEntity;
  if (entity.isZero() || !natives::entityExists(entity)) {
    notify("look at a world object first (the crosshair turns blue)");
    return;
  }
  ModelKey key = natives::entityModel(entity);
  Vec4 at = natives::entityPosition(entity);
  std::string name = modelName(key);
  hideWorldObject(HiddenObject{name, key, at, hideRadius});
  notify("hid world object %s (saved with the map)", name.c_str());
}

}  // namespace qor
