#include "editor/pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../bridge/bridge_fixture.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/edits.h"
#include "editor/map_edits.h"
#include "world/geometry.h"
#include "world/native_table.h"

// The crosshair pick through the real natives against the simulated world: the game's ray for
// the surface, the editor's own box test for placed items, the game's entity otherwise.

namespace qor {
namespace {

using sim::EntityType;
namespace model = sim::sampleModel;

constexpr Vec4 ahead{0, 1, 0, 0};  // along +y, level: the sky unless something stands there

class Pick : public testing::GameTest {
 protected:
  // An entity as a script gets it: its model streamed in, created at `position`, turned to `yaw`
  // degrees.
  EntityHandle spawn(std::string_view name, EntityType type, Vec4 position, float yaw = 0,
                     bool collision = true) {
    ModelKey k = key(name);
    world().setModelLoadDelay(k, 0);
    world().requestModel(k);
    EntityHandle entity = world().spawn(type, k, position);
    EXPECT_FALSE(entity.isZero()) << name;
    sim::Entity* e = world().find(entity);
    e->rotation = Vec4{0, 0, yaw, 0};
    e->collision = collision;
    e->kept = true;
    return entity;
  }

  // A placed item showing `entity`, with the box of `name`; returns its id.
  std::uint32_t place(EntityHandle entity, std::string_view name,
                      ItemKind kind = ItemKind::prop) {
    MapItem item;
    item.id = takeNextId();
    item.kind = kind;
    item.model = std::string(name);
    item.key = key(name);
    item.entity = entity;
    if (const sim::Entity* e = world().find(entity)) item.position = e->position;
    addItem(item);
    return item.id;
  }

  std::uint32_t placeProp(std::string_view name, Vec4 position, float yaw = 0,
                          bool collision = true) {
    return place(spawn(name, EntityType::object, position, yaw, collision), name);
  }

