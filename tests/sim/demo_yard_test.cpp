#include "world/demo_yard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "host/host.h"
#include "storage/catalogue.h"
#include "storage/files.h"
#include "world/cameras.h"
#include "world/geometry.h"
#include "world/model_lists.h"
#include "world/world.h"

// The demo yard: what it holds, that it stands as a real yard would, and when it refuses.

namespace sim {
namespace {

World& worldWithLists() {
  resetHost();
  World& world = host().world();
  loadModelLists(world, buildDataFolder());
  return world;
}

World& yard() {
  World& world = worldWithLists();
  std::string error;
  EXPECT_TRUE(buildDemoYard(world, error)) << error;
  return world;
}

std::string nameOf(const World& world, const Entity& entity) {
  const ModelInfo* model = world.model(entity.model);
  return model ? model->name : "?";
}

// The entity's box in the world, as wide as its turned corners reach.
struct Box {
  Vec4 min, max;
};

Box worldBox(const World& world, const Entity& entity) {
  const ModelInfo& model = *world.model(entity.model);
  Box box{{1e9f, 1e9f, 1e9f, 0}, {-1e9f, -1e9f, -1e9f, 0}};
  for (int corner = 0; corner < 8; ++corner) {
    Vec4 offset{corner & 1 ? model.max.x : model.min.x, corner & 2 ? model.max.y : model.min.y,
                corner & 4 ? model.max.z : model.min.z, 0};
    Vec4 p = world.offsetToWorld(entity, offset);
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z), 0};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z), 0};
  }
  return box;
}

constexpr float slack = 0.01f;  // touching is fine; a centimetre into each other is not

bool overlap(const Box& a, const Box& b) {
  return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
         b.min.y < a.max.y - slack && a.min.z < b.max.z - slack && b.min.z < a.max.z - slack;
}

bool over(const Box& top, const Box& below) {
  float x = (top.min.x + top.max.x) / 2, y = (top.min.y + top.max.y) / 2;
  return x >= below.min.x && x <= below.max.x && y >= below.min.y && y <= below.max.y &&
         std::fabs(top.min.z - below.max.z) < slack;
}

// Something of each kind a user tries the editor on, all of it the game's own: a yard the
// editor could only take over if nothing of it were kept by a script already.
TEST(DemoYard, HoldsSomethingOfEachKindAllOfItTheGames) {
  World& world = yard();
  struct Case {
    const char* part;  // of the model name
    EntityType type;
    int least;
  } cases[] = {
      {"crate", EntityType::object, 3}, {"barrel", EntityType::object, 3},
      {"fence", EntityType::object, 3}, {"cone", EntityType::object, 2},
      {"veh_", EntityType::vehicle, 3}, {"ped_", EntityType::ped, 2},
  };
  for (const Case& c : cases) {
    int found = 0;
    for (const Entity* entity : world.entities()) {
      if (entity->player || entity->type != c.type) continue;
      if (nameOf(world, *entity).find(c.part) != std::string::npos) ++found;
    }
    EXPECT_GE(found, c.least) << c.part;
  }
  for (const Entity* entity : world.entities()) {
    if (entity->player) continue;
    EXPECT_TRUE(entity->placedByGame) << nameOf(world, *entity);
    EXPECT_FALSE(entity->kept) << nameOf(world, *entity);
  }
  EXPECT_GE(world.geometry().buildings().size(), 2u);
}

// A user copies what the yard holds by its catalogue row: a model the editor's lists don't offer
// would be taken over but never found again in the menus.
TEST(DemoYard, EveryModelInItIsInTheEditorsCatalogue) {
  World& world = yard();
  qor::Catalogue lists = qor::readCatalogue(qor::toUtf16(buildDataFolder()));
  for (const Entity* entity : world.entities()) {
    if (entity->player) continue;
    bool listed = std::any_of(lists.entries.begin(), lists.entries.end(),
                              [&](const qor::CatalogueEntry& e) { return e.key == entity->model; });
    EXPECT_TRUE(listed) << nameOf(world, *entity);
  }
}

// The bus carries a driver and passengers of the game's, each in a seat of its own.
TEST(DemoYard, TheBusHasADriverAndPassengers) {
  World& world = yard();
  const Entity* bus = nullptr;
  for (const Entity* entity : world.entities()) {
    if (nameOf(world, *entity) == demoYard::bus) bus = entity;
  }
  ASSERT_NE(bus, nullptr);
  EXPECT_TRUE(world.exists(world.pedInSeat(*bus, -1)));
  int passengers = 0;
  for (int seat = 0; seat < world.seatCount(*bus); ++seat) {
    EntityHandle ped = world.pedInSeat(*bus, seat);
    if (!world.exists(ped)) continue;
    ++passengers;
    EXPECT_EQ(world.find(ped)->vehicle, bus->handle);
    EXPECT_EQ(world.find(ped)->seat, seat);
  }
  EXPECT_GE(passengers, 2);
}

