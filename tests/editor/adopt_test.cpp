#include "editor/adopt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/editor_fixture.h"
#include "bridge/entity.h"
#include "document/map_document.h"
#include "editor/pick.h"
#include "editor/edits.h"
#include "storage/catalogue.h"

// Taking the game's own objects over into the map and hiding them, against the simulated world's
// parked vehicles, their occupants, other players and props of the map.

namespace qor {
namespace {

using sim::EntityType;
namespace model = sim::sampleModel;
constexpr std::string_view cone = "prop_cone_01";  // a model of the game, not of the catalogue

class Adopt : public testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Catalogue lists;
    for (auto [name, kind] : {std::pair{model::crate, ItemKind::prop},
                              std::pair{model::bus, ItemKind::vehicle},
                              std::pair{model::hatch, ItemKind::vehicle},
                              std::pair{model::worker, ItemKind::ped}}) {
      CatalogueEntry entry;
      entry.model = std::string(name);
      entry.key = key(name);
      entry.kind = kind;
      lists.entries.push_back(entry);
    }
    setCatalogue(lists);
  }

  EntityHandle gameEntity(EntityType type, std::string_view name, Vec4 at, Vec4 rotation = {}) {
    return world().addGameEntity(type, key(name), at, rotation);
  }
  // A parked vehicle with a worker in each of the first `people` seats, the driver's first.
  EntityHandle occupiedVehicle(std::string_view name, int people, std::vector<EntityHandle>& in) {
    EntityHandle car = gameEntity(EntityType::vehicle, name, Vec4{5, 5, 0, 0});
    for (int seat = -1; seat < people - 1; ++seat) {
      EntityHandle ped = gameEntity(EntityType::ped, model::worker, Vec4{});
      EXPECT_TRUE(world().seatPed(car, ped, seat));
      in.push_back(ped);
    }
    return car;
  }
  const sim::Entity& entity(EntityHandle handle) { return *world().find(handle); }
};

// Every occupant gets out, not only the driver; a bus has more seats than the 15 looked at.
TEST_F(Adopt, TakingOverABusMakesEveryoneAboardGetOut) {
  std::vector<EntityHandle> people;
  EntityHandle bus = occupiedVehicle(model::bus, 4, people);
  std::uint32_t id = takeOverEntity(bus);
  ASSERT_NE(id, 0u);
  for (EntityHandle ped : people) EXPECT_TRUE(entity(ped).vehicle.isZero());
  EXPECT_EQ(logged("[QOR] took a vehicle with 4 people in it: they got out"), 1u);
  EXPECT_EQ(logged("[QOR] took over the game's vehicle veh_bus"), 1u);
  EXPECT_EQ(notified("veh_bus is now part of your map (Ctrl+Z / Start gives it back)"), 1u);
}

// A player aboard refuses the whole vehicle before anyone is moved: the others stay seated and
// the map gets nothing.
TEST_F(Adopt, AVehicleWithAPlayerAboardIsRefusedAndNobodyLeaves) {
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "the player" : "another player");
    std::vector<EntityHandle> people;
    EntityHandle car = occupiedVehicle(model::hatch, 1, people);  // a driver
    EntityHandle player = own ? world().player() : world().addOtherPlayer(Vec4{});
    ASSERT_TRUE(world().seatPed(car, player, 1));
    std::uint32_t next = mapDocument().nextId;
    EXPECT_EQ(takeOverEntity(car), 0u);
    EXPECT_TRUE(entity(people[0]).vehicle == car);
    EXPECT_TRUE(entity(player).vehicle == car);
    EXPECT_TRUE(mapDocument().items.empty());
    EXPECT_EQ(mapDocument().nextId, next);
    EXPECT_FALSE(entity(car).frozen);
  }
  EXPECT_EQ(notified("a player is in it"), 2u);
  EXPECT_EQ(logged("they got out"), 0u);
}

// Nothing, a vanished entity or the player's own ped give 0 without a word; another player's
// ped gives 0 with one.
TEST_F(Adopt, RefusesNothingTheVanishedThePlayerAndAnotherPlayer) {
  EntityHandle gone = gameEntity(EntityType::object, model::crate, Vec4{});
  world().find(gone)->kept = true;
  ASSERT_TRUE(world().remove(sim::DeleteCall::object, gone));
  for (EntityHandle silent : {EntityHandle{}, gone, world().player()}) {
    EXPECT_EQ(takeOverEntity(silent), 0u);
  }
  EXPECT_TRUE(notifications().empty());
  EXPECT_EQ(takeOverEntity(world().addOtherPlayer(Vec4{3, 0, 0, 0})), 0u);
  EXPECT_EQ(notified("that's a player"), 1u);
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_FALSE(mapDocument().dirty);
}

// Guards against an object the world's rule can't hold entering the map: one of the game's past
// the world's edge stays the game's, with a word, and nobody is made to leave it.
TEST_F(Adopt, AnObjectPastTheWorldsEdgeStaysTheGames) {
  std::vector<EntityHandle> people;
  EntityHandle car = occupiedVehicle(model::hatch, 1, people);
  world().setPosition(*world().find(car), Vec4{25000, 0, 0, 0});
  EXPECT_EQ(takeOverEntity(car), 0u);
  EXPECT_EQ(notified("that one stands outside the world the editor edits"), 1u);
  EXPECT_TRUE(entity(people[0]).vehicle == car);
  EXPECT_TRUE(mapDocument().items.empty());
}