  // A wall of the map across the view, its face towards the camera at y = `face`.
  void wallAt(float face, float thickness = 0.2f) {
    world().geometry().addBuilding(Vec4{-10, face, 0, 0}, Vec4{10, face + thickness, 5, 0});
  }
};

// The fallback must be 15 m along the view, with the up normal, and nothing hovered: a stale
// result or a zero point would put the placement preview at the camera or the world origin.
TEST_F(Pick, SkyGivesThePointFifteenMetresAheadAndAnUpNormal) {
  pickAlongRay(Vec4{3, 4, 2, 0}, Vec4{0.6f, 0.8f, 0, 0}, EntityHandle{});
  const PickResult& r = pick();
  EXPECT_FALSE(r.rayHit);
  EXPECT_FLOAT_EQ(r.hitPosition.x, 3 + 9.0f);
  EXPECT_FLOAT_EQ(r.hitPosition.y, 4 + 12.0f);
  EXPECT_FLOAT_EQ(r.hitPosition.z, 2);
  EXPECT_EQ(r.hitPosition.w, 0);
  EXPECT_EQ(r.hitNormal.x, 0);
  EXPECT_EQ(r.hitNormal.y, 0);
  EXPECT_EQ(r.hitNormal.z, 1);
  EXPECT_TRUE(r.hitEntity.isZero());
  EXPECT_EQ(r.hoverItemId, 0u);
  EXPECT_TRUE(r.hoverWorldEntity.isZero());
  EXPECT_EQ(calls(NativeHash::startRayTest), 1u);
  EXPECT_EQ(calls(NativeHash::rayTestResult), 1u);
}

// The ground is part of the map: a hit on it with its normal, but no entity to take over.
TEST_F(Pick, GroundHitGivesThePointAndNormalAndNoEntity) {
  pickAlongRay(Vec4{0, 0, 10, 0}, Vec4{0, 0.6f, -0.8f, 0}, EntityHandle{});
  const PickResult& r = pick();
  ASSERT_TRUE(r.rayHit);
  EXPECT_NEAR(r.hitPosition.y, 7.5f, 1e-4);
  EXPECT_NEAR(r.hitPosition.z, 0, 1e-4);
  EXPECT_NEAR(r.hitNormal.z, 1, 1e-6);
  EXPECT_TRUE(r.hitEntity.isZero());
  EXPECT_TRUE(r.hoverWorldEntity.isZero());
}

// The editor's own box test finds a prop in front of a wall whether or not the game's ray stops
// at it; trusting only the game's ray would pick the wall for a prop with collision off.
TEST_F(Pick, PropJustInFrontOfAWallIsPickedNotTheWall) {
  wallAt(20);
  for (float lane : {-5.0f, 5.0f}) {
    bool collision = lane < 0;
    SCOPED_TRACE(collision ? "collision on" : "collision off");
    std::uint32_t id = placeProp(model::crate, Vec4{lane, 19.3f, 0, 0}, 0, collision);
    pickAlongRay(Vec4{lane, 0, 0.5f, 0}, ahead, EntityHandle{});
    ASSERT_TRUE(pick().rayHit);
    EXPECT_NEAR(pick().hitPosition.y, collision ? 18.8f : 20.0f, 1e-4);
    EXPECT_EQ(pick().hoverItemId, id);
    EXPECT_TRUE(pick().hoverWorldEntity.isZero());
  }
}

// Only 0.35 m behind the surface the ray hit counts: a prop further behind a wall is hidden by
// it and must not be picked through it.
TEST_F(Pick, PropBehindTheWallIsPickedOnlyWithinTheSlack) {
  struct Case {
    float behind;  // from the wall's face to the prop's front face
    bool picked;
  };
  world().geometry().addBuilding(Vec4{-10, 20, 0, 0}, Vec4{10, 20.01f, 5, 0});
  float lane = -5;
  for (Case c : {Case{0.3f, true}, Case{1.0f, false}}) {
    SCOPED_TRACE("behind " + std::to_string(c.behind));
    lane += 5;
    std::uint32_t id = placeProp(model::crate, Vec4{lane, 20 + c.behind + 0.5f, 0, 0}, 0, false);
    pickAlongRay(Vec4{lane, 0, 0.5f, 0}, ahead, EntityHandle{});
    ASSERT_TRUE(pick().rayHit);
    EXPECT_NEAR(pick().hitPosition.y, 20, 1e-4);
    EXPECT_EQ(pick().hoverItemId, c.picked ? id : 0u);
  }
}

// Of overlapping boxes the one the ray enters first wins, wherever it stands in the list; on an
// equal entry the earlier item stays (a later one must not steal the pick).
TEST_F(Pick, NearestBoxEntryWinsAndTheEarlierItemOnATie) {
  std::uint32_t far = placeProp(model::crate, Vec4{0, 10.4f, 0, 0}, 0, false);
  std::uint32_t near = placeProp(model::crate, Vec4{0, 10, 0, 0}, 0, false);
  std::uint32_t twin = placeProp(model::crate, Vec4{0, 10, 0, 0}, 0, false);
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});
  EXPECT_EQ(pick().hoverItemId, near);
  EXPECT_NE(pick().hoverItemId, far);
  EXPECT_NE(pick().hoverItemId, twin);
}

