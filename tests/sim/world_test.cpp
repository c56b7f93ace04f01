#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/host.h"
#include "platform/natives.h"

// The simulated game's entities and models, driven through the natives as the plug-in calls them.

namespace sim {
namespace {

namespace n = qor::natives;

ModelKey key(std::string_view name) { return gameModelKey(name); }

World& freshWorld() {
  resetHost();
  return host().world();
}

// A loaded model, ready for creation calls.
void loadNow(World& world, std::string_view name) {
  world.setModelLoadDelay(key(name), 0);
  world.requestModel(key(name));
}

// The world's names must hash to the keys the editor computes from the same names, or every model
// of the catalogue would be unknown to the game. The long name runs through whole 16-byte blocks.
TEST(GameModelKey, HashesNamesAsTheEditorsCatalogueDoes) {
  struct Case {
    const char* name;
    ModelKey expected;
  } cases[] = {
      {"abc", 0xB4963F3F3FAD7867},
      {"ABC", 0xB4963F3F3FAD7867},
      {"hello", 0xcbd8a7b341bd9b02},
      // Folded; the sentence as written hashes to the published 0xe34bbc7bbc071b6c unfolded.
      {"The quick brown fox jumps over the lazy dog", 0xbce4e9fee2ad86b3},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(gameModelKey(c.name), c.expected) << c.name;
}

// The editor finds the rotation unit by setting yaw 1.0 and reading the heading in radians: the
// heading must come from the stored yaw through the unit, or the probe could never tell them apart.
// The rotation itself reads back in the game's own unit, unconverted.
TEST(WorldRotation, HeadingAfterYawOneTellsTheUnit) {
  struct Case {
    RotationUnit unit;
    float heading;
  } cases[] = {
      {RotationUnit::degrees, 0.017453292f},
      {RotationUnit::radians, 1.0f},
      {RotationUnit::halfTurns, static_cast<float>(std::numbers::pi)},
  };
  for (const Case& c : cases) {
    World& world = freshWorld();
    world.setRotationUnit(c.unit);
    EntityHandle crate = world.addGameEntity(EntityType::object, key(sampleModel::crate), {});
    n::setEntityRotation(crate, Vec4{0, 0, 1.0f, 0});
    EXPECT_NEAR(n::entityHeading(crate), c.heading, 1e-5) << static_cast<int>(c.unit);
    Vec4 r = n::entityRotation(crate);
    EXPECT_EQ(r.z, 1.0f) << static_cast<int>(c.unit);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.w, 0.0f);
  }
}

// Offsets go through the entity's own rotation: roll about y, then pitch about x, then yaw about
// z (order 2), yaw 0 facing +y. Guards a sign flip of yaw, an ignored pitch or roll, and the
// wrong order of the three (the last case differs when yaw is applied first).
TEST(WorldRotation, OffsetToWorldTurnsWithTheEntity) {
  struct Case {
    const char* what;
    RotationUnit unit;
    Vec4 rotation, offset, expected;
  } cases[] = {
      {"unturned", RotationUnit::degrees, {0, 0, 0}, {1, 2, 3}, {11, 22, 33}},
      {"yaw 90: right is +y", RotationUnit::degrees, {0, 0, 90}, {1, 0, 0}, {10, 21, 30}},
      {"yaw 90: forward is -x", RotationUnit::degrees, {0, 0, 90}, {0, 1, 0}, {9, 20, 30}},
      {"yaw -30 forward", RotationUnit::degrees, {0, 0, -30}, {0, 2, 0},
       {10 + 1.0f, 20 + 1.7320508f, 30}},
      {"pitch 90: forward is up", RotationUnit::degrees, {90, 0, 0}, {0, 1, 0}, {10, 20, 31}},
      {"roll 90: right goes down", RotationUnit::degrees, {0, 90, 0}, {1, 0, 0}, {10, 20, 29}},
      {"pitch then yaw", RotationUnit::degrees, {90, 0, 90}, {0, 0, 1}, {11, 20, 30}},
      {"radians", RotationUnit::radians, {0, 0, static_cast<float>(std::numbers::pi / 2)},
       {1, 0, 0}, {10, 21, 30}},
  };
  for (const Case& c : cases) {
    World& world = freshWorld();
    world.setRotationUnit(c.unit);
    EntityHandle e =
        world.addGameEntity(EntityType::object, key(sampleModel::crate), {10, 20, 30}, c.rotation);
    Vec4 p = n::offsetToWorld(e, c.offset);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.what;
    EXPECT_NEAR(p.z, c.expected.z, 1e-4) << c.what;
  }
}

// Each delete call deletes only its kind (delete object takes anything), only what a script
// keeps, never a player and never an entity that refuses; the handle at the address is zeroed
// exactly when the entity went. Guards deletes of the wrong kind and a stale handle left behind.
TEST(WorldDelete, DeletesOnlyWhatTheCallAndTheEntityAllow) {
  enum class Setup { plain, notKept, refuses, modelRefuses, player };
  struct Case {
    const char* what;
    EntityType type;
    void (*call)(EntityHandle*);
    Setup setup;
    bool gone;
  } cases[] = {
      {"ped by delete ped", EntityType::ped, n::deletePed, Setup::plain, true},
      {"vehicle by delete vehicle", EntityType::vehicle, n::deleteVehicle, Setup::plain, true},
      {"object by delete object", EntityType::object, n::deleteObject, Setup::plain, true},
      {"vehicle by delete ped", EntityType::vehicle, n::deletePed, Setup::plain, false},
      {"object by delete vehicle", EntityType::object, n::deleteVehicle, Setup::plain, false},
      {"ped by delete object", EntityType::ped, n::deleteObject, Setup::plain, true},
      {"vehicle by delete object", EntityType::vehicle, n::deleteObject, Setup::plain, true},
      {"object not kept", EntityType::object, n::deleteObject, Setup::notKept, false},
      {"object refusing", EntityType::object, n::deleteObject, Setup::refuses, false},
      {"model refusing", EntityType::vehicle, n::deleteVehicle, Setup::modelRefuses, false},
      {"the player's ped", EntityType::ped, n::deleteObject, Setup::player, false},
  };
  for (const Case& c : cases) {
    World& world = freshWorld();
    ModelKey model = c.type == EntityType::object    ? key(sampleModel::crate)
                     : c.type == EntityType::vehicle ? key(sampleModel::hatch)
                                                     : key(sampleModel::worker);
    EntityHandle e = c.setup == Setup::player ? world.player()
                                              : world.addGameEntity(c.type, model, {1, 2, 3});
    if (c.setup != Setup::notKept) n::keepEntity(e);
    if (c.setup == Setup::refuses) world.setRefusesDelete(e, true);
    if (c.setup == Setup::modelRefuses) world.setModelRefusesDelete(model, true);
    EntityHandle copy = e;
    c.call(&copy);
    EXPECT_EQ(!world.exists(e), c.gone) << c.what;
    EXPECT_EQ(copy.isZero(), c.gone) << c.what;
    EXPECT_EQ(n::entityExists(e), !c.gone) << c.what;
  }
}

// A request starts loading; the model answers loaded once its delay has passed in frames, never
// before, and never at all for a never-loading or unknown key, however often it is asked.
TEST(WorldModels, LoadAfterTheirDelayOrNever) {
  struct Case {
    const char* what;
    ModelKey model;
    int delay;  // -1: the model's own
    bool request;
    int framesBeforeLoaded;  // -1: never
  } cases[] = {
      {"default delay", key(sampleModel::crate), -1, true, 3},
      {"own delay", key(sampleModel::slowCrate), -1, true, 180},
      {"set delay", key(sampleModel::hatch), 7, true, 7},
      {"no delay", key(sampleModel::worker), 0, true, 0},
      {"not requested", key(sampleModel::crate), -1, false, -1},
      {"never loads", key(sampleModel::neverLoads), -1, true, -1},
      {"unknown key", 0x0123456789abcdef, -1, true, -1},
  };
  for (const Case& c : cases) {
    World& world = freshWorld();
    if (c.delay >= 0) world.setModelLoadDelay(c.model, c.delay);
    if (c.request) n::requestModel(c.model);
    int frame = 0;
    for (; frame < 400 && !n::modelLoaded(c.model); ++frame) {
      if (c.request) n::requestModel(c.model);  // the editor asks again on every wait
      host().runFrame();
    }
    EXPECT_EQ(frame == 400 ? -1 : frame, c.framesBeforeLoaded) << c.what;
  }
}

// A model made never-loading while it loads and then let load again starts its delay over from
// the new request, counted once a frame: the first request must not keep counting along with it.
TEST(WorldModels, ARequestAfterNeverLoadsWasLiftedWaitsTheWholeDelay) {
  World& world = freshWorld();
  const ModelKey crate = key(sampleModel::crate);
  world.setModelLoadDelay(crate, 4);
  n::requestModel(crate);
  host().runFrames(2);
  world.setNeverLoads(crate, true);
  world.setNeverLoads(crate, false);
  n::requestModel(crate);
  int frame = 0;
  for (; frame < 10 && !n::modelLoaded(crate); ++frame) host().runFrame();
  EXPECT_EQ(frame, 4);
}

// The boxes reach the caller exactly as registered, broken ones included (an infinity or a NaN
// must not be normalised away on the way), with zero fourth lanes; an unknown key leaves the
// caller's boxes untouched. The sample table must hold each broken kind the editor guards against.
TEST(WorldModels, DimensionsAsRegisteredIncludingBrokenOnes) {
  World& world = freshWorld();
  const std::string_view names[] = {sampleModel::crate, sampleModel::longWall, sampleModel::box80m,
                                    sampleModel::boxInfinite, sampleModel::boxNaN,
                                    sampleModel::bus};
  for (std::string_view name : names) {
    const ModelInfo* info = world.model(key(name));
    ASSERT_NE(info, nullptr) << name;
    Vec4 min{9, 9, 9, 9}, max{9, 9, 9, 9};
    n::modelDimensions(key(name), &min, &max);
    EXPECT_EQ(std::memcmp(&min, &info->min, 12), 0) << name;
    EXPECT_EQ(std::memcmp(&max, &info->max, 12), 0) << name;
    EXPECT_EQ(min.w, 0.0f) << name;
    EXPECT_EQ(max.w, 0.0f) << name;
  }
  const ModelInfo& wide = *world.model(key(sampleModel::box80m));
  EXPECT_GE(wide.max.x - wide.min.x, 80.0f);
  EXPECT_LT(world.model(key(sampleModel::longWall))->max.x -
                world.model(key(sampleModel::longWall))->min.x,
            80.0f);
  EXPECT_TRUE(std::isinf(world.model(key(sampleModel::boxInfinite))->min.x));
  EXPECT_TRUE(std::isnan(world.model(key(sampleModel::boxNaN))->max.x));

  Vec4 min{9, 9, 9, 9}, max{9, 9, 9, 9};
  n::modelDimensions(0x0123456789abcdef, &min, &max);
  EXPECT_EQ(min.x, 9.0f);
  EXPECT_EQ(max.w, 9.0f);
}

// The host's creation calls: a loaded model of the call's type is created where asked, with a
// vehicle's or ped's heading in radians turned into the game's unit; anything else, or the
// world's failing option, returns 0 and zeroes the handle.
TEST(HostSpawn, CreatesOnlyLoadedModelsOfItsTypeUnlessMadeToFail) {
  enum class Call { object, vehicle, ped };
  struct Case {
    const char* what;
    Call call;
    std::string_view model;
    bool load;
    bool fails;
    bool created;
  } cases[] = {
      {"loaded prop", Call::object, sampleModel::crate, true, false, true},
      {"loaded vehicle", Call::vehicle, sampleModel::hatch, true, false, true},
      {"loaded ped", Call::ped, sampleModel::worker, true, false, true},
      {"unloaded prop", Call::object, sampleModel::crate, false, false, false},
      {"never-loading prop", Call::object, sampleModel::neverLoads, true, false, false},
      {"unknown key", Call::object, "no_such_model", true, false, false},
      {"vehicle model as a prop", Call::object, sampleModel::hatch, true, false, false},
      {"failing prop", Call::object, sampleModel::crate, true, true, false},
      {"failing vehicle", Call::vehicle, sampleModel::hatch, true, true, false},
      {"failing ped", Call::ped, sampleModel::worker, true, true, false},
  };
  const Vec4 where{5, -6, 7, 0};
  const float heading = static_cast<float>(std::numbers::pi / 2);
  for (const Case& c : cases) {
    World& world = freshWorld();
    EntityType type = c.call == Call::object    ? EntityType::object
                      : c.call == Call::vehicle ? EntityType::vehicle
                                                : EntityType::ped;
    if (c.load) loadNow(world, c.model);
    world.setHostSpawnFails(type, c.fails);
    EntityHandle out{0xdead, 0xbeef};
    int result = c.call == Call::object    ? spawnObject(key(c.model), &where, &out)
                 : c.call == Call::vehicle ? spawnVehicle(key(c.model), &where, heading, &out)
                                           : spawnPed(key(c.model), &where, heading, &out);
    EXPECT_EQ(result != 0, c.created) << c.what;
    EXPECT_EQ(!out.isZero(), c.created) << c.what;
    if (!c.created) continue;
    const Entity* e = world.find(out);
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_EQ(e->type, type) << c.what;
    EXPECT_EQ(n::entityModel(out), key(c.model)) << c.what;
    Vec4 p = n::entityPosition(out);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, -6.0f);
    EXPECT_EQ(p.z, 7.0f);
    // Degrees are the world's default unit; props take no heading.
    EXPECT_NEAR(n::entityRotation(out).z, type == EntityType::object ? 0.0f : 90.0f, 1e-4)
        << c.what;
  }
}

// What a script changes reads back from the right field: a handler writing the collision's second
// switch into the collision, or a reset alpha left translucent, would pass silently otherwise.
TEST(WorldEntity, RecordsEveryChangeInItsOwnField) {
  World& world = freshWorld();
  EntityHandle ped = world.addGameEntity(EntityType::ped, key(sampleModel::worker), {});
  const Entity& e = *world.find(ped);
  EXPECT_TRUE(e.collision && e.visible && e.canBeDamaged && !e.frozen && !e.kept);
  n::freezeEntity(ped, true);
  n::setEntityCollision(ped, false, true);
  n::setEntityVisible(ped, false);
  n::setEntityInvincible(ped, true);
  n::setEntityCanBeDamaged(ped, false);
  n::wakePhysics(ped);
  n::wakePhysics(ped);
  n::keepEntity(ped);
  n::pedSettingA(ped);
  n::setEntityAlpha(ped, 51);
  EXPECT_TRUE(e.frozen);
  EXPECT_FALSE(e.collision);
  EXPECT_TRUE(e.collisionSecond);
  EXPECT_FALSE(e.visible);
  EXPECT_TRUE(e.invincible);
  EXPECT_FALSE(e.canBeDamaged);
  EXPECT_EQ(e.wakeCount, 2);
  EXPECT_TRUE(e.kept);
  EXPECT_EQ(e.pedSettingA, 1);
  EXPECT_EQ(e.pedSettingB, 0);
  EXPECT_EQ(e.alpha, 51);
  n::resetEntityAlpha(ped);
  EXPECT_EQ(e.alpha, 255);
  n::setEntityPosition(ped, Vec4{1, 2, 3, 4});
  Vec4 p = n::entityPosition(ped);
  EXPECT_EQ(p.z, 3.0f);
  EXPECT_EQ(p.w, 0.0f);
  EXPECT_TRUE(n::isPed(ped));
  EXPECT_FALSE(n::isVehicle(ped));
  EXPECT_FALSE(n::isPlayer(ped));
  EXPECT_TRUE(n::isPlayer(world.player()));
  EXPECT_TRUE(n::isPlayer(world.addOtherPlayer({})));
}

// A bus with a driver and three passengers: seat −1 is the driver, the count is of passenger
// seats, and a ped that leaves is out of its seat and out of the vehicle. Guards an off-by-one
// between the game's seat numbers and the slots.
TEST(WorldVehicle, SeatsTheDriverAtMinusOneAndLetsPedsOut) {
  World& world = freshWorld();
  EntityHandle bus = world.addGameEntity(EntityType::vehicle, key(sampleModel::bus), {0, 0, 0});
  EntityHandle people[4];
  for (int i = 0; i < 4; ++i) {
    people[i] = world.addGameEntity(EntityType::ped, key(sampleModel::worker), {50, 50, 0});
    ASSERT_TRUE(world.seatPed(bus, people[i], i - 1)) << i;
  }
  EXPECT_FALSE(world.seatPed(bus, world.player(), 0)) << "the seat is taken";
  EXPECT_FALSE(world.seatPed(bus, world.player(), 16)) << "no such seat";
  EXPECT_EQ(n::seatCount(bus), 16);
  EXPECT_EQ(n::seatCount(people[0]), 0);
  EXPECT_EQ(n::pedInSeat(bus, -1), people[0]);
  EXPECT_EQ(n::pedInSeat(bus, 2), people[3]);
  EXPECT_TRUE(n::pedInSeat(bus, 3).isZero());
  n::leaveVehicle(people[0]);
  EXPECT_TRUE(n::pedInSeat(bus, -1).isZero());
  EXPECT_EQ(world.find(people[0])->vehicle, EntityHandle{});
  Vec4 out = n::entityPosition(people[0]);
  EXPECT_GT(std::hypot(out.x, out.y), 1.0f) << "got out beside the bus";
  EXPECT_EQ(n::pedInSeat(bus, 0), people[1]);
}

// Getting out takes the game a while; a sim that let people out at once would hide an editor
// that reads the seats back too early. Asking again must not start the wait over.
TEST(WorldVehicle, PeopleToldToLeaveSitOnUntilTheDelayHasPassed) {
  World& world = freshWorld();
  world.setLeaveFrames(3);
  EntityHandle hatch = world.addGameEntity(EntityType::vehicle, key(sampleModel::hatch), {0, 0, 0});
  EntityHandle driver = world.addGameEntity(EntityType::ped, key(sampleModel::worker), {});
  EntityHandle passenger = world.addGameEntity(EntityType::ped, key(sampleModel::worker), {});
  ASSERT_TRUE(world.seatPed(hatch, driver, -1));
  ASSERT_TRUE(world.seatPed(hatch, passenger, 0));
  n::leaveVehicle(driver);
  n::leaveVehicle(passenger);
  world.step();
  world.step();
  n::leaveVehicle(driver);
  EXPECT_EQ(n::pedInSeat(hatch, -1), driver) << "still getting out";
  world.step();
  EXPECT_TRUE(n::pedInSeat(hatch, -1).isZero());
  EXPECT_TRUE(n::pedInSeat(hatch, 0).isZero());
  EXPECT_GT(std::hypot(n::entityPosition(driver).x, n::entityPosition(driver).y), 1.0f);

  // The vehicle goes while its driver is getting out: nobody is left waiting on it.
  EntityHandle van = world.addGameEntity(EntityType::vehicle, key("veh_van"), {30, 0, 0});
  ASSERT_TRUE(world.seatPed(van, driver, -1));
  n::leaveVehicle(driver);
  n::keepEntity(van);
  n::deleteVehicle(&van);
  ASSERT_TRUE(van.isZero());
  EXPECT_EQ(world.find(driver)->leavingFrames, -1);
  for (int i = 0; i < 4; ++i) world.step();
  EXPECT_EQ(n::entityPosition(driver).x, 30.0f);
}

// What befalls a ped while it is getting out ends its wait for good, and neither stops nor hurries
// the one getting out beside it, which is out on the third frame exactly. Guards a world that keeps
// stepping a ped it no longer has, or lets a ped out of the vehicle it sat down in again.
TEST(WorldVehicle, APedThatGoesOrSitsAgainWhileGettingOutStopsWaiting) {
  constexpr int noSeat = -2;
  struct Case {
    const char* what;
    // Done to the driver of `hatch` a frame after it and the passenger were told to leave.
    void (*meanwhile)(World& world, EntityHandle& driver, EntityHandle hatch);
    bool playerDrives;
    bool driverGone;
    int seatWhenPassengerOut;  // the driver's seat in the hatch then
    bool seatedAtEnd;          // in a vehicle five frames later
  } cases[] = {
      {"deleted", [](World&, EntityHandle& driver, EntityHandle) {
         n::keepEntity(driver);
         n::deletePed(&driver);
       }, false, true, noSeat, false},
      {"the player taken away", [](World& world, EntityHandle&, EntityHandle) {
         world.setPlayerPresent(false);
       }, true, true, noSeat, false},
      {"sat down in another seat", [](World& world, EntityHandle& driver, EntityHandle hatch) {
         world.seatPed(hatch, driver, 1);
       }, false, false, 1, true},
      {"sat down again and told to leave again",
       [](World& world, EntityHandle& driver, EntityHandle hatch) {
         world.seatPed(hatch, driver, 1);
         n::leaveVehicle(driver);  // its own three frames, from now
       }, false, false, 1, false},
      {"sat down in another vehicle", [](World& world, EntityHandle& driver, EntityHandle) {
         EntityHandle van = world.addGameEntity(EntityType::vehicle, key("veh_van"), {30, 0, 0});
         world.seatPed(van, driver, -1);
       }, false, false, noSeat, true},
  };
  for (const Case& c : cases) {
    World& world = freshWorld();
    world.setLeaveFrames(3);
    EntityHandle hatch =
        world.addGameEntity(EntityType::vehicle, key(sampleModel::hatch), {0, 0, 0});
    EntityHandle driver = c.playerDrives
                              ? world.player()
                              : world.addGameEntity(EntityType::ped, key(sampleModel::worker), {});
    EntityHandle passenger = world.addGameEntity(EntityType::ped, key(sampleModel::worker), {});
    ASSERT_TRUE(world.seatPed(hatch, driver, -1));
    ASSERT_TRUE(world.seatPed(hatch, passenger, 0));
    const EntityHandle driverBefore = driver;
    n::leaveVehicle(driver);
    n::leaveVehicle(passenger);
    world.step();
    c.meanwhile(world, driver, hatch);
    world.step();
    EXPECT_EQ(n::pedInSeat(hatch, 0), passenger) << c.what;
    world.step();
    EXPECT_TRUE(n::pedInSeat(hatch, 0).isZero()) << c.what << ": the passenger is out";
    EXPECT_EQ(world.exists(driverBefore), !c.driverGone) << c.what;
    if (c.driverGone) continue;
    for (int seat = -1; seat < 2; ++seat) {
      EXPECT_EQ(n::pedInSeat(hatch, seat) == driver, seat == c.seatWhenPassengerOut)
          << c.what << ", seat " << seat;
    }
    for (int i = 0; i < 5; ++i) world.step();
    EXPECT_EQ(!world.find(driver)->vehicle.isZero(), c.seatedAtEnd) << c.what;
  }
}

// The game streams its own props back in: a script's delete lasts only until then, which is why
// the editor hides the place of a world prop it deleted. Only the game's props come back, where the
// game first put them and turned as it first turned them, not where a script had moved them.
TEST(WorldObjects, ADeletedPropOfTheGamesComesBackAtItsMapPlace) {
  World& world = freshWorld();
  world.setWorldPropReturn(5);
  ModelKey crate = key(sampleModel::crate);
  EntityHandle prop = world.addGameEntity(EntityType::object, crate, {3, 4, 0}, {0, 0, 30, 0});
  EntityHandle car = world.addGameEntity(EntityType::vehicle, key(sampleModel::hatch), {9, 9, 0});
  loadNow(world, sampleModel::crate);
  EntityHandle scripted = world.spawn(EntityType::object, crate, {6, 6, 0});
  for (EntityHandle* handle : {&prop, &car, &scripted}) {
    n::keepEntity(*handle);
    if (handle == &prop) n::setEntityPosition(prop, Vec4{20, 0, 0, 0});
    n::deleteObject(handle);
    ASSERT_TRUE(handle->isZero());
  }
  auto crates = [&] {
    std::vector<const Entity*> out;
    for (const Entity* e : world.entities()) {
      if (e->model == crate) out.push_back(e);
    }
    return out;
  };
  for (int i = 0; i < 4; ++i) world.step();
  EXPECT_TRUE(crates().empty());
  world.step();
  ASSERT_EQ(crates().size(), 1u) << "only the game's crate came back";
  const Entity& back = *crates()[0];
  EXPECT_EQ(back.position.x, 3.0f);
  EXPECT_EQ(back.position.y, 4.0f);
  EXPECT_EQ(back.rotation.z, 30.0f);
  EXPECT_TRUE(back.placedByGame);
  EXPECT_FALSE(back.kept);
  EXPECT_EQ(world.entityCount(), 2u) << "the player and the crate; the car stays gone";
  n::hideWorldModel(Vec4{3, 4, 0, 0}, 0.3f, crate);
  EXPECT_TRUE(world.hiddenByModelHide(back));

  // Without the option the game leaves a deleted prop gone.
  World& plain = freshWorld();
  EntityHandle other = plain.addGameEntity(EntityType::object, crate, {3, 4, 0});
  n::keepEntity(other);
  n::deleteObject(&other);
  for (int i = 0; i < 600; ++i) plain.step();
  EXPECT_EQ(plain.entityCount(), 1u);
}

// Calls the simulated game can't answer truly stop the run, naming the call, rather than answering
// something made up: a rotation order other than the editor's, a null address to fill or clear.
TEST(WorldStrictness, StopsTheRunOnCallsItDoesNotSimulate) {
  struct Case {
    const char* what;
    void (*call)();
    const char* message;
  } cases[] = {
      {"rotation order 0", [] {
         nativeInit(0x3cd34b701f635079);
         nativePush64(host().world().player().lo);
         nativePush64(host().world().player().hi);
         nativePush64(0);
         nativeCall();
       }, "entity rotation with rotation order 0 is not simulated"},
      {"null delete address", [] { n::deleteObject(nullptr); },
       "delete object given a null handle address"},
      {"null box address", [] { n::modelDimensions(key(sampleModel::crate), nullptr, nullptr); },
       "model dimensions given a null address"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          resetHost();
          c.call();
        },
        ::testing::ExitedWithCode(fatalExitCode), c.message)
        << c.what;
  }
}

}  // namespace
}  // namespace sim
