#include "editor/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../app/editor_fixture.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/pick.h"
#include "editor/edits.h"
#include "host/input_devices.h"
#include "input/bindings.h"
#include "platform/native_hashes.h"
#include "storage/catalogue.h"
#include "storage/favourites.h"
#include "storage/settings.h"
#include "world/geometry.h"
#include "world/native_table.h"

// Placing through the real job script and natives against the simulated world: the ghost's job,
// where the ghost stands each frame, putting it down, and turning it by wheel, keys and pad.

namespace qor {
namespace {

using sim::EntityType;
namespace model = sim::sampleModel;

constexpr Vec4 down{0, 0, -1, 0};
constexpr std::uint16_t padUpBit = 0x0001;
constexpr std::uint16_t padRightStickBit = 0x0080;
constexpr std::uint16_t padLeftShoulderBit = 0x0100;
constexpr float frameDt = 1.0f / 60;

class Placement : public testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Catalogue lists;
    lists.entries.push_back(entry(model::crate, ItemKind::prop));
    lists.entries.push_back(entry(model::hatch, ItemKind::vehicle));
    setCatalogue(lists);
  }

  static CatalogueEntry entry(std::string_view name, ItemKind kind) {
    CatalogueEntry made;
    made.model = std::string(name);
    made.key = key(name);
    made.kind = kind;
    return made;
  }
  // Starts placing and runs frames until the ghost's job has made it.
  static EntityHandle ghostOf(std::string_view name, ItemKind kind = ItemKind::prop,
                              Vec4 rotation = {}) {
    startPlacing(kind, std::string(name), key(name), rotation);
    runJobs();
    return placement().previewEntity;
  }
  static void startCrate(Vec4 rotation = {}) {
    startPlacing(ItemKind::prop, std::string(model::crate), key(model::crate), rotation);
  }
  // The crosshair straight down onto (x, y) from 30 m up.
  static void aimDownAt(float x, float y) { pickAlongRay(Vec4{x, y, 30, 0}, down, EntityHandle{}); }
  const sim::Entity& entity(EntityHandle handle) { return *world().find(handle); }
  static float yaw() { return placement().previewRotation.z; }
};

// The ghost is made on the job script, then see-through, frozen, without collision and
// invincible; until then placing is pending without an entity.
TEST_F(Placement, TheGhostIsMadeByAPreviewJob) {
  startCrate(Vec4{0, 0, 30, 0});
  EXPECT_TRUE(placing());
  EXPECT_TRUE(placement().previewPending);
  EXPECT_TRUE(placement().previewEntity.isZero());
  EXPECT_EQ(jobsWaiting(), 1u);
  runJobs();
  EntityHandle ghost = placement().previewEntity;
  ASSERT_TRUE(world().exists(ghost));
  EXPECT_FALSE(placement().previewPending);
  const sim::Entity& e = entity(ghost);
  EXPECT_EQ(e.alpha, 170);
  EXPECT_TRUE(e.frozen);
  EXPECT_FALSE(e.collision);
  EXPECT_TRUE(e.invincible);
  EXPECT_EQ(e.model, key(model::crate));
}

// A model that never loads ends placing with the message, and no ghost.
TEST_F(Placement, AModelThatDoesNotLoadEndsPlacing) {
  startPlacing(ItemKind::prop, std::string(model::neverLoads), key(model::neverLoads), Vec4{});
  runJobs();
  EXPECT_FALSE(placing());
  EXPECT_FALSE(placement().previewPending);
  EXPECT_EQ(notified("this model didn't load: prop_never_loads"), 1u);
}

