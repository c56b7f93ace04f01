#include "camera/camera.h"

#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/input_devices.h"
#include "input/bindings.h"
#include "platform/native_hashes.h"
#include "world/native_table.h"

#include "../app/editor_fixture.h"
#include "storage/settings.h"
#include "ui/menu.h"

namespace qor {
namespace {

using testing::EditorTest;
using FlyCamera = EditorTest;

constexpr std::uint32_t shift = keyShift, ctrl = keyCtrl, alt = keyAlt;

// Guards against a wrong hash (the type list would name cameras the game doesn't have).
TEST(CameraTypeHash, NamesTheGamesTypes) {
  EXPECT_EQ(cameraTypeHash("DEFAULT_SCRIPTED_CAMERA"), 0x019286A9u);
  EXPECT_EQ(cameraTypeHash("default_scripted_camera"), 0x019286A9u) << "letters fold";
  EXPECT_EQ(cameraTypeHash("DEFAULT_SCRIPTED_FLY_CAMERA"), 0xFFE1773Du);
}

// Guards against speed factors that multiply wrongly or miss the frame time.
TEST_F(FlyCamera, OneSecondOfFlightCoversTheDistanceOfItsSpeed) {
  struct Case {
    std::initializer_list<std::uint32_t> keys;
    float metres;
    const char* name;
  };
  openEditor();
  for (const Case& c : {Case{{keyW}, 12, "plain"}, Case{{keyW, shift}, 48, "shift"},
                        Case{{keyW, alt}, 2.4f, "alt"}, Case{{keyW, shift, alt}, 9.6f, "both"}}) {
    setCameraPose({0, 0, 50, 0}, 0, 0);
    holdKeys(c.keys, 60);
    host().runFrame();  // the last frame with the keys up
    Vec4 p = cameraPosition();
    EXPECT_NEAR(p.y, c.metres, c.metres * 0.02f) << c.name << ": yaw 0 flies along +y";
    EXPECT_NEAR(p.x, 0, 1e-3) << c.name;
    EXPECT_NEAR(p.z, 50, 1e-3) << c.name;
  }
}

// Guards against a Ctrl shortcut (undo, redo, save) moving the camera, against Ctrl no longer
// flying down, and against Ctrl with Shift and a shortcut's letter that is no shortcut standing
// still.
TEST_F(FlyCamera, CtrlFliesDownButNotWithAShortcut) {
  openEditor();
  struct Case {
    std::initializer_list<std::uint32_t> keys;
    float dz, dy;
    const char* name;
  };
  // Ctrl alone flies once held a quarter of a second: half a second of it goes 3 m down.
  for (const Case& c : {Case{{ctrl}, -3, 0, "ctrl"}, Case{{ctrl, keyS}, 0, 0, "ctrl+s"},
                        Case{{ctrl, keyZ}, 0, 0, "ctrl+z"}, Case{{ctrl, keyY}, 0, 0, "ctrl+y"},
                        Case{{ctrl, shift, keyZ}, 0, 0, "ctrl+shift+z"},
                        Case{{ctrl, shift, keyS}, 0, 0, "ctrl+shift+s"}}) {
    setCameraPose({0, 0, 50, 0}, 0, 0);
    holdKeys(c.keys, 30);
    host().runFrame();
    EXPECT_NEAR(cameraPosition().z - 50, c.dz, 0.5f) << c.name;
    EXPECT_NEAR(cameraPosition().y, c.dy, 0.5f) << c.name << ": S flies back only as no shortcut";
  }
}

// Guards against a save or an undo sinking the camera as people press them: Ctrl about a tenth of
// a second before the letter and let go about a tenth after it, or before it.
TEST_F(FlyCamera, AShortcutPressedAsPeopleDoMovesNothing) {
  openEditor();
  struct Step {
    std::uint32_t key;
    bool down;
    int frames;  // run after the key goes down or up
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"ctrl+s, ctrl let go last",
       {{ctrl, true, 6}, {keyS, true, 3}, {keyS, false, 6}, {ctrl, false, 10}}},
      {"ctrl+s, ctrl let go first",
       {{ctrl, true, 6}, {keyS, true, 3}, {ctrl, false, 6}, {keyS, false, 10}}},
      {"ctrl+z held", {{ctrl, true, 8}, {keyZ, true, 20}, {keyZ, false, 8}, {ctrl, false, 10}}},
      {"ctrl+y", {{ctrl, true, 7}, {keyY, true, 2}, {keyY, false, 7}, {ctrl, false, 10}}},
      {"ctrl+shift+z",
       {{ctrl, true, 4}, {shift, true, 4}, {keyZ, true, 3}, {keyZ, false, 3}, {shift, false, 3},
        {ctrl, false, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setCameraPose({0, 0, 50, 0}, 0, 0);
    for (const Step& step : c.steps) {
      if (step.down) {
        host().keyDown(step.key);
      } else {
        host().keyUp(step.key);
      }
      host().runFrames(step.frames);
    }
    EXPECT_FLOAT_EQ(cameraPosition().z, 50);
    EXPECT_FLOAT_EQ(cameraPosition().y, 0);
  }
}

// Guards against looking over the top and against a yaw that leaves [−180, 180].
TEST_F(FlyCamera, PitchStopsAt89AndYawWraps) {
  openEditor();
  ui::setMenuVisible(false);  // the arrows work the menu while it is shown
  setCameraPose({0, 0, 50, 0}, 170, 80);
  holdKeys({keyUp, keyLeft}, 30);  // half a second: +45 degrees each
  EXPECT_FLOAT_EQ(cameraPitch(), 89.0f);
  EXPECT_NEAR(cameraYaw(), 170 + 45 - 360, 1.0f);
  EXPECT_GE(cameraYaw(), -180.0f);
}

// Guards against the arrows turning the camera while they work the menu.
TEST_F(FlyCamera, ArrowsDontTurnWithTheMenuShown) {
  openEditor();
  setCameraPose({0, 0, 50, 0}, 10, 5);
  host().keyDown(keyLeft);
  host().keyDown(keyUp);
  pollInput();
  updateFlyCamera(0.5f, true);
  EXPECT_FLOAT_EQ(cameraYaw(), 10.0f);
  EXPECT_FLOAT_EQ(cameraPitch(), 5.0f);
  updateFlyCamera(0.5f, false);
  EXPECT_NEAR(cameraYaw(), 55.0f, 1e-3);
  EXPECT_NEAR(cameraPitch(), 50.0f, 1e-3);
  host().keyUp(keyLeft);
  host().keyUp(keyUp);
}

// Guards against the pose read in the wrong unit: the game's camera speaks radians or degrees.
TEST_F(FlyCamera, StartsFromTheGameCameraInEitherUnit) {
  for (bool degrees : {false, true}) {
    setSetting(&Settings::camera_degrees, degrees);
    cameras().setDegrees(degrees);
    cameras().turnGameplay(30, -10);
    openEditor();
    Vec4 game = cameras().gameplayPosition();
    EXPECT_LT(distance(cameraPosition(), game), 0.5f) << degrees;
    EXPECT_NEAR(cameraYaw(), degrees ? 60 : 30, 1e-3) << degrees;
    EXPECT_NEAR(cameraPitch(), degrees ? -20 : -10, 1e-3) << degrees;
    EXPECT_NEAR(cameras().renderedRotation().z, cameraYaw(), 1e-3) << "written back alike";
    press(keyF1);
  }
}

// Guards against ignoring the game's own camera turns while the editor has no raw mouse.
TEST_F(FlyCamera, WithoutTheRawMouseTheCameraFollowsTheGamesTurns) {
  sim::setRawInputRefused(true);
  openEditor();
  EXPECT_EQ(logged("mouse look off"), 1u);
  host().runFrame();
  float yaw = cameraYaw();
  float pitch = cameraPitch();
  cameras().turnGameplay(-170, 0);  // from 0 through -170: no wrap jump
  cameras().turnGameplay(-20, 12);  // to 170, across the seam
  host().runFrame();
  EXPECT_NEAR(cameraYaw(), yaw - 190 + 360, 1e-2);
  EXPECT_NEAR(cameraPitch(), pitch + 12, 1e-2);
}

// Guards against the editor hanging on a camera angle of the game's that is not finite: the
// opening and the following of the game's turns take it as 0.
TEST_F(FlyCamera, ANonFiniteGameCameraAngleReadsAsZero) {
  sim::setRawInputRefused(true);  // the camera follows the game's own turns
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vec4 answer{inf, 0, -inf, 0};
  host().onNativeCall([&answer](sim::NativeCall& call) {
    if (call.hash != static_cast<std::uint64_t>(NativeHash::gameplayCameraRotation)) return false;
    std::memcpy(static_cast<void*>(call.result), &answer, sizeof answer);
    return true;
  });
  openEditor();
  EXPECT_EQ(cameraYaw(), 0);
  EXPECT_EQ(cameraPitch(), 0);
  for (Vec4 turned : {Vec4{std::numeric_limits<float>::quiet_NaN(), 0, inf, 0},
                      Vec4{10, 0, 1e10f, 0}, Vec4{-inf, 0, -540.5f, 0}}) {
    answer = turned;
    host().runFrame();
    EXPECT_TRUE(std::isfinite(cameraYaw())) << turned.z;
    EXPECT_TRUE(std::isfinite(cameraPitch())) << turned.x;
    EXPECT_GE(cameraYaw(), -180.0f) << turned.z;
    EXPECT_LE(cameraYaw(), 180.0f) << turned.z;
  }
  Vec4 d = viewDirection();
  EXPECT_NEAR(std::hypot(d.x, d.y, d.z), 1.0f, 1e-5);
}

// Guards against the screen staying on the game's camera while the editor flies its own.
TEST_F(FlyCamera, TheScreenShowsTheFlownCamera) {
  openEditor();
  host().runFrames(30);
  EXPECT_EQ(logged("[QOR] camera: type 0x019286A9 renders"), 1u);
  EXPECT_EQ(cameraMode(), CameraMode::fly);
  holdKeys({keyW}, 60);
  host().runFrame();
  EXPECT_LT(distance(cameras().renderedPosition(), cameraPosition()), 1e-3);
  EXPECT_TRUE(cameras().focused());
  Vec4 d = viewDirection();
  EXPECT_NEAR(std::hypot(d.x, d.y, d.z), 1.0f, 1e-5);
}

// Guards against giving up on the first refused type, or trying forever: 0x019286A9 twice, then
// 0xFFE1773D, 0.4 s apart; then no-clip, the player carried along and put back on leaving.
TEST_F(FlyCamera, FallsBackToNoClipWhenNoCameraRenders) {
  cameras().setRefusesAll(true);
  Vec4 stood = player().position;
  openEditor();
  double opened = host().clockSeconds();
  std::vector<double> tries;
  for (int i = 0; i < 120; ++i) {
    std::size_t before = logged("camera: trying type");
    host().runFrame();
    if (logged("camera: trying type") > before) tries.push_back(host().clockSeconds() - opened);
  }
  EXPECT_EQ(logged("[QOR] camera: trying type 0x019286A9"), 2u);
  EXPECT_EQ(logged("[QOR] camera: trying type 0xFFE1773D"), 1u);
  ASSERT_EQ(tries.size(), 2u) << "the first try is in the opening frame";
  EXPECT_NEAR(tries[0], 0.4, 0.05);
  EXPECT_NEAR(tries[1], 0.8, 0.05);
  EXPECT_EQ(logged("[QOR] camera: no script camera rendered: no-clip mode"), 1u);
  EXPECT_EQ(notified("QOR Map Editor: the fly camera didn't start: using no-clip (your character "
                     "flies, invisible)"),
            1u);
  EXPECT_EQ(cameraMode(), CameraMode::noClip);
  EXPECT_EQ(cameras().scriptCameraCount(), 0u);
  EXPECT_FALSE(cameras().renderingScriptCameras());

  setCameraPose({100, 100, 60, 0}, 0, 0);
  host().runFrame();
  EXPECT_LT(distance(player().position, {100, 100, 60, 0}), 1e-3) << "carried with the pose";
  EXPECT_FALSE(player().collision);
  press(keyF1);
  EXPECT_LT(distance(player().position, stood), 1e-3);
  EXPECT_TRUE(player().visible);
  EXPECT_TRUE(player().collision);
  EXPECT_FALSE(player().frozen);
  EXPECT_FALSE(player().invincible);
}

// Guards against a fallback that outlives the editor: each opening tries every type again, and a
// type that renders ends the search.
TEST_F(FlyCamera, TheFlyCameraTypeRendersWhenTheFirstIsRefused) {
  cameras().setRefuses(0x019286A9, true);
  openEditor();
  host().runFrames(90);  // checks at 0.4, 0.8 and 1.2 s
  EXPECT_EQ(logged("[QOR] camera: type 0xFFE1773D renders"), 1u);
  EXPECT_EQ(cameraMode(), CameraMode::fly);
  press(keyF1);
  cameras().setRefuses(0x019286A9, false);
  openEditor();
  host().runFrames(30);
  EXPECT_EQ(logged("[QOR] camera: type 0x019286A9 renders"), 1u);
}

}  // namespace
}  // namespace qor
