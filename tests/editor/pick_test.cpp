#include "editor/pick.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "../bridge/bridge_fixture.h"
#include "document/map_document.h"
#include "world/geometry.h"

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
        findItem(place(target, "veh_unknown_to_the_game", ItemKind::vehicle))->key = 0x1234;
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

// The cost the pick may have: one ray test (and the player's ped), and per item in range one
// existence test, one position and at most three offsets; each model measured once.
TEST_F(Pick, NativeCallsPerFrameAreTheRayAndAtMostFivePerItem) {
  for (int i = 0; i < 20; ++i) placeProp(model::crate, Vec4{static_cast<float>(i) * 3.0f, 30, 0, 0}, 0, false);
  placeProp(model::crate, Vec4{0, 500, 0, 0}, 0, false);  // out of range: no box test
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});
  const std::uint64_t total = sim::host().nativeCallsTotal();
  const std::uint64_t offsets = calls(NativeHash::offsetToWorld);
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, ahead, EntityHandle{});
  EXPECT_EQ(calls(NativeHash::entityExists), 2 * 21u);
  EXPECT_EQ(calls(NativeHash::entityPosition), 2 * 21u);
  EXPECT_LE(calls(NativeHash::offsetToWorld) - offsets, 3 * 20u);
  EXPECT_LE(sim::host().nativeCallsTotal() - total, 3 + 21u * 2 + 20u * 3);
  EXPECT_EQ(calls(NativeHash::modelDimensions), 1u);
}

}  // namespace
}  // namespace qor