// Cancelling or switching models while a ghost job is still queued: that job deletes what it
// made, so no ghost is left behind and only the newest one stands.
TEST_F(Placement, AStaleGhostJobDeletesWhatItMade) {
  startCrate();
  cancelPlacing();
  EXPECT_FALSE(placing());
  runJobs();
  EXPECT_EQ(entitiesOf(model::crate), 0u);
  EXPECT_TRUE(placement().previewEntity.isZero());

  startCrate();
  startPlacing(ItemKind::vehicle, std::string(model::hatch), key(model::hatch), Vec4{});
  runJobs();
  EXPECT_EQ(entitiesOf(model::crate), 0u);
  EXPECT_EQ(entitiesOf(model::hatch), 1u);
  EXPECT_EQ(entity(placement().previewEntity).model, key(model::hatch));
}

// Choosing the model being placed again, with its ghost made or on the way, only turns it: no
// second ghost, no new generation.
TEST_F(Placement, ChoosingTheSameModelAgainOnlyTurnsTheGhost) {
  startCrate();
  std::uint32_t generation = placement().previewGeneration;
  startCrate(Vec4{0, 0, 45, 0});
  EXPECT_EQ(jobsWaiting(), 1u);
  runJobs();
  EntityHandle ghost = placement().previewEntity;
  startCrate(Vec4{5, 0, 90, 0});
  runJobs();
  EXPECT_TRUE(placement().previewEntity == ghost);
  EXPECT_EQ(placement().previewGeneration, generation);
  EXPECT_EQ(placement().previewRotation.x, 5);
  EXPECT_EQ(yaw(), 90);
  EXPECT_EQ(entitiesOf(model::crate), 1u);
}

// Where the ghost stands: x and y on the grid (never z), its box's bottom on the surface when
// surface snap is on, its origin at the point otherwise or without a surface.
TEST_F(Placement, TheGhostStandsOnTheGridAndTheSurface) {
  struct Case {
    const char* what;
    std::int32_t grid;  // index: 4 is 0.5 m
    bool surfaceSnap;
    bool ground;
    Vec4 expected;
  };
  const Case cases[] = {
      {"grid 0.5", 4, true, true, Vec4{10.5f, -3.5f, 20.4f, 0}},
      {"no grid", 0, true, true, Vec4{10.3f, -3.7f, 20.4f, 0}},
      {"origin on the floor", 4, false, true, Vec4{10.5f, -3.5f, 20, 0}},
      {"the sky: 15 m below the camera", 4, true, false, Vec4{10.5f, -3.5f, 15, 0}},
  };
  Catalogue lists;
  CatalogueEntry low = entry(model::crate, ItemKind::prop);
  low.boundsMin = Vec4{-0.5f, -0.5f, -0.4f, 0};
  low.boundsMax = Vec4{0.5f, 0.5f, 0.6f, 0};
  low.hasBounds = true;
  lists.entries.push_back(low);
  setCatalogue(lists);
  EntityHandle ghost = ghostOf(model::crate);
  ASSERT_FALSE(ghost.isZero());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setSetting(&Settings::grid, c.grid);
    setSetting(&Settings::surface_snap, c.surfaceSnap);
    world().geometry().setGround(c.ground, 20);
    aimDownAt(10.3f, -3.7f);
    updatePreview();
    Vec4 at = entity(ghost).position;
    EXPECT_NEAR(at.x, c.expected.x, 1e-5);
    EXPECT_NEAR(at.y, c.expected.y, 1e-5);
    EXPECT_NEAR(at.z, c.expected.z, 1e-5);
  }
}

