#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "host/host.h"
#include "platform/natives.h"
#include "world/geometry.h"
#include "world/world.h"

// The game's ray tests and ground query, driven through the natives as the plug-in calls them.

namespace sim {
namespace {

namespace n = qor::natives;

ModelKey key(std::string_view name) { return gameModelKey(name); }

struct Result {
  int status = -1;
  int hit = -1;
  Vec4 point, normal;
  EntityHandle entity{7, 7};
};

Result cast(Vec4 from, Vec4 to, EntityHandle ignore = {}, int flags = -1) {
  Result r;
  int test = n::startRayTest(from, to, flags, ignore);
  r.status = n::rayTestResult(test, &r.hit, &r.point, &r.normal, &r.entity);
  return r;
}

class RayTest : public ::testing::Test {
 protected:
  void SetUp() override { resetHost(); }
  World& world() { return host().world(); }
};

// Ready in the frame it was started, as the editor reads it at once; the hit flag, point, normal
// and entity all written (a stale entity word would make the ground look like an object).
TEST_F(RayTest, GroundAnswersAtOnceWithAnUpNormalAndNoEntity) {
  Result r = cast(Vec4{0, 0, 10, 0}, Vec4{0, 10, -10, 0});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.hit, 1);
  EXPECT_NEAR(r.point.y, 5, 1e-4);
  EXPECT_NEAR(r.point.z, 0, 1e-4);
  EXPECT_EQ(r.point.w, 0);
  EXPECT_EQ(r.normal.z, 1);
  EXPECT_TRUE(r.entity.isZero());
}

// A result is read once: the game frees the test, and a second read must not hand out the same
// hit again as if it were new.
TEST_F(RayTest, ResultIsSpentOnceReadAndUnknownTestsAnswerZero) {
  int hit = 0;
  Vec4 point, normal;
  EntityHandle entity;
  int test = n::startRayTest(Vec4{0, 0, 10, 0}, Vec4{0, 0, -10, 0}, -1, EntityHandle{});
  EXPECT_NE(test, 0);
  EXPECT_EQ(n::rayTestResult(test, &hit, &point, &normal, &entity), 2);
  EXPECT_EQ(n::rayTestResult(test, &hit, &point, &normal, &entity), 0);
  EXPECT_EQ(n::rayTestResult(test + 100, &hit, &point, &normal, &entity), 0);
  EXPECT_EQ(world().geometry().pendingRayTests(), 0u);
}

// The sky, rays that leave the ground from below and rays that start inside a building hit
// nothing of them: only surfaces the ray enters from outside count.
TEST_F(RayTest, OnlySurfacesEnteredFromOutsideAreHit) {
  world().geometry().addBuilding(Vec4{-5, 20, 0, 0}, Vec4{5, 30, 10, 0});
  struct Case {
    const char* name;
    Vec4 from, to;
    bool hit;
    float y;
  };
  const Case cases[] = {
      {"level into the sky", {0, 0, 50, 0}, {0, 400, 50, 0}, false, 0},
      {"up from under the ground", {50, 0, -5, 0}, {50, 0, 50, 0}, false, 0},
      {"out of the building", {0, 25, 5, 0}, {0, 100, 5, 0}, false, 0},
      {"into the building's face", {0, 0, 5, 0}, {0, 100, 5, 0}, true, 20},
      {"short of the building", {0, 0, 5, 0}, {0, 19, 5, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = cast(c.from, c.to);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.hit, c.hit ? 1 : 0);
    if (c.hit) {
      EXPECT_NEAR(r.point.y, c.y, 1e-4);
      EXPECT_EQ(r.normal.y, -1);
      EXPECT_TRUE(r.entity.isZero());
    }
  }
}

// Entities are hit by their model's box turned as they are turned; collision off, the ignore
// entity, a world-model hide and a flags word without their kind let the ray through.
TEST_F(RayTest, EntityBoxesTurnAndOnlyCollidableOnesStopTheRay) {
  ModelKey wall = key(sampleModel::longWall);  // 79.8 m along x, 0.4 m thick
  EntityHandle prop = world().addGameEntity(EntityType::object, wall, Vec4{0, 50, 0, 0},
                                            Vec4{0, 0, 90, 0});
  const Vec4 from{0.1f, 0, 1, 0}, to{0.1f, 400, 1, 0};
  Result r = cast(from, to);
  ASSERT_EQ(r.hit, 1);
  EXPECT_TRUE(r.entity == prop);
  EXPECT_NEAR(r.point.y, 50 - 39.9f, 1e-3) << "the turned box's end faces the ray";
  EXPECT_NEAR(r.normal.y, -1, 1e-6);
  EXPECT_EQ(cast(Vec4{10, 0, 1, 0}, Vec4{10, 400, 1, 0}).hit, 0) << "where the unturned box was";

  EXPECT_EQ(cast(from, to, prop).hit, 0);
  EXPECT_EQ(cast(from, to, {}, rayFlags::map | rayFlags::vehicles | rayFlags::peds).hit, 0);
  EXPECT_EQ(cast(from, to, {}, rayFlags::objects).hit, 1);
  world().find(prop)->collision = false;
  EXPECT_EQ(cast(from, to).hit, 0);
  world().find(prop)->collision = true;
  world().hideModel(Vec4{0, 50, 0, 0}, 1.5f, wall);
  EXPECT_EQ(cast(from, to).hit, 0);
}

// A ray test looks only at the entities filed near the ray, so every way an entity comes to stand
// elsewhere must move it there for the rays too: moved, carried in a vehicle, let out of it, its
// model's box grown, deleted. A ray straight down finds each where it is now, not where it was.
TEST_F(RayTest, EntitiesAreHitWhereTheyAreNow) {
  World& w = world();
  auto down = [](Vec4 at, int flags) {
    return cast(Vec4{at.x, at.y, 50, 0}, Vec4{at.x, at.y, 0.5f, 0}, {}, flags);
  };
  auto hits = [&](Vec4 at, EntityHandle entity, int flags) {
    Result r = down(at, flags);
    return r.hit == 1 && r.entity == entity;
  };
  const ModelKey crateKey = key(sampleModel::crate);
  EntityHandle crate = w.addGameEntity(EntityType::object, crateKey, Vec4{5, 5, 0, 0});
  EntityHandle hatch =
      w.addGameEntity(EntityType::vehicle, key(sampleModel::hatch), Vec4{-40, 0, 0, 0});
  EntityHandle driver =
      w.addGameEntity(EntityType::ped, key(sampleModel::worker), Vec4{0, -40, 1, 0});
  ASSERT_TRUE(hits(Vec4{5, 5, 0, 0}, crate, rayFlags::objects));

  n::setEntityPosition(crate, Vec4{205, -130, 0, 0});
  EXPECT_TRUE(hits(Vec4{205, -130, 0, 0}, crate, rayFlags::objects)) << "moved";
  EXPECT_EQ(down(Vec4{5, 5, 0, 0}, rayFlags::objects).hit, 0) << "where it was";
  ASSERT_TRUE(w.seatPed(hatch, driver, -1));
  EXPECT_TRUE(hits(Vec4{-40, 0, 0, 0}, driver, rayFlags::peds)) << "seated";
  n::setEntityPosition(hatch, Vec4{-300, 260, 0, 0});
  EXPECT_TRUE(hits(Vec4{-300, 260, 0, 0}, driver, rayFlags::peds)) << "carried along";
  n::leaveVehicle(driver);
  EXPECT_TRUE(hits(n::entityPosition(driver), driver, rayFlags::peds)) << "out beside it";

  ModelInfo grown = *w.model(crateKey);
  grown.min.x = grown.min.y = -30;
  grown.max.x = grown.max.y = 30;
  w.addModel(grown);
  EXPECT_TRUE(hits(Vec4{233, -158, 0, 0}, crate, rayFlags::objects)) << "its grown box";
  n::keepEntity(crate);
  n::deleteObject(&crate);
  EXPECT_EQ(down(Vec4{205, -130, 0, 0}, rayFlags::objects).hit, 0) << "deleted";
}

// However a box is turned, the ray meets it at its far corners: a ray that only grazes a corner,
// square to the line from the entity's origin, is as far from the origin as a hit can be, so a
// shortcut that passes over boxes by their distance would lose it first.
TEST_F(RayTest, TurnedBoxesAreHitAtTheirCorners) {
  const Vec4 turns[] = {{0, 0, 30, 0}, {25, 0, -70, 0}, {-40, 15, 120, 0}};
  const ModelInfo* crate = world().model(key(sampleModel::crate));
  ASSERT_NE(crate, nullptr);
  float x = 0;
  for (Vec4 turn : turns) {
    x += 40;  // each crate far from the others' rays
    EntityHandle prop = world().addGameEntity(EntityType::object, key(sampleModel::crate),
                                              Vec4{x, 40, 20, 0}, turn);
    const Entity& entity = *world().find(prop);
    for (int corner = 0; corner < 8; ++corner) {
      SCOPED_TRACE("turn " + std::to_string(turn.z) + ", corner " + std::to_string(corner));
      // Just inside the corner, so the ray enters the box.
      Vec4 local{0.98f * (corner & 1 ? crate->max.x : crate->min.x),
                 0.98f * (corner & 2 ? crate->max.y : crate->min.y),
                 0.01f + 0.98f * (corner & 4 ? crate->max.z : crate->min.z), 0};
      Vec4 at = world().offsetToWorld(entity, local);
      double rx = at.x - entity.position.x, ry = at.y - entity.position.y;
      double rz = at.z - entity.position.z;
      // Square to the radius: its cross product with a direction not along it.
      double ux = ry * 1 - rz * 0.3, uy = rz * 0.2 - rx * 1, uz = rx * 0.3 - ry * 0.2;
      double size = std::sqrt(ux * ux + uy * uy + uz * uz);
      ux /= size, uy /= size, uz /= size;
      auto along = [&](double t) {
        return Vec4{static_cast<float>(at.x + t * ux), static_cast<float>(at.y + t * uy),
                    static_cast<float>(at.z + t * uz), 0};
      };
      Result r = cast(along(-10), along(10));
      ASSERT_EQ(r.hit, 1);
      EXPECT_TRUE(r.entity == prop);
    }
  }
}

// Models whose boxes are broken have no box to hit, rather than one that fills the world.
TEST_F(RayTest, BrokenBoxesAreNeverHit) {
  world().addGameEntity(EntityType::object, key(sampleModel::boxInfinite), Vec4{0, 50, 0, 0});
  world().addGameEntity(EntityType::object, key(sampleModel::boxNaN), Vec4{0, 60, 0, 0});
  EXPECT_EQ(cast(Vec4{0, 0, 1, 0}, Vec4{0, 400, 1, 0}).hit, 0);
}

// Ground height is the highest surface at or below the point: a roof, else the ground; none
// below the ground or without one, and then the height is left alone.
TEST_F(RayTest, GroundHeightIsTheSurfaceBelowThePoint) {
  world().geometry().addBuilding(Vec4{-5, -5, 0, 0}, Vec4{5, 5, 12, 0});
  struct Case {
    const char* name;
    Vec4 at;
    bool found;
    float height;
  };
  const Case cases[] = {{"on the roof", {0, 0, 14, 0}, true, 12},
                        {"beside the building", {8, 0, 14, 0}, true, 0},
                        {"inside the building", {0, 0, 5, 0}, true, 0},
                        {"under the ground", {8, 0, -1, 0}, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float height = -99;
    EXPECT_EQ(n::groundHeight(c.at, &height), c.found);
    EXPECT_EQ(height, c.found ? c.height : -99);
  }
  world().geometry().setGround(false);
  float height = -99;
  EXPECT_FALSE(n::groundHeight(Vec4{8, 0, 14, 0}, &height));
  EXPECT_EQ(height, -99);
}

// Passing over the boxes a ray does not come near must not change a single answer: the same hit,
// point, normal and entity to the bit as turning every box, on 20,000 rays over turned, tilted
// and long boxes, many of them grazing a box's farthest corner, near the origin and far out where
// floats are coarse.
TEST_F(RayTest, SkippingFarBoxesGivesEveryAnswerOfTurningThemAll) {
  const char* models[] = {"prop_crate_01", "prop_bench_01", "prop_wall_long", "veh_bus",
                          "veh_hatch",     "ped_worker",    "prop_cone_01",   "prop_dims_inf"};
  const EntityType types[] = {EntityType::object,  EntityType::object,  EntityType::object,
                              EntityType::vehicle, EntityType::vehicle, EntityType::ped,
                              EntityType::object,  EntityType::object};
  std::mt19937 random(5);
  auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  auto near = [&](Vec4 around, double by, double up) {
    return Vec4{static_cast<float>(around.x + uniform(-by, by)),
                static_cast<float>(around.y + uniform(-by, by)),
                static_cast<float>(around.z + uniform(-up, up)), 0};
  };
  const Vec4 places[] = {Vec4{0, 0, 0, 0}, Vec4{60'000, -40'000, 20, 0}, Vec4{3e6f, 3e6f, 0, 0}};
  std::vector<EntityHandle> entities;
  for (int i = 0; i < 120; ++i) {
    int m = i % 8;
    Vec4 at = near(places[i % 3], 150, 2);
    Vec4 turn{static_cast<float>(uniform(-180, 180)), static_cast<float>(uniform(-180, 180)),
              static_cast<float>(uniform(-720, 720)), 0};
    entities.push_back(world().addGameEntity(types[m], key(models[m]), at, turn));
  }
  auto pick = [&](float low, float high) { return uniform(0, 1) < 0.5 ? low : high; };
  int entityHits = 0;
  for (int ray = 0; ray < 20'000; ++ray) {
    const Entity& entity = *world().find(entities[static_cast<std::size_t>(ray) % entities.size()]);
    const ModelInfo& model = *world().model(entity.model);
    Vec4 from, to;
    if (ray % 3 == 0 && std::isfinite(model.min.x)) {
      // Square to the line from the centre through a point just inside a corner: the nearest the
      // ray comes to the centre is all but the corner's distance.
      const float in = static_cast<float>(uniform(0.995, 1));
      Vec4 corner{pick(model.min.x, model.max.x) * in, pick(model.min.y, model.max.y) * in,
                  pick(model.min.z, model.max.z) * in, 0};
      Vec4 aim = world().offsetToWorld(entity, corner);
      double rx = aim.x - entity.position.x, ry = aim.y - entity.position.y;
      double rz = aim.z - entity.position.z;
      double ux = uniform(-1, 1), uy = uniform(-1, 1), uz = uniform(-1, 1);
      // u less its part along r, then stretched well past the box
      double along = (ux * rx + uy * ry + uz * rz) / (rx * rx + ry * ry + rz * rz);
      ux -= along * rx, uy -= along * ry, uz -= along * rz;
      double scale = 200 / std::sqrt(ux * ux + uy * uy + uz * uz);
      from = Vec4{static_cast<float>(aim.x + ux * scale), static_cast<float>(aim.y + uy * scale),
                  static_cast<float>(aim.z + uz * scale), 0};
      to = Vec4{static_cast<float>(aim.x - ux * scale), static_cast<float>(aim.y - uy * scale),
                static_cast<float>(aim.z - uz * scale), 0};
    } else {
      Vec4 aim = ray % 4 ? near(entity.position, 1.5, 1.5) : near(entity.position, 12, 6);
      from = ray % 5 ? near(aim, 60, 20) : near(aim, 1, 1);
      double stretch = uniform(0.2, 3);
      to = Vec4{static_cast<float>(from.x + (aim.x - from.x) * stretch),
                static_cast<float>(from.y + (aim.y - from.y) * stretch),
                static_cast<float>(from.z + (aim.z - from.z) * stretch), 0};
    }
    RayHit quick = castRay(world(), from, to, -1, EntityHandle{}, RayScan::nearBoxes);
    RayHit full = castRay(world(), from, to, -1, EntityHandle{}, RayScan::everyBox);
    ASSERT_EQ(quick.hit, full.hit) << "ray " << ray;
    ASSERT_EQ(quick.entity, full.entity) << "ray " << ray;
    ASSERT_EQ(std::memcmp(&quick.point, &full.point, sizeof(Vec4)), 0) << "ray " << ray;
    ASSERT_EQ(std::memcmp(&quick.normal, &full.normal, sizeof(Vec4)), 0) << "ray " << ray;
    entityHits += full.entity.isZero() ? 0 : 1;
  }
  EXPECT_GT(entityHits, 2'000);  // the rays do meet the boxes
}

}  // namespace
}  // namespace sim