// A layout typo would leave a crate floating, a barrel inside a van or a fence in a wall, and the
// editor's ground snap and picks would then show the yard's fault as the editor's.
TEST(DemoYard, EverythingStandsOnSomethingAndNothingOverlaps) {
  World& world = yard();
  std::vector<std::pair<const Entity*, Box>> standing;
  for (const Entity* entity : world.entities()) {
    if (entity->player || world.exists(entity->vehicle)) continue;
    standing.push_back({entity, worldBox(world, *entity)});
  }
  std::vector<Box> buildings;
  for (const Building& b : world.geometry().buildings()) buildings.push_back({b.min, b.max});

  for (std::size_t i = 0; i < standing.size(); ++i) {
    const auto& [entity, box] = standing[i];
    std::string name = nameOf(world, *entity);
    bool supported = std::fabs(box.min.z - world.geometry().groundLevel()) < slack;
    for (const Box& building : buildings) {
      supported = supported || over(box, building);
      EXPECT_FALSE(overlap(box, building)) << name << " stands in a building";
    }
    for (std::size_t j = 0; j < standing.size(); ++j) {
      if (j == i) continue;
      supported = supported || over(box, standing[j].second);
      if (j > i) {
        EXPECT_FALSE(overlap(box, standing[j].second))
            << name << " and " << nameOf(world, *standing[j].first) << " overlap";
      }
    }
    EXPECT_TRUE(supported) << name << " stands on nothing";
  }
}

// The tour and a first-time user both start by looking straight ahead: the barrel on the crate is
// what the camera behind the player sees first.
TEST(DemoYard, TheCameraBehindThePlayerLooksAtTheBarrel) {
  World& world = yard();
  Vec4 from = world.cameras().gameplayPosition();
  Vec4 to{from.x, from.y + 50, from.z, 0};
  RayHit hit = castRay(world, from, to, -1, world.player());
  ASSERT_TRUE(hit.hit);
  ASSERT_TRUE(world.exists(hit.entity));
  EXPECT_EQ(nameOf(world, *world.find(hit.entity)), demoYard::barrel);
  const Vec4 p = world.find(hit.entity)->position;
  EXPECT_EQ(p.x, demoYard::barrelPosition.x);
  EXPECT_EQ(p.y, demoYard::barrelPosition.y);
  EXPECT_EQ(p.z, demoYard::barrelPosition.z);
}

// Yaws are given in degrees and stored in the world's unit: a van turned about faces backwards in
// radians too, not 180 radians round.
TEST(DemoYard, TurnsThingsAlikeInEveryRotationUnit) {
  for (RotationUnit unit : {RotationUnit::degrees, RotationUnit::radians}) {
    World& world = worldWithLists();
    world.setRotationUnit(unit);
    std::string error;
    ASSERT_TRUE(buildDemoYard(world, error)) << error;
    bool foundVan = false;
    for (const Entity* entity : world.entities()) {
      if (nameOf(world, *entity) != "veh_van") continue;
      foundVan = true;
      EXPECT_NEAR(std::fabs(world.heading(*entity)), std::numbers::pi, 1e-4);
    }
    EXPECT_TRUE(foundVan);
  }
}

// A refusal says why and leaves the world as it was: no half-built yard, no second one on top.
TEST(DemoYard, RefusesWithoutTheListsAndASecondTime) {
  struct Case {
    const char* what;
    bool lists;
    bool builtBefore;
    const char* message;
  } cases[] = {
      {"without the model lists", false, false, "the game knows no model prop_"},
      {"a second time", true, true, "the yard is already built"},
  };
  for (const Case& c : cases) {
    resetHost();
    World& world = host().world();
    std::string error;
    if (c.lists) loadModelLists(world, buildDataFolder());
    if (c.builtBefore) {
      ASSERT_TRUE(buildDemoYard(world, error)) << error;
    }
    const std::size_t entities = world.entityCount();
    const std::size_t buildings = world.geometry().buildings().size();
    EXPECT_FALSE(buildDemoYard(world, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(world.entityCount(), entities) << c.what;
    EXPECT_EQ(world.geometry().buildings().size(), buildings) << c.what;
  }
}

TEST(BuildWorld, BuildsTheNamedWorldOnly) {
  struct Case {
    const char* name;
    bool built;
    bool yard;
  } cases[] = {{"empty", true, false}, {"yard", true, true}, {"moon", false, false}};
  for (const Case& c : cases) {
    World& world = worldWithLists();
    std::string error;
    EXPECT_EQ(buildWorld(world, c.name, error), c.built) << c.name;
    EXPECT_EQ(world.entityCount() > 1, c.yard) << c.name;
    if (!c.built) {
      EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace sim
