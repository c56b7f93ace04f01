#include "world/demo_yard.h"

#include "world/geometry.h"
#include "world/world.h"

namespace sim {
namespace {

// Metres and degrees; props and vehicles stand on their z, peds on z − 1 (their middle).
struct Placed {
  std::string_view model;
  float x, y, z, yawDegrees;
};

constexpr Placed yardObjects[] = {
    // Ahead of the player: a barrel on a crate, and more barrels beside them.
    {"prop_crate_01", 0, 6, 0, 0},
    {demoYard::barrel, demoYard::barrelPosition.x, demoYard::barrelPosition.y,
     demoYard::barrelPosition.z, 0},
    {"prop_barrel_wide_01", 1.5f, 6.2f, 0, 0},
    {"prop_barrel_clean_01", 1.4f, 7.3f, 0, 0},
    {"prop_barrel_low_02", 2.3f, 6.9f, 0, 0},
    // Crates on the left, one stacked.
    {"prop_crate_01", -2.5f, 7, 0, 0},
    {"prop_crate_old_01", -2.5f, 8.3f, 0, 0},
    {"prop_crate_black_01", -2.5f, 7, 1, 0},
    // The fence closing the back of the yard, and its two sides.
    {"prop_fence_old_02", -5.55f, 18, 0, 0},
    {"prop_fence_old_02", -1.85f, 18, 0, 0},
    {"prop_fence_old_02", 1.85f, 18, 0, 0},
    {"prop_fence_old_02", 5.55f, 18, 0, 0},
    {"prop_fence_old_02", -7.45f, 16.1f, 0, 90},
    {"prop_fence_old_02", 7.45f, 16.1f, 0, 90},
    // A cone line, a bench and a barrier.
    {"prop_cone_01", -4, 2, 0, 0},
    {"prop_cone_01", -4, 3.2f, 0, 0},
    {"prop_cone_01", -4, 4.4f, 0, 0},
    {"prop_bench_01", -5, 11, 0, 90},
    {"prop_barrier_01", 4, 15.5f, 0, 0},
    // Parked vehicles.
    {"veh_hatch", -6, 6, 0, 0},
    {"veh_van", 5, 10, 0, 180},
    {"veh_bike", -3.5f, 13, 0, 30},
    // Outside the right fence, the bus; its people follow.
    {demoYard::bus, 11, 8, 0, 0},
    // Peds standing about.
    {"ped_worker", -1.5f, 11, 1, 180},
    {"ped_jogger", 2.5f, 13, 1, -90},
};

struct Seated {
  std::string_view model;
  int seat;  // −1 the driver
};

constexpr Seated busPeople[] = {
    {"ped_worker", -1}, {"ped_jogger", 0}, {"ped_worker_zenvo", 1}, {"ped_worker", 2}};

struct Block {
  Vec4 min, max;
};

constexpr Block yardBuildings[] = {
    {{-18, 2, 0, 0}, {-10, 22, 7, 0}},      // the warehouse on the left
    {{8.5f, 16, 0, 0}, {13, 21, 3.5f, 0}},  // a shed behind the bus
    {{-6, 23, 0, 0}, {6, 31, 9, 0}},        // the office behind the back fence
};

bool sameBox(const Building& a, const Block& b) {
  return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
         a.max.y == b.max.y && a.max.z == b.max.z;
}

const ModelInfo* knownModel(const World& world, std::string_view name, std::string& error) {
  const ModelInfo* model = world.model(gameModelKey(name));
  if (!model) {
    error = "the game knows no model " + std::string(name) +
            " (the yard needs the sample model lists loaded)";
  }
  return model;
}

}  // namespace

bool buildDemoYard(World& world, std::string& error) {
  for (const Building& standing : world.geometry().buildings()) {
    if (sameBox(standing, yardBuildings[0])) {
      error = "the yard is already built";
      return false;
    }
  }
  // Every model checked before anything is placed, so a failure leaves the world as it was.
  for (const Placed& placed : yardObjects) {
    if (!knownModel(world, placed.model, error)) return false;
  }
  const int busSeats = world.model(gameModelKey(demoYard::bus))->seats;
  for (const Seated& seated : busPeople) {
    const ModelInfo* model = knownModel(world, seated.model, error);
    if (!model) return false;
    if (model->type != EntityType::ped || seated.seat >= busSeats) {
      error = "the bus can't seat " + std::string(seated.model) + " in seat " +
              std::to_string(seated.seat);
      return false;
    }
  }

  const double unitsPerDegree = radiansPerUnit(RotationUnit::degrees) /
                                radiansPerUnit(world.rotationUnit());
  EntityHandle bus;
  for (const Placed& placed : yardObjects) {
    const ModelInfo& model = *world.model(gameModelKey(placed.model));
    Vec4 rotation{0, 0, static_cast<float>(placed.yawDegrees * unitsPerDegree), 0};
    EntityHandle made = world.addGameEntity(model.type, model.key,
                                            Vec4{placed.x, placed.y, placed.z, 0}, rotation);
    if (placed.model == demoYard::bus) bus = made;
  }
  const Vec4 busPosition = world.find(bus)->position;
  for (const Seated& seated : busPeople) {
    EntityHandle ped =
        world.addGameEntity(EntityType::ped, gameModelKey(seated.model), busPosition);
    world.seatPed(bus, ped, seated.seat);
  }
  for (const Block& block : yardBuildings) world.geometry().addBuilding(block.min, block.max);
  return true;
}

bool buildWorld(World& world, std::string_view name, std::string& error) {
  if (name == "empty") return true;
  if (name == "yard") return buildDemoYard(world, error);
  error = "no world named " + std::string(name) + " (empty or yard)";
  return false;
}

}  // namespace sim