// Tilting to the surface from the normal and the ghost's yaw: a slope rising towards +y tips the
// ghost's nose down at yaw 0 and rolls it at yaw 90; the yaw stays.
TEST_F(Placement, AlignToSurfaceTiltsTheGhostByTheNormalAndItsYaw) {
  struct Case {
    float yaw, pitch, roll;
  };
  const Case cases[] = {{0, -30, 0}, {90, 0, 30}, {180, 30, 0}};
  const Vec4 slope{0, 0.5f, std::sqrt(0.75f), 0};
  sim::host().onNativeCall([&](sim::NativeCall& call) {
    if (call.hash != static_cast<std::uint64_t>(NativeHash::rayTestResult)) return false;
    *call.address<int>(1) = 1;
    *call.address<Vec4>(2) = Vec4{1, 2, 3, 0};
    *call.address<Vec4>(3) = slope;
    *call.address<EntityHandle>(4) = EntityHandle{};
    call.answer(std::int32_t{2});
    return true;
  });
  setSetting(&Settings::align_to_surface, true);
  EntityHandle ghost = ghostOf(model::crate);
  ASSERT_FALSE(ghost.isZero());
  for (const Case& c : cases) {
    SCOPED_TRACE("yaw " + std::to_string(c.yaw));
    startCrate(Vec4{7, 7, c.yaw, 0});
    aimDownAt(1, 2);
    updatePreview();
    EXPECT_NEAR(placement().previewRotation.x, c.pitch, 1e-3);
    EXPECT_NEAR(placement().previewRotation.y, c.roll, 1e-3);
    EXPECT_EQ(yaw(), c.yaw);
    EXPECT_NEAR(entity(ghost).rotation.x, c.pitch, 1e-3) << "the world is in degrees";
    EXPECT_NEAR(entity(ghost).rotation.z, c.yaw, 1e-3);
  }
}

// Guards against an item put down where the game can't keep it: past the world's edge the click
// puts nothing down, says why, and the ghost stays to be placed nearer.
TEST_F(Placement, AGhostPastTheWorldsEdgeIsNotPutDown) {
  startCrate(Vec4{});
  runJobs();
  EntityHandle ghost = placement().previewEntity;
  aimDownAt(20000.5f, 0);
  updatePreview();
  EXPECT_EQ(commitPlacement(), 0u);
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_TRUE(placement().previewEntity == ghost);
  EXPECT_EQ(notified("that's outside the world the editor edits: place it nearer"), 1u);
  aimDownAt(19999.5f, 0);
  updatePreview();
  EXPECT_NE(commitPlacement(), 0u);
}

// Each click puts the ghost down as its own item with the next id and its own undo step, and a
// new ghost of the same model and turn comes up; a click before the ghost exists does nothing.
TEST_F(Placement, EachClickPlacesAnItemAndTheNextGhostComesUp) {
  startCrate(Vec4{0, 0, 45, 0});
  EXPECT_EQ(commitPlacement(), 0u);
  EXPECT_TRUE(mapDocument().items.empty());
  std::uint32_t first = mapDocument().nextId;
  for (int i = 0; i < 5; ++i) {
    runJobs();
    EntityHandle ghost = placement().previewEntity;
    aimDownAt(static_cast<float>(i) * 2, 0);
    updatePreview();
    EXPECT_EQ(commitPlacement(), first + static_cast<std::uint32_t>(i));
    const MapItem& item = mapDocument().items.back();
    EXPECT_TRUE(item.entity == ghost);
    EXPECT_NEAR(item.position.x, static_cast<float>(i) * 2, 1e-5);
    EXPECT_EQ(item.rotation.z, 45);
    EXPECT_EQ(item.invincible, 0);
    EXPECT_EQ(item.adopted, 0);
    EXPECT_EQ(entity(ghost).alpha, 255);
    EXPECT_TRUE(entity(ghost).collision);
    EXPECT_TRUE(placing());
    EXPECT_TRUE(placement().previewPending);
    EXPECT_EQ(yaw(), 45);
  }
  EXPECT_EQ(undoSteps().size(), 5u);
  EXPECT_TRUE(mapDocument().dirty);
  undo();
  EXPECT_EQ(mapDocument().items.size(), 4u);
  EXPECT_EQ(mapDocument().items.back().id, first + 3);
}

// A vehicle or ped put down is invincible, a prop is not.
TEST_F(Placement, APlacedVehicleIsInvincible) {
  ASSERT_FALSE(ghostOf(model::hatch, ItemKind::vehicle).isZero());
  std::uint32_t id = commitPlacement();
  ASSERT_NE(findItem(id), nullptr);
  EXPECT_EQ(findItem(id)->invincible, 1);
  EXPECT_TRUE(entity(findItem(id)->entity).invincible);
}