// Without the game's box the item still has the ±0.5 m cube, widened by 0.05 m: an item of a
// broken model must stay clickable, and no larger than that.
TEST_F(Pick, ItemWithoutBoundsPicksWithinAWidenedMetreCube) {
  struct Case {
    float x, z;  // where the ray passes the item's origin, sideways and up
    bool picked;
  };
  const Case cases[] = {{0, 0, true},      {0.54f, 0, true},  {0.56f, 0, false},
                        {0, -0.54f, true}, {0, 0.56f, false}, {-0.54f, 0.54f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    clearDocument();
    std::uint32_t id = placeProp(model::boxNaN, Vec4{0, 10, 1, 0}, 0, false);
    pickAlongRay(Vec4{c.x, 0, 1 + c.z, 0}, ahead, EntityHandle{});
    EXPECT_FALSE(pick().rayHit);
    EXPECT_EQ(pick().hoverItemId, c.picked ? id : 0u);
  }
}

// The box turns with the entity: its axes come from the game's offsets, not the world's.
TEST_F(Pick, BoxTurnsWithTheEntity) {
  struct Case {
    float yaw;
    float rayX;
    bool picked;
  };
  // The long wall is 79.8 m by 0.4 m; turned a quarter it runs along the ray's direction.
  const Case cases[] = {{0, 30, true}, {90, 30, false}, {90, 0.15f, true}, {45, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("yaw " + std::to_string(c.yaw) + " at x " + std::to_string(c.rayX));
    clearDocument();
    std::uint32_t id = placeProp(model::longWall, Vec4{0, 100, 0, 0}, c.yaw, false);
    pickAlongRay(Vec4{c.rayX, 0, 1, 0}, ahead, EntityHandle{});
    EXPECT_EQ(pick().hoverItemId, c.picked ? id : 0u);
  }
}

// Items whose origin is beyond 400 m are not tested, even when their box reaches into range.
TEST_F(Pick, ItemsBeyondTheSearchRadiusAreSkipped) {
  std::uint32_t inside = placeProp(model::longWall, Vec4{0, 399, 1, 0}, 90, false);
  placeProp(model::longWall, Vec4{5, 430, 1, 0}, 90, false);
  pickAlongRay(Vec4{5, 0, 1, 0}, ahead, EntityHandle{});
  EXPECT_EQ(pick().hoverItemId, 0u) << "the item at 430 m reaches to 390 m but is out of range";
  pickAlongRay(Vec4{0, 0, 1, 0}, ahead, EntityHandle{});
  EXPECT_EQ(pick().hoverItemId, inside);
}

// A missing entity, a zero one, the ignore entity and, while dragging, the selection are never
// picked; the existence check must not be skipped (a deleted entity answers position zero).
TEST_F(Pick, SkipsItemsWithoutAnEntityTheIgnoredOneAndTheDraggedOnes) {
  std::uint32_t gone = placeProp(model::crate, Vec4{0, 5, 0, 0}, 0, false);
  EntityHandle goneEntity = mapDocument().items.back().entity;
  world().find(goneEntity)->kept = true;
  ASSERT_TRUE(world().remove(sim::DeleteCall::object, goneEntity));
  MapItem none;
  none.id = takeNextId();
  none.key = key(model::crate);
  none.position = Vec4{0, 6, 0, 0};
  addItem(none);
  EntityHandle preview = spawn(model::crate, EntityType::object, Vec4{0, 7, 0, 0}, 0, false);
  place(preview, model::crate);
  std::uint32_t dragged = placeProp(model::crate, Vec4{0, 8, 0, 0}, 0, false);
  std::uint32_t behind = placeProp(model::crate, Vec4{0, 9, 0, 0}, 0, false);
  selectOnly(dragged);

  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, preview, true);
  EXPECT_NE(pick().hoverItemId, gone);
  EXPECT_EQ(pick().hoverItemId, behind);
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, preview, false);
  EXPECT_EQ(pick().hoverItemId, dragged) << "without a drag the selection is picked";
}

// The ignore entity is handed to the game's ray, which passes through it to what lies behind.
TEST_F(Pick, TheIgnoreEntityPassesThroughToTheWallBehind) {
  wallAt(20);
  EntityHandle preview = spawn(model::crate, EntityType::object, Vec4{0, 10, 0, 0});
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, preview);
  ASSERT_TRUE(pick().rayHit);
  EXPECT_NEAR(pick().hitPosition.y, 20, 1e-4);
  EXPECT_TRUE(pick().hitEntity.isZero());
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});
  EXPECT_TRUE(pick().hitEntity == preview) << "not ignored, the crate stops the ray";
}

// What the game placed becomes the hovered world entity; the player never does, nor an entity
// that shows a placed item, even where the item's own box misses.
TEST_F(Pick, WorldEntityIsNeitherThePlayerNorAnItemsEntity) {
  enum class Owner { game, item, player };
  // An ignore entity elsewhere, so the player isn't passed through.
  EntityHandle elsewhere = spawn(model::crate, EntityType::object, Vec4{-50, 0, 0, 0});
  float lane = -10;
  for (Owner owner : {Owner::game, Owner::item, Owner::player}) {
    SCOPED_TRACE(static_cast<int>(owner));
    lane += 10;
    EntityHandle target;
    switch (owner) {
      case Owner::game:
        target = world().addGameEntity(EntityType::vehicle, key(model::bus), Vec4{lane, 20, 0, 0});
        break;
      case Owner::item: {
        target = spawn(model::bus, EntityType::vehicle, Vec4{lane, 20, 0, 0});
        // Its box is the default cube at the bus's centre, which the ray passes far from.
        editItem(place(target, "veh_unknown_to_the_game", ItemKind::vehicle))->key = 0x1234;
        break;
      }
      case Owner::player:
        target = world().player();
        world().setPosition(*world().find(target), Vec4{lane, 20, 0, 0});
        break;
    }
    pickAlongRay(Vec4{lane + 0.2f, 0, 0.3f, 0}, ahead, elsewhere);
    ASSERT_TRUE(pick().rayHit);
    EXPECT_TRUE(pick().hitEntity == target);
    EXPECT_EQ(pick().hoverItemId, 0u);
    EXPECT_EQ(pick().hoverWorldEntity == target, owner == Owner::game);
  }
}

