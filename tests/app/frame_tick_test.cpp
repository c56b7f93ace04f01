#include "app/frame_tick.h"

#include <gtest/gtest.h>

#include "app/autoload.h"
#include "app/map_io.h"
#include "bridge/entity.h"
#include "editor/map_edits.h"
#include "editor_fixture.h"
#include "input/bindings.h"
#include "storage/settings.h"
#include "ui/text_entry.h"

namespace qor {
namespace {

using testing::EditorTest;
namespace model = sim::sampleModel;
using FrameTick = EditorTest;

// Guards against a hint that names F1 whatever the key is, and a toggle that reads F1 only.
TEST_F(FrameTick, TheEditorKeyOfTheSettingsOpensAndIsNamed) {
  struct Case {
    std::int32_t index;
    std::uint32_t vk;
    const char* hint;
  };
  for (Case c : {Case{0, keyF1, "on: WASD fly, mouse look, H menu, F1 leaves"},
                 Case{4, keyF5, "on: WASD fly, mouse look, H menu, F5 leaves"},
                 Case{11, keyF12, "on: WASD fly, mouse look, H menu, F12 leaves"}}) {
    setSetting(&Settings::editor_key, c.index);
    press(c.index == 0 ? keyF2 : keyF1);
    EXPECT_FALSE(editorOpen()) << "another F key, case " << c.index;
    press(c.vk);
    EXPECT_TRUE(editorOpen()) << c.index;
    EXPECT_EQ(notified(std::string("QOR Map Editor: ") + c.hint), 1u) << c.index;
    press(c.vk);
    EXPECT_FALSE(editorOpen()) << c.index;
  }
}

// Guards against holding the player only on the opening frame: the game lets go of it otherwise.
TEST_F(FrameTick, HoldsThePlayerAndBlocksTheGameEveryFrameWhileOpen) {
  EXPECT_FALSE(host().inputBlocked());
  openEditor();
  for (int i = 0; i < 3; ++i) {
    sim::Entity& p = *world().find(world().player());
    p.frozen = false;
    p.visible = true;
    p.invincible = false;
    host().runFrame();
    EXPECT_TRUE(player().frozen) << i;
    EXPECT_FALSE(player().visible) << i;
    EXPECT_TRUE(player().invincible) << i;
    EXPECT_TRUE(host().inputBlocked()) << i;
  }
  press(keyF1);
  host().runFrame();
  EXPECT_FALSE(host().inputBlocked());
  EXPECT_FALSE(player().frozen);
  EXPECT_TRUE(player().visible);
  EXPECT_TRUE(player().collision);
  EXPECT_FALSE(player().invincible);
  EXPECT_EQ(cameras().scriptCameraCount(), 0u) << "the script camera goes with the editor";
  EXPECT_FALSE(cameras().renderingScriptCameras());
  EXPECT_FALSE(cameras().focused());
}

// Guards against opening without a player, and against an open editor touching a player gone.
TEST_F(FrameTick, NoPlayerNoEditor) {
  world().setPlayerPresent(false);
  press(keyF1);
  EXPECT_FALSE(editorOpen());
  world().setPlayerPresent(true);
  openEditor();
  world().setPlayerPresent(false);
  host().runFrame();
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(cameraMode(), CameraMode::off);
}

// Guards against the start-up maps waiting for the editor, or loading before a player exists.
TEST_F(FrameTick, LoadsTheStartUpMapsOnTheFirstFrameWithAPlayer) {
  write("Maps/Autoload/a.xml", mapText("a", {item(model::crate, ItemKind::prop, {7, 8, 0})}));
  world().setPlayerPresent(false);
  host().runFrames(3);
  EXPECT_EQ(notified("map(s) from Maps\\Autoload"), 0u);
  EXPECT_EQ(autosaveDeadline(), 0.0);
  world().setPlayerPresent(true);
  host().runFrame();
  EXPECT_EQ(notified("QOR Map Editor: loaded 1 map(s) from Maps\\Autoload"), 1u);
  runJobs();
  EXPECT_EQ(entitiesOf(model::crate), 1u);
  EXPECT_FALSE(editorOpen());
  host().runFrames(3);
  EXPECT_EQ(notified("map(s) from Maps\\Autoload"), 1u) << "once per process";
}

// Guards against a first autosave deadline of now with autosave_minutes 0: it is a minute on.
TEST_F(FrameTick, WithAutosaveOffTheFirstDeadlineIsStillAMinuteAfterTheStartUpLoad) {
  setSetting(&Settings::autosave_minutes, 0);
  host().runFrame();
  EXPECT_NEAR(autosaveDeadline() - host().clockSeconds(), 60.0, 0.01);
}

// Guards against the toggle and the flight working while the entry box owns the keyboard.
TEST_F(FrameTick, TheValueEntryBoxStopsTheToggleAndTheFlight) {
  openEditor();
  Vec4 before = cameraPosition();
  setTextEntryOpen(true);
  holdKeys({keyW}, 30);
  press(keyF1);
  EXPECT_TRUE(editorOpen());
  EXPECT_FLOAT_EQ(distance(cameraPosition(), before), 0.0f);
  EXPECT_TRUE(player().frozen) << "the player is still held";
  setTextEntryOpen(false);
}

// Guards against a warning on every leave, or none with unsaved changes.
TEST_F(FrameTick, LeavingWithUnsavedChangesWarns) {
  const char* warning = "QOR Map Editor: left the editor: unsaved changes (Map File > Save, or Ctrl+S)";
  openEditor();
  press(keyF1);
  EXPECT_EQ(notified(warning), 0u);
  markDirty();
  openEditor();
  press(keyF1);
  EXPECT_EQ(notified(warning), 1u);
}

// Guards against a loaded map out of view, and against moving the camera while the editor is shut.
TEST_F(FrameTick, LoadingAMapWithTheEditorOpenPutsTheCameraAboveTheFirstItem) {
  write("Maps/far.xml", mapText("far", {item(model::crate, ItemKind::prop, {300, -40, 12}),
                                        item(model::crate, ItemKind::prop, {0, 0, 0})}));
  loadMap("far.xml");
  EXPECT_EQ(cameraPosition().x, 0.0f) << "closed: untouched";
  openEditor();
  float yaw = cameraYaw();
  loadMap("far.xml");
  EXPECT_FLOAT_EQ(cameraPosition().x, 300.0f);
  EXPECT_FLOAT_EQ(cameraPosition().y, -40.0f);
  EXPECT_FLOAT_EQ(cameraPosition().z, 20.0f);
  EXPECT_FLOAT_EQ(cameraYaw(), yaw);
}

// Guards against an entity the game kept once being left in the world for good: the frame tick
// tries again every 2 s, editor open or not.
TEST_F(FrameTick, AnEntityTheGameKeptGoesOnceTheGameAllows) {
  EntityHandle entity = world().addGameEntity(sim::EntityType::object, key(model::crate), {});
  MapItem kept;
  kept.id = takeNextId();
  kept.entity = entity;
  addItem(kept);
  world().setRefusesDelete(entity, true);
  removeItem(kept.id);
  host().runFrames(150);
  ASSERT_TRUE(world().exists(entity));
  world().setRefusesDelete(entity, false);
  host().runFrames(60);  // 3.5 s after the removal
  EXPECT_TRUE(world().exists(entity)) << "not until the next retry, 2 s after the last";
  host().runFrames(40);
  EXPECT_FALSE(world().exists(entity));
  EXPECT_EQ(leftBehindEntities().size(), 0u);
}

}  // namespace
}  // namespace qor