// From the catalogue the model faces the camera, snapped to the angle step; while placing the
// ghost's yaw is kept. Each choice clears the selection and becomes the most recent model.
TEST_F(Placement, FromTheCatalogueTheModelFacesTheCamera) {
  struct Case {
    std::int32_t angle;  // index: 4 is 45 degrees
    float heading;
    float yaw;
  };
  const Case cases[] = {{4, 100, -90}, {0, 100, -80}, {0, -170, 10}, {3, 44, -135}};
  for (const Case& c : cases) {
    SCOPED_TRACE("heading " + std::to_string(c.heading));
    cancelPlacing();
    setSetting(&Settings::angle, c.angle);
    setCameraPose(Vec4{}, c.heading, 0);
    startPlacingFromCatalogue(catalogue()[0]);
    EXPECT_EQ(yaw(), c.yaw);
  }
  std::uint32_t id = place(item(model::hatch));
  selectOnly(id);
  placementWheel(1);  // 15 degrees
  setCameraPose(Vec4{}, 0, 0);
  startPlacingFromCatalogue(catalogue()[1]);
  EXPECT_EQ(yaw(), -120);
  EXPECT_TRUE(mapDocument().selection.empty());
  EXPECT_EQ(placement().placeModel, model::hatch);
  EXPECT_EQ(placement().placeKind, ItemKind::vehicle);
  ASSERT_EQ(recents().size(), 2u);
  EXPECT_EQ(recents()[0], model::hatch);
  EXPECT_EQ(recents()[1], model::crate);
}

// Copying a placed item takes its kind, model and rotation; copying a game object its model from
// the catalogue and its rotation from the game, or nothing when the catalogue lacks the model.
TEST_F(Placement, CopiesStartPlacingTheSourcesModelAndRotation) {
  MapItem source = item(model::hatch, ItemKind::vehicle, Vec4{}, Vec4{1, 2, 3, 0});
  selectOnly(place(source));
  copyToPlace(source);
  EXPECT_TRUE(mapDocument().selection.empty());
  EXPECT_EQ(placement().placeKey, key(model::hatch));
  EXPECT_EQ(placement().placeKind, ItemKind::vehicle);
  EXPECT_EQ(placement().previewRotation.y, 2);

  ASSERT_FALSE(ghostOf(model::crate).isZero()) << "its creation settles the rotation unit";
  cancelPlacing();
  EntityHandle parked = world().addGameEntity(EntityType::object, key(model::crate), Vec4{},
                                              Vec4{0, 5, -60, 0});
  EXPECT_TRUE(copyWorldObject(parked));
  EXPECT_EQ(placement().placeModel, model::crate);
  EXPECT_NEAR(placement().previewRotation.y, 5, 1e-4);
  EXPECT_NEAR(yaw(), -60, 1e-4);

  cancelPlacing();
  EntityHandle foreign = world().addGameEntity(EntityType::object, key(model::longWall), Vec4{});
  EXPECT_FALSE(copyWorldObject(foreign));
  EXPECT_FALSE(placing());
  EXPECT_EQ(notified("this world object's model isn't in the catalogue"), 1u);
}

// The wheel turns by the angle step a notch, 5 degrees when it is off, three times with Shift,
// and the yaw stays within [-180, 180].
TEST_F(Placement, TheWheelTurnsTheGhost) {
  struct Case {
    std::int32_t angle;
    bool shift;
    int notches;
    float from, to;
  };
  const Case cases[] = {{0, false, 1, 0, 5},    {0, true, 1, 0, 15},     {3, false, -2, 0, -30},
                        {0, false, 3, 170, -175}, {5, false, -1, -100, 170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle) + (c.shift ? " shift " : " ") + std::to_string(c.notches));
    setSetting(&Settings::angle, c.angle);
    startCrate(Vec4{0, 0, c.from, 0});
    if (c.shift) host().keyDown(keyShift);
    host().runFrame();
    placementWheel(c.notches);
    host().keyUp(keyShift);
    EXPECT_EQ(yaw(), c.to);
  }
}