// The cost the pick may have: one ray test (and the player's ped); a frozen item far from the
// ray costs no call at all; one near it its existence and position, and the three offsets only
// when the ray meets the sphere around its box; an unfrozen one far from it only its position,
// asked in its turn.
TEST_F(Pick, NativeCallsAreTheRayAndTheItemsNearIt) {
  for (int i = 0; i < 20; ++i) {
    placeProp(model::crate, Vec4{static_cast<float>(i) * 3.0f, 30, 0, 0}, 0, false);
  }
  placeProp(model::crate, Vec4{0, 500, 0, 0}, 0, false);  // out of range: not asked
  placeProp(model::crate, Vec4{40, 30, 0, 0}, 0, false);
  editItem(mapDocument().items.back().id)->frozen = 0;  // far from the ray: asked in its turn
  placeProp(model::crate, Vec4{1.6f, 10, 0, 0}, 0, false);  // near: asked, its sphere missed
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});
  const std::uint64_t total = sim::host().nativeCallsTotal();
  const std::uint64_t exists = calls(NativeHash::entityExists);
  const std::uint64_t positions = calls(NativeHash::entityPosition);
  const std::uint64_t offsets = calls(NativeHash::offsetToWorld);
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});
  EXPECT_EQ(pick().hoverItemId, mapDocument().items.front().id);
  EXPECT_EQ(calls(NativeHash::entityExists) - exists, 2u);
  EXPECT_EQ(calls(NativeHash::entityPosition) - positions, 2 + 1u);
  EXPECT_EQ(calls(NativeHash::offsetToWorld) - offsets, 3u);
  EXPECT_EQ(sim::host().nativeCallsTotal() - total, 3 + 2u * 2 + 1 + 3u);
  EXPECT_EQ(calls(NativeHash::modelDimensions), 1u);
}

// Unfrozen items far from the ray are asked where they stand a share a pick, each at least once
// in every round of picks; asking them all every pick is what made a map of them slow, and never
// asking one would leave it where the game moved it from. Half of them get their entity only
// after they joined the map, as a load's do from its creation jobs.
TEST_F(Pick, UnfrozenItemsFarFromTheRayAreAskedInTurn) {
  constexpr int count = 40;
  std::vector<std::pair<std::uint32_t, EntityHandle>> madeLater;
  for (int i = 0; i < count; ++i) {
    Vec4 at{100 + 3.0f * static_cast<float>(i), 50, 0, 0};
    EntityHandle entity = spawn(model::crate, EntityType::object, at);
    std::uint32_t id = place(i % 2 ? entity : EntityHandle{}, model::crate);
    MapItem& item = *editItem(id);
    item.frozen = 0;
    item.position = at;
    if (i % 2 == 0) madeLater.emplace_back(id, entity);
  }
  std::map<std::uint64_t, int> asked;  // by the entity's low word
  std::uint64_t existence = 0;
  sim::host().onNativeCall([&](sim::NativeCall& call) {
    if (call.hash == static_cast<std::uint64_t>(NativeHash::entityPosition)) {
      ++asked[call.entity(0).lo];
    }
    if (call.hash == static_cast<std::uint64_t>(NativeHash::entityExists)) ++existence;
    return false;
  });
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});  // the first asks about each
  for (const auto& [id, entity] : madeLater) setItemEntity(id, entity);
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});  // and about each made since
  ASSERT_EQ(asked.size(), std::size_t{count});
  asked.clear();
  existence = 0;
  const std::size_t share = (count + unfrozenRefreshPicks - 1) / unfrozenRefreshPicks;
  for (std::size_t round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < unfrozenRefreshPicks; ++i) {
      sim::host().runFrame();
      std::size_t before = 0;
      for (const auto& [entity, times] : asked) before += static_cast<std::size_t>(times);
      pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});
      std::size_t after = 0;
      for (const auto& [entity, times] : asked) after += static_cast<std::size_t>(times);
      EXPECT_LE(after - before, share) << "pick " << i;
    }
    EXPECT_EQ(asked.size(), std::size_t{count}) << "round " << round;
    asked.clear();
  }
  EXPECT_EQ(existence, 0u);
  sim::host().onNativeCall(nullptr);
}