// The item keeps the object's place and turn, whatever unit the game's rotations are in (read
// before the unit probe turns the entity); a prop is frozen but can be damaged, a ped or vehicle
// is invincible; each is kept by the editor, a ped also held still.
TEST_F(Adopt, TheItemKeepsThePlaceTheTurnAndGetsTheFlagsOfItsKind) {
  struct Case {
    EntityType type;
    std::string_view name;
    ItemKind kind;
    sim::RotationUnit unit;
  };
  using sim::RotationUnit;
  const Case cases[] = {
      {EntityType::object, model::crate, ItemKind::prop, RotationUnit::degrees},
      {EntityType::vehicle, model::hatch, ItemKind::vehicle, RotationUnit::radians},
      {EntityType::ped, model::worker, ItemKind::ped, RotationUnit::degrees}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    resetEntity();  // the unit unknown again, as at load
    world().setRotationUnit(c.unit);
    float unit = c.unit == RotationUnit::degrees ? 1 : degreeFactor;
    Vec4 at{7, -3, 1, 0};
    EntityHandle e = gameEntity(c.type, c.name, at, Vec4{10 * unit, 0, 30 * unit, 0});
    std::uint32_t id = takeOverEntity(e);
    const MapItem* item = findItem(id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, c.kind);
    EXPECT_EQ(item->model, c.name);
    EXPECT_TRUE(item->entity == e);
    EXPECT_EQ(item->adopted, 1);
    EXPECT_EQ(item->position.x, at.x);
    EXPECT_EQ(item->homePosition.y, at.y);
    EXPECT_NEAR(item->rotation.x, 10, 1e-3);
    EXPECT_NEAR(item->rotation.z, 30, 1e-3);
    EXPECT_NEAR(entity(e).rotation.z, 30 * unit, 1e-3) << "turned back after the probe";
    bool tough = c.kind != ItemKind::prop;
    EXPECT_EQ(item->invincible, tough ? 1 : 0);
    EXPECT_TRUE(entity(e).frozen);
    EXPECT_EQ(entity(e).invincible, tough);
    EXPECT_TRUE(entity(e).kept);
    EXPECT_EQ(entity(e).pedSettingA, c.kind == ItemKind::ped ? 1 : 0);
    EXPECT_EQ(entity(e).pedSettingB, c.kind == ItemKind::ped ? 1 : 0);
  }
  EXPECT_EQ(undoSteps().size(), 3u);
  EXPECT_TRUE(mapDocument().dirty);
}

// A model the catalogue lacks is taken over all the same, named by its key.
TEST_F(Adopt, AModelOutsideTheCatalogueIsNamedByItsKey) {
  EntityHandle e = gameEntity(EntityType::object, cone, Vec4{});
  std::uint32_t id = takeOverEntity(e);
  ASSERT_NE(findItem(id), nullptr);
  std::string hex = formatText("0x%016llX", static_cast<unsigned long long>(key(cone)));
  EXPECT_EQ(findItem(id)->model, hex);
  EXPECT_EQ(logged("[QOR] took over the game's prop " + hex), 1u);
}

// Undo right after gives the object back to the world where it stood, not deleted.
TEST_F(Adopt, UndoRightAfterGivesTheObjectBack) {
  EntityHandle car = gameEntity(EntityType::vehicle, model::hatch, Vec4{2, 2, 0, 0});
  ASSERT_NE(takeOverEntity(car), 0u);
  undo();
  EXPECT_TRUE(mapDocument().items.empty());
  ASSERT_TRUE(world().exists(car));
  EXPECT_FALSE(entity(car).frozen);
  EXPECT_FALSE(entity(car).invincible);
}

// The hide goes to the game and into the map (1.5 m, the object's model and place) as one undo
// step; without a world object under the crosshair only the message.
TEST_F(Adopt, HidingTheLookedAtObject) {
  hideLookedAtObject();  // nothing picked yet: the sky
  EXPECT_EQ(notified("look at a world object first (the crosshair turns blue)"), 1u);
  EXPECT_TRUE(world().modelHides().empty());

  EntityHandle crate = gameEntity(EntityType::object, model::crate, Vec4{0, 10, 0, 0});
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, Vec4{0, 1, 0, 0}, EntityHandle{});
  ASSERT_TRUE(pick().hoverWorldEntity == crate);
  hideLookedAtObject();
  ASSERT_EQ(world().modelHides().size(), 1u);
  EXPECT_EQ(world().modelHides()[0].radius, 1.5f);
  EXPECT_EQ(world().modelHides()[0].model, key(model::crate));
  EXPECT_TRUE(world().hiddenByModelHide(entity(crate)));
  ASSERT_EQ(mapDocument().hiddenObjects.size(), 1u);
  const HiddenObject& hide = mapDocument().hiddenObjects[0];
  EXPECT_EQ(hide.model, model::crate);
  EXPECT_EQ(hide.position.y, 10);
  EXPECT_EQ(hide.radius, 1.5f);
  EXPECT_TRUE(mapDocument().dirty);
  EXPECT_EQ(notified("hid world object prop_crate_01 (saved with the map)"), 1u);
  undo();
  EXPECT_TRUE(world().modelHides().empty());
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
  EXPECT_FALSE(world().hiddenByModelHide(entity(crate)));
  redo();
  ASSERT_EQ(mapDocument().hiddenObjects.size(), 1u);
  EXPECT_TRUE(world().hiddenByModelHide(entity(crate)));
}

}  // namespace
}  // namespace qor