// Keys turn a step a press with angle snap, or 60 degrees a second without (five times with
// Shift, a fifth with Alt); I and L tilt only in tilt mode.
TEST_F(Placement, KeysTurnAndInTiltModeTilt) {
  startCrate();
  setSetting(&Settings::angle, 4);
  press(keyX);
  placementKeys(frameDt, false, true);
  EXPECT_EQ(yaw(), 45);
  press(keyZ);
  placementKeys(frameDt, false, true);
  press(keyZ);
  placementKeys(frameDt, false, true);
  EXPECT_EQ(yaw(), -45);
  press(keyI);
  placementKeys(frameDt, false, true);
  EXPECT_EQ(placement().previewRotation.x, 0) << "not in tilt mode";
  press(keyI);
  placementKeys(frameDt, true, true);
  press(keyL);
  placementKeys(frameDt, true, true);
  EXPECT_EQ(placement().previewRotation.x, 45);
  EXPECT_EQ(placement().previewRotation.y, 45);

  // Held for half a second without angle snap.
  struct Held {
    std::initializer_list<std::uint32_t> keys;
    bool tilt;
    float pitch, yaw;
  };
  const Held cases[] = {{{keyX}, false, 0, 30},         {{keyShift, keyX}, false, 0, 150},
                        {{keyAlt, keyZ}, false, 0, -6}, {{keyShift, keyAlt, keyZ}, false, 0, -30},
                        {{keyI}, true, 30, 0},          {{keyShift, keyI}, false, 0, 0}};
  setSetting(&Settings::angle, 0);
  for (const Held& c : cases) {
    SCOPED_TRACE(std::to_string(c.pitch) + " " + std::to_string(c.yaw));
    startCrate();
    for (std::uint32_t vk : c.keys) host().keyDown(vk);
    for (int i = 0; i < 30; ++i) {
      host().runFrame();
      placementKeys(frameDt, c.tilt, true);
    }
    for (std::uint32_t vk : c.keys) host().keyUp(vk);
    host().runFrame();
    EXPECT_NEAR(placement().previewRotation.x, c.pitch, 1e-3);
    EXPECT_NEAR(yaw(), c.yaw, 1e-3);
  }
}

// The pad, held for half a second: LB turns at 60 degrees a second, not while R3 is held; the
// d-pad tilts only in tilt mode with the menu hidden, four times as fast with the fast pad on.
TEST_F(Placement, ThePadTurnsAndTilts) {
  struct Case {
    const char* what;
    std::uint16_t buttons;
    bool tilt, menu, fast;
    float pitch, yaw;
  };
  const Case cases[] = {
      {"LB", padLeftShoulderBit, false, true, false, 0, 30},
      {"LB with R3", padLeftShoulderBit | padRightStickBit, false, true, false, 0, 0},
      {"up, menu shown", padUpBit, true, true, false, 0, 0},
      {"up, not tilting", padUpBit, false, false, false, 0, 0},
      {"up", padUpBit, true, false, false, 30, 0},
      {"up, fast", padUpBit, true, false, true, 120, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startCrate();
    setPadFast(c.fast);
    host().input().pad(0).buttons = c.buttons;
    for (int i = 0; i < 30; ++i) {
      host().runFrame();
      placementKeys(frameDt, c.tilt, c.menu);
    }
    host().input().pad(0).buttons = 0;
    host().runFrame();
    EXPECT_NEAR(placement().previewRotation.x, c.pitch, 1e-2);
    EXPECT_NEAR(yaw(), c.yaw, 1e-2);
  }
}

}  // namespace
}  // namespace qor