// The game may move an unfrozen item away from where the editor put it: it is picked where it
// stands, and not where it was put.
TEST_F(Pick, UnfrozenItemIsPickedWhereTheGameMovedIt) {
  std::uint32_t id = placeProp(model::crate, Vec4{30, 10, 0, 0}, 0, false);
  editItem(id)->frozen = 0;
  world().setPosition(*world().find(findItem(id)->entity), Vec4{0, 10, 0, 0});
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});
  EXPECT_EQ(pick().hoverItemId, id);
  pickAlongRay(Vec4{30, 0, 0.5f, 0}, ahead, EntityHandle{});
  EXPECT_EQ(pick().hoverItemId, 0u);
}

// An unfrozen item is picked wherever the game can have taken it since it was last asked: over
// a few rounds of the refresh at full speed, or in one stalled frame. Among a few hundred others
// spread wide, so the pick looks only at the squares near its ray: a reach that does not grow
// with the time since the oldest sighting, or an item left out of the round, loses the drivers.
TEST_F(Pick, UnfrozenItemIsPickedWhereverItCanHaveGone) {
  struct Case {
    int frames;
    double seconds;  // each
  };
  const Case cases[] = {{48, 1.0 / 60}, {1, 1.0}, {1, 3.0}};
  const Vec4 sky{0, 0, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames of " + std::to_string(c.seconds) + " s");
    clearDocument();
    for (int i = 0; i < 256; ++i) {
      Vec4 at{200 + 20.0f * static_cast<float>(i % 16), -150 + 20.0f * static_cast<float>(i / 16),
              0, 0};
      editItem(placeProp(model::crate, at))->frozen = 0;
    }
    const Vec4 ways[] = {{0, 1, 0, 0}, {0, -1, 0, 0}, {0.6f, 0.8f, 0, 0}, {-0.8f, -0.6f, 0, 0}};
    std::vector<std::uint32_t> drivers;
    for (int i = 0; i < 4; ++i) {
      drivers.push_back(placeProp(model::crate, Vec4{40.0f * static_cast<float>(i), 0, 0, 0}));
      editItem(drivers.back())->frozen = 0;
    }
    pickAlongRay(Vec4{0, 0, 100, 0}, sky, EntityHandle{});  // each seen once
    const auto speed = static_cast<float>(0.98 * fastestUnfrozenSpeed * c.seconds);
    for (int frame = 0; frame < c.frames; ++frame) {
      if (c.seconds > 0.1) sim::host().stallNextFrame(c.seconds);
      sim::host().runFrame();
      for (std::size_t i = 0; i < drivers.size(); ++i) {
        sim::Entity& e = *world().find(findItem(drivers[i])->entity);
        world().setPosition(e, Vec4{e.position.x + ways[i].x * speed,
                                    e.position.y + ways[i].y * speed, 0, 0});
      }
      pickAlongRay(Vec4{0, 0, 100, 0}, sky, EntityHandle{});  // looking away
    }
    for (std::uint32_t driver : drivers) {
      Vec4 at = world().find(findItem(driver)->entity)->position;
      Vec4 from{at.x - 20, at.y, 0.3f, 0};
      pickAlongRayAskingEveryItem(from, Vec4{1, 0, 0, 0}, EntityHandle{});
      ASSERT_EQ(pick().hoverItemId, driver) << "the ray is aimed at it";
      pickAlongRay(from, Vec4{1, 0, 0, 0}, EntityHandle{});
      EXPECT_EQ(pick().hoverItemId, driver);
    }
  }
}

// The pick that spares calls must pick exactly what asking about every item picks. Random rays
// over turned and tilted boxes, long and default ones, behind walls, through ignored and dragged
// items; half of them aimed at box corners, where a sphere that is too small or a position
// trusted too far would first lose an item. Frames pass between rays, and in them the game moves
// every unfrozen item as fast as one can go (a frame now and then stalls), so a place trusted
// past how far the item could have gone, or a share of them left unasked, loses one. Between
// rays the edits move, freeze and thaw items, sometimes more at once than the document lists,
// and items are deleted and placed, so an index that keeps an item where it was, among the
// frozen after it thawed, or at an index it no longer has, loses it.
TEST_F(Pick, SparingPickAgreesWithAskingEveryItem) {
  std::mt19937 random(20261221);
  auto uniform = [&](double low, double high) {
    return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random));
  };
  auto index = [&](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  struct Kind {
    std::string_view name;
    EntityType type;
  };
  const Kind kinds[] = {{model::crate, EntityType::object},
                        {model::longWall, EntityType::object},
                        {model::boxNaN, EntityType::object},
                        {model::bus, EntityType::vehicle},
                        {model::hatch, EntityType::vehicle}};
  world().geometry().addBuilding(Vec4{-30, 15, 0, 0}, Vec4{-10, 16, 8, 0});
  world().geometry().addBuilding(Vec4{10, -20, 0, 0}, Vec4{12, 0, 6, 0});
  int placed = 0;
  auto placeAny = [&] {
    const Kind& kind = kinds[placed % 5];
    Vec4 at{uniform(-40, 40), uniform(-40, 40), uniform(0, 10), 0};
    EntityHandle entity = spawn(kind.name, kind.type, at, 0, placed % 2 == 0);
    world().find(entity)->rotation = Vec4{uniform(-180, 180), uniform(-180, 180),
                                          uniform(-180, 180), 0};
    std::uint32_t id = place(entity, kind.name,
                             kind.type == EntityType::object ? ItemKind::prop : ItemKind::vehicle);
    if (placed++ % 3 == 0) editItem(id)->frozen = 0;
  };
  for (int i = 0; i < 32; ++i) placeAny();
  for (int i = 0; i < 8; ++i) {
    world().addGameEntity(EntityType::vehicle, key(model::hatch),
                          Vec4{uniform(-40, 40), uniform(-40, 40), 0, 0},
                          Vec4{0, 0, uniform(-180, 180), 0});
  }
  std::vector<MapItem> items;
  auto selectSome = [&] {
    items = mapDocument().items;
    setSelection({items[1].id, items[7].id, items[20].id});
  };
  selectSome();

  // The game's side: each unfrozen entity drives or falls at a speed it now and then changes,
  // never past the fastest, kept within the yard.
  std::map<std::uint64_t, Vec4> velocity;  // by the entity's low word
  auto passTime = [&](double seconds) {
    if (seconds > 0.1) sim::host().stallNextFrame(seconds);
    sim::host().runFrame();
    for (const MapItem& item : mapDocument().items) {
      sim::Entity* e = item.frozen ? nullptr : world().find(item.entity);
      if (!e) continue;
      Vec4& v = velocity[item.entity.lo];
      if (random() % 16 == 0) {
        float speed = uniform(0, 0.98 * fastestUnfrozenSpeed);
        Vec4 way{uniform(-1, 1), uniform(-1, 1), uniform(-1, 0.3), 0};
        float size = std::max(std::hypot(way.x, way.y, way.z), 1e-3f);
        v = Vec4{way.x / size * speed, way.y / size * speed, way.z / size * speed, 0};
      }
      // Out of the yard (an edit may put it there), it turns back.
      const Vec4& p = e->position;
      if ((p.x > 45 && v.x > 0) || (p.x < -45 && v.x < 0)) v.x = -v.x;
      if ((p.y > 45 && v.y > 0) || (p.y < -45 && v.y < 0)) v.y = -v.y;
      if ((p.z > 12 && v.z > 0) || (p.z < 0 && v.z < 0)) v.z = -v.z;
      auto s = static_cast<float>(seconds);
      world().setPosition(*e, Vec4{p.x + v.x * s, p.y + v.y * s, p.z + v.z * s, 0});
    }
  };

  std::vector<std::uint32_t> aimAt;  // the items the next rays go for, last first
  int hovered = 0, worldHovered = 0, unfrozenHovered = 0;
  std::uint64_t spared = 0, everyItem = 0;
  for (int ray = 0; ray < 20000; ++ray) {
    if (ray % 2 == 0) passTime(ray % 1400 == 0 ? 0.4 : 1.0 / 60);
    if (ray % 40 == 0) {
      const MapItem& edited = *findItem(items[index(items.size())].id);
      const std::uint32_t id = edited.id;
      // Thaw or freeze; move; switch the collision (the game's entity goes back to its place,
      // the map's place stays); or move and thaw or freeze before the next pick.
      const int what = (ray / 40) % 4;
      if (what == 1 || what == 3) {
        Vec4 to{edited.position.x + uniform(-30, 30), edited.position.y + uniform(-30, 30),
                edited.position.z, 0};
        setItemPlace(id, to, edited.rotation);
      }
      if (what != 1) {
        const MapItem& item = *findItem(id);
        const bool collisionOnly = what == 2;
        setItemFlags(id, FlagValues{collisionOnly ? item.frozen != 0 : item.frozen == 0,
                                    collisionOnly ? item.collision == 0 : item.collision != 0,
                                    item.visible != 0, item.invincible != 0});
      }
      items = mapDocument().items;
      aimAt.push_back(id);  // the user looks at what was just edited
    }
    if (ray % 1000 == 500) {  // one goes, another comes: the items after it change places
      deleteItems({items[index(items.size())].id});
      placeAny();
      selectSome();
    }
    if (ray % 500 == 250) {  // more edits at once than the document lists
      std::vector<std::uint32_t> unfrozen;
      for (const MapItem& item : items) {
        if (!item.frozen) unfrozen.push_back(item.id);
      }
      if (ray % 1000 == 250) {  // everything some 40 m away, and back the next time
        selectAll();
        const double way = ray % 2000 == 250 ? 0.3 : -0.3;
        for (int i = 0; i < 130; ++i) {
          moveSelectionBy(ray, Vec4{uniform(way - 0.05, way + 0.05), uniform(-0.3, 0.3), 0, 0});
        }
        selectSome();
        for (int i = 0; i < 8; ++i) aimAt.push_back(items[index(items.size())].id);
        // Some moved and thawed at once: they were frozen where they stood before the moves.
        for (const MapItem& item : items) {
          if (!item.frozen || random() % 3 != 0) continue;
          setItemFlags(item.id, FlagValues{false, item.collision != 0, item.visible != 0,
                                           item.invincible != 0});
          unfrozen.push_back(item.id);
        }
      } else if (!unfrozen.empty()) {
        // Thawed again where they were put: the game's entities go back there, the map's places
        // stay as they were.
        for (std::size_t edits = 0; edits <= 4096; edits += unfrozen.size()) {
          setItemsFrozen(unfrozen, false);
        }
      }
      items = mapDocument().items;
      aimAt.insert(aimAt.end(), unfrozen.begin(), unfrozen.end());
    }
    Vec4 from{uniform(-50, 50), uniform(-50, 50), uniform(0.2, 15), 0};
    Vec4 towards{uniform(-50, 50), uniform(-50, 50), uniform(-5, 15), 0};
    const MapItem* aimed = nullptr;
    if (!aimAt.empty()) {
      aimed = findItem(aimAt.back());
      aimAt.pop_back();
    } else if (ray % 2 == 0) {
      aimed = &items[index(items.size())];
    }
    if (aimed && world().find(aimed->entity)) {
      const MapItem& item = *aimed;
      Vec4 low, high;
      if (!modelBounds(item.key, low, high)) {
        low = Vec4{-0.5f, -0.5f, -0.5f, 0};
        high = Vec4{0.5f, 0.5f, 0.5f, 0};
      }
      Vec4 corner{(random() & 1 ? high.x : low.x) + uniform(-0.06, 0.06),
                  (random() & 1 ? high.y : low.y) + uniform(-0.06, 0.06),
                  (random() & 1 ? high.z : low.z) + uniform(-0.06, 0.06), 0};
      towards = world().offsetToWorld(*world().find(item.entity), corner);
    }
    Vec4 direction{towards.x - from.x, towards.y - from.y, towards.z - from.z, 0};
    float size = std::hypot(direction.x, direction.y, direction.z);
    if (size < 0.01f) continue;
    direction = Vec4{direction.x / size, direction.y / size, direction.z / size, 0};
    EntityHandle ignore = ray % 5 == 0 ? items[index(items.size())].entity : EntityHandle{};
    bool dragging = ray % 4 == 0;

    std::uint64_t before = sim::host().nativeCallsTotal();
    pickAlongRay(from, direction, ignore, dragging);
    const PickResult fast = pick();
    std::uint64_t between = sim::host().nativeCallsTotal();
    pickAlongRayAskingEveryItem(from, direction, ignore, dragging);
    const PickResult& reference = pick();
    spared += between - before;
    everyItem += sim::host().nativeCallsTotal() - between;

    ASSERT_EQ(fast.hoverItemId, reference.hoverItemId) << "ray " << ray;
    ASSERT_EQ(fast.rayHit, reference.rayHit) << "ray " << ray;
    ASSERT_TRUE(fast.hoverWorldEntity == reference.hoverWorldEntity) << "ray " << ray;
    hovered += fast.hoverItemId != 0;
    worldHovered += !fast.hoverWorldEntity.isZero();
    const MapItem* hover = findItem(fast.hoverItemId);
    unfrozenHovered += hover && !hover->frozen;
  }
  // Enough rays find an item, an unfrozen one among them, and enough miss them all, for the
  // agreement to mean something.
  EXPECT_GT(hovered, 5000);
  EXPECT_GT(unfrozenHovered, 1500);
  EXPECT_GT(worldHovered, 100);
  EXPECT_LT(spared * 2, everyItem);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A big map's items are filed over several picks once they come; meanwhile every pick still
// finds what asking every item finds: an item the filing has not reached, one the game moved
// away from where the map has it, after items ahead of them went (the rest moved up), and the
// next map's after the map was cleared; and an item's entity is never taken for the game's.
TEST_F(Pick, ABigMapIsPickedWhileItsItemsAreFiled) {
  constexpr int count = 10000;  // more than a pick files
  auto fill = [&](float y) {
    for (int i = 0; i < count; ++i) {
      Vec4 at{static_cast<float>(i % 100) * 3, y + static_cast<float>(i / 100) * 3, 0, 0};
      placeProp(model::crate, at, 0, false);
    }
  };
  // Picks the item now at `at` from 1.5 m before it, then the same ray asking every item.
  auto aimAt = [&](std::size_t at) {
    SCOPED_TRACE(at);
    const MapItem item = mapDocument().items[at];
    const Vec4 p = world().find(item.entity)->position;
    const Vec4 from{p.x, p.y - 1.5f, 0.3f, 0};
    pickAlongRay(from, ahead, EntityHandle{});
    const std::uint32_t spared = pick().hoverItemId;
    pickAlongRayAskingEveryItem(from, ahead, EntityHandle{});
    EXPECT_EQ(spared, item.id);
    EXPECT_EQ(pick().hoverItemId, item.id);
  };
  fill(10);
  // One more whose entity the game's ray meets and the editor's box test misses: not the game's.
  EntityHandle bus = spawn(model::bus, EntityType::vehicle, Vec4{-50, 20, 0, 0});
  editItem(place(bus, "veh_unknown_to_the_game", ItemKind::vehicle))->key = 0x1234;
  for (auto pickAlong : {pickAlongRay, pickAlongRayAskingEveryItem}) {
    pickAlong(Vec4{-49.8f, 0, 0.3f, 0}, ahead, EntityHandle{}, false);
    EXPECT_TRUE(pick().hitEntity == bus);
    EXPECT_EQ(pick().hoverItemId, 0u);
    EXPECT_TRUE(pick().hoverWorldEntity.isZero());
  }
  aimAt(count - 1);
  aimAt(count / 2);
  // The last item thawed and moved by the game off the place the map has for it.
  const std::uint32_t last = mapDocument().items.back().id;
  editItem(last)->frozen = 0;
  sim::Entity& driven = *world().find(findItem(last)->entity);
  world().setPosition(driven, Vec4{driven.position.x + 1.5f, driven.position.y + 1.5f, 0, 0});
  aimAt(count - 1);
  std::vector<std::uint32_t> front;
  for (std::size_t i = 0; i < 100; ++i) front.push_back(mapDocument().items[i].id);
  deleteItems(front);
  aimAt(count - 101);
  aimAt(0);
  clearMap();
  pickAlongRay(Vec4{0, 0, 0.3f, 0}, ahead, EntityHandle{});
  EXPECT_EQ(pick().hoverItemId, 0u);
  fill(-400);
  aimAt(count - 1);
  aimAt(0);
}

}  // namespace
}  // namespace qor
