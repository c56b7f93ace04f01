#include "editor/selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bridge/creation.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/edits.h"
#include "editor/map_edits.h"
#include "editor/pick.h"
#include "editor/snap.h"
#include "input/bindings.h"
#include "items_fixture.h"
#include "storage/settings.h"
#include "world/geometry.h"

// Selecting and manipulating against the simulated world: the numbers behind the handlers, then
// the handlers driven by keys, mouse and pad as the poll reports them.

namespace qor {
namespace {

using sim::EntityType;
namespace model = sim::sampleModel;

constexpr int gridHalfMetre = 4;
constexpr int gridMetre = 5;
constexpr int angleOff = 0;
constexpr int angleFifteen = 3;
constexpr std::uint16_t padUpMask = 0x0001;
constexpr std::uint16_t padAMask = 0x1000;
constexpr float frameSeconds = 1.0f / 60;

using Selection = testing::ItemsTest;

// --- the numbers ---------------------------------------------------------------------------

// Two or more items turn about their centroid, a single one in place; every angle stays within
// [-180, 180] with 180 itself kept.
TEST_F(Selection, TurningAGroupSwingsItAboutTheCentroid) {
  struct Case {
    const char* name;
    std::vector<Vec4> at;  // x, y, and the starting yaw in the fourth lane
    float yaw;
    std::vector<Vec4> expect;  // x, y, yaw
  };
  const Case cases[] = {
      {"two by 180 swap places",
       {{0, 0, 0, 0}, {4, 2, 0, 0}},
       180,
       {{4, 2, 0, 180}, {0, 0, 0, 180}}},
      {"two by 90 about their midpoint",
       {{1, 0, 0, 0}, {3, 0, 0, 0}},
       90,
       {{2, -1, 0, 90}, {2, 1, 0, 90}}},
      {"one turns in place", {{5, 5, 0, 0}}, 90, {{5, 5, 0, 90}}},
      {"past 180 wraps", {{0, 0, 0, 170}}, 20, {{0, 0, 0, -170}}},
      {"below -180 wraps", {{0, 0, 0, -170}}, -20, {{0, 0, 0, 170}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> ids;
    for (Vec4 v : c.at) ids.push_back(placeItem(model::crate, Vec4{v.x, v.y, 1, 0}, v.w));
    setSelection(ids);
    turnSelectionBy(now(), 0, 0, c.yaw);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const MapItem& item = *findItem(ids[i]);
      EXPECT_NEAR(item.position.x, c.expect[i].x, 1e-4) << i;
      EXPECT_NEAR(item.position.y, c.expect[i].y, 1e-4) << i;
      EXPECT_FLOAT_EQ(item.position.z, 1) << i;
      EXPECT_FLOAT_EQ(item.rotation.z, c.expect[i].w) << i;
      const sim::Entity& e = *entityOf(ids[i]);
      EXPECT_NEAR(e.position.x, c.expect[i].x, 1e-4) << i;
      EXPECT_NEAR(e.rotation.z, c.expect[i].w, 1e-4) << i;
    }
  }
}

// Guards against a turn swinging about a centroid kept from the turn before it when something
// moved in between: each turn swings about where the items are now.
TEST_F(Selection, EachTurnSwingsAboutTheCentroidOfTheMoment) {
  struct Case {
    const char* name;
    std::function<void(std::uint32_t, std::uint32_t)> between;
  };
  const Case cases[] = {
      {"nothing", [](std::uint32_t, std::uint32_t) {}},
      {"the selection moved",
       [](std::uint32_t, std::uint32_t) { moveSelectionBy(now(), {10, 0, 0, 0}); }},
      {"one item placed",
       [](std::uint32_t, std::uint32_t b) { setItemPlace(b, {20, 0, 1, 0}, {}); }},
      {"another selection and back",
       [](std::uint32_t a, std::uint32_t b) {
         setSelection({a});
         moveSelectionBy(now(), {0, 6, 0, 0});
         setSelection({a, b});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMap();
    std::uint32_t a = placeItem(model::crate, Vec4{0, 0, 1, 0});
    std::uint32_t b = placeItem(model::crate, Vec4{4, 0, 1, 0});
    setSelection({a, b});
    turnSelectionBy(now(), 0, 0, 90);
    c.between(a, b);
    const Vec4 pa = findItem(a)->position, pb = findItem(b)->position;
    turnSelectionBy(now(), 0, 0, 180);  // swaps the two places
    EXPECT_NEAR(findItem(a)->position.x, pb.x, 1e-4);
    EXPECT_NEAR(findItem(a)->position.y, pb.y, 1e-4);
    EXPECT_NEAR(findItem(b)->position.x, pa.x, 1e-4);
    EXPECT_NEAR(findItem(b)->position.y, pa.y, 1e-4);
  }
}

// The wheel turns by the angle step (5 degrees when off), three times with Shift; with nothing
// to turn it scales the camera speed by 1.25 a notch within [0.1, 10].
TEST_F(Selection, WheelFactorsAndClamps) {
  struct Turn {
    int steps;
    float step;
    bool shift;
    float degrees;
  };
  for (Turn t : {Turn{1, 0, false, 5}, Turn{1, 0, true, 15}, Turn{2, 45, false, 90},
                 Turn{-1, 15, true, -45}}) {
    EXPECT_FLOAT_EQ(wheelDegrees(t.steps, t.step, t.shift), t.degrees) << t.steps << " " << t.step;
  }
  struct Speed {
    float from;
    int steps;
    float to;
  };
  for (Speed s : {Speed{1, 3, 1.953125f}, Speed{1, -1, 0.8f}, Speed{9, 1, 10},
                  Speed{0.11f, -1, 0.1f}, Speed{1, 40, 10}, Speed{1, -40, 0.1f}, Speed{2, 0, 2}}) {
    EXPECT_FLOAT_EQ(wheelCameraSpeed(s.from, s.steps), s.to) << s.from << " " << s.steps;
  }
}

// The dragged item keeps a shrinking part of its offset from the crosshair for 0.35 s, then none.
TEST_F(Selection, DragGlideShrinksOverAThirdOfASecond) {
  struct Case {
    double elapsed;
    float keep;
  };
  for (Case c : {Case{0, 1}, Case{0.175, 0.5f}, Case{0.35, 0}, Case{2, 0}}) {
    EXPECT_NEAR(dragGlide(c.elapsed), c.keep, 1e-6) << c.elapsed;
  }
}

// --- the handlers ----------------------------------------------------------------------------

// Grid 1 m and I three times: 3 m along the view's forward, whichever way the camera looks; all
// three presses are one undo step.
TEST_F(Selection, KeysMoveAlongTheCameraHeadingByTheGrid) {
  struct Case {
    float heading, dx, dy;
  };
  setSetting(&Settings::grid, gridMetre);
  for (Case c : {Case{0, 0, 3}, Case{90, -3, 0}}) {
    SCOPED_TRACE(c.heading);
    resetUndo();
    setCameraPose(Vec4{}, c.heading, 0);
    std::uint32_t id = placeItem(model::crate, Vec4{10, 10, 0, 0});
    selectOnly(id);
    for (int i = 0; i < 3; ++i) {
      host().keyDown(keyI);
      frame();
      keyboardManipulate(now(), frameSeconds);
      host().keyUp(keyI);
      frame();
      keyboardManipulate(now(), frameSeconds);
    }
    EXPECT_NEAR(findItem(id)->position.x, 10 + c.dx, 1e-4);
    EXPECT_NEAR(findItem(id)->position.y, 10 + c.dy, 1e-4);
    EXPECT_NEAR(entityOf(id)->position.y, 10 + c.dy, 1e-4);
    EXPECT_EQ(undoSteps().size(), 1u);
    undo();
    EXPECT_FLOAT_EQ(findItem(id)->position.y, 10);
  }
}

// Guards against moves off the grid the help promises: with a grid step, each press of a move key
// lands the item on the grid in x and y (from off the grid too) and moves it at least a step, the
// way the camera-turned move mostly points; up and down stay as they were.
TEST_F(Selection, KeyMovesLandOnTheGrid) {
  struct Case {
    float heading;
    int key;
    int grid;
    float dx, dy;  // the sign of each press's move along x and y; 0 where it stays
  };
  constexpr int gridTenth = 2;
  const Case cases[] = {
      {0, keyL, gridTenth, 1, 0},   {30, keyL, gridTenth, 1, 0}, {30, keyI, gridTenth, 0, 1},
      {100, keyI, gridTenth, -1, 0}, {-120, keyJ, gridHalfMetre, 0, 1},
      {44, keyK, gridMetre, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "heading " << c.heading << ", key " << c.key);
    setSetting(&Settings::grid, c.grid);
    const float step = currentGridStep();
    setCameraPose(Vec4{}, c.heading, 0);
    std::uint32_t id = placeItem(model::crate, Vec4{-1.85f, 18.03f, 2.5f, 0});
    selectOnly(id);
    Vec4 before = findItem(id)->position;
    for (int i = 0; i < 3; ++i) {
      host().keyDown(static_cast<std::uint32_t>(c.key));
      frame();
      keyboardManipulate(now(), frameSeconds);
      host().keyUp(static_cast<std::uint32_t>(c.key));
      frame();
      keyboardManipulate(now(), frameSeconds);
      const Vec4 at = findItem(id)->position;
      EXPECT_NEAR(std::remainder(at.x, step), 0, 1e-3) << "press " << i << ": x " << at.x;
      EXPECT_NEAR(std::remainder(at.y, step), 0, 1e-3) << "press " << i << ": y " << at.y;
      EXPECT_FLOAT_EQ(at.z, 2.5f);
      if (c.dx != 0) {
        EXPECT_GT((at.x - before.x) * c.dx, step * 0.4f) << "press " << i;
      }
      if (c.dy != 0) {
        EXPECT_GT((at.y - before.y) * c.dy, step * 0.4f) << "press " << i;
      }
      before = at;
    }
  }
}

// Angle snap off: X held turns at 60 degrees a second, five times that with Shift.
TEST_F(Selection, HeldXWithShiftTurnsAHundredAndFiftyInHalfASecond) {
  setSetting(&Settings::angle, angleOff);
  std::uint32_t id = placeItem(model::crate, Vec4{});
  selectOnly(id);
  host().keyDown(keyShift);
  host().keyDown(keyX);
  for (int i = 0; i < 30; ++i) {
    frame();
    keyboardManipulate(now(), frameSeconds);
  }
  host().keyUp(keyX);
  host().keyUp(keyShift);
  EXPECT_NEAR(findItem(id)->rotation.z, 150, 1e-3);
}

// In rotate mode I tilts by the angle step instead of moving.
TEST_F(Selection, RotateModeTiltsByTheAngleStep) {
  setSetting(&Settings::angle, angleFifteen);
  setRotateMode(true);
  std::uint32_t id = placeItem(model::crate, Vec4{2, 2, 0, 0});
  selectOnly(id);
  host().keyDown(keyI);
  frame();
  keyboardManipulate(now(), frameSeconds);
  host().keyUp(keyI);
  EXPECT_FLOAT_EQ(findItem(id)->rotation.x, 15);
  EXPECT_FLOAT_EQ(findItem(id)->position.y, 2);
}

// The d-pad moves the selection only while the menu is hidden; it works the menu otherwise.
TEST_F(Selection, DpadMovesOnlyWithTheMenuHidden) {
  if (!padReachable()) GTEST_SKIP() << "the game's window isn't in front here";
  setSetting(&Settings::grid, gridMetre);
  std::uint32_t id = placeItem(model::crate, Vec4{});
  selectOnly(id);
  devices().pad(0).buttons = padUpMask;
  frame();
  padManipulate(now(), frameSeconds, true);
  EXPECT_FLOAT_EQ(findItem(id)->position.z, 0);
  devices().pad(0).buttons = 0;
  frame();
  devices().pad(0).buttons = padUpMask;
  frame();
  padManipulate(now(), frameSeconds, false);
  EXPECT_FLOAT_EQ(findItem(id)->position.z, 1);
  devices().pad(0).buttons = 0;
}

// Shift+click on a selected item takes it out; on another, adds it behind the others.
TEST_F(Selection, ShiftClickTogglesTheHoveredItem) {
  std::uint32_t a = placeItem(model::crate, Vec4{0, 10, 0, 0});
  std::uint32_t b = placeItem(model::crate, Vec4{5, 10, 0, 0});
  auto clickOn = [&](float x, bool shift) {
    if (shift) host().keyDown(keyShift);
    frame();
    pickAlongRay(Vec4{x, 0, 0.5f, 0}, Vec4{0, 1, 0, 0}, EntityHandle{});
    clickSelect(ClickSource::mouse, now(), {});
    if (shift) host().keyUp(keyShift);
  };
  clickOn(0, false);
  EXPECT_EQ(mapDocument().selection, std::vector<std::uint32_t>{a});
  clickOn(5, true);
  EXPECT_EQ(mapDocument().selection, (std::vector<std::uint32_t>{a, b}));
  clickOn(0, true);
  EXPECT_EQ(mapDocument().selection, std::vector<std::uint32_t>{b});
  clickOn(0, false);
  EXPECT_EQ(mapDocument().selection, std::vector<std::uint32_t>{a});
}

// The map itself can't be selected: the ground says so and clears the selection, the sky only
// clears it, and with Shift the selection stays.
TEST_F(Selection, ClickingTheMapItselfSaysSoAndClears) {
  struct Case {
    const char* name;
    Vec4 direction;
    bool shift, told, cleared;
  };
  const Case cases[] = {
      {"ground", {0, 0.6f, -0.8f, 0}, false, true, true},
      {"ground with Shift", {0, 0.6f, -0.8f, 0}, true, true, false},
      {"sky", {0, 0.6f, 0.8f, 0}, false, false, true},
  };
  std::uint32_t id = placeItem(model::crate, Vec4{50, 50, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selectOnly(id);
    std::size_t before = notified("that's part of the map itself");
    if (c.shift) host().keyDown(keyShift);
    frame();
    pickAlongRay(Vec4{0, 0, 10, 0}, c.direction, EntityHandle{});
    clickSelect(ClickSource::mouse, now(), {});
    if (c.shift) host().keyUp(keyShift);
    EXPECT_EQ(notified("that's part of the map itself") - before, c.told ? 1u : 0u);
    EXPECT_EQ(mapDocument().selection.empty(), c.cleared);
  }
}

// A world object under the crosshair is taken over and the new item selected; the log line tells
// what was under the crosshair.
TEST_F(Selection, ClickingAWorldObjectTakesItOver) {
  EntityHandle car =
      world().addGameEntity(EntityType::vehicle, key(model::hatch), Vec4{0, 10, 0, 0});
  frame();
  pickAlongRay(Vec4{0, 0, 0.5f, 0}, Vec4{0, 1, 0, 0}, EntityHandle{});
  ASSERT_EQ(pick().hoverWorldEntity, car);
  EntityHandle given;
  clickSelect(ClickSource::mouse, now(), [&](EntityHandle entity) {
    given = entity;
    MapItem item;
    item.id = takeNextId();
    item.entity = entity;
    item.adopted = 1;
    addItem(item);
    return item.id;
  });
  EXPECT_EQ(given, car);
  ASSERT_EQ(mapDocument().selection.size(), 1u);
  EXPECT_EQ(findItem(mapDocument().selection[0])->entity, car);
  EXPECT_TRUE(logged("click: item 0, world yes, 1 items, 1 selected"));
  EXPECT_TRUE(selectionState().dragArmed) << "the new item is selected: holding on drags it";
}

// A click on a selected item arms the drag: the mouse after 0.2 s held, pad A after 0.25 s, the F
// key never; letting go first disarms it.
TEST_F(Selection, HoldingOnASelectedItemStartsADragAfterTheDelay) {
  QOR_SKIP_WITHOUT_SIMULATED_MOUSE();
  struct Case {
    const char* name;
    ClickSource source;
    double delay;  // < 0: never
  };
  const Case cases[] = {{"mouse", ClickSource::mouse, 0.2},
                        {"pad A", ClickSource::pad, 0.25},
                        {"F key", ClickSource::key, -1}};
  std::uint32_t id = placeItem(model::crate, Vec4{0, 10, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selectOnly(id);
    frame();
    pickAlongRay(Vec4{0, 0, 0.5f, 0}, Vec4{0, 1, 0, 0}, EntityHandle{});
    ASSERT_EQ(pick().hoverItemId, id);
    double clicked = now();
    clickSelect(c.source, clicked, {});
    if (c.source == ClickSource::pad) {
      devices().pad(0).buttons = padAMask;
    } else {
      devices().mouseButton(0, true);
    }
    double began = -1;
    for (int i = 0; i < 30 && began < 0; ++i) {
      frame();
      dragUpdate(now(), false);
      if (dragging()) began = now() - clicked;
    }
    devices().pad(0).buttons = 0;
    devices().mouseButton(0, false);
    frame();
    dragUpdate(now(), false);
    EXPECT_FALSE(dragging()) << "ends when let go";
    if (c.delay < 0) {
      EXPECT_LT(began, 0);
      continue;
    }
    EXPECT_GT(began, c.delay);
    EXPECT_LT(began, c.delay + 2 * frameSeconds);
  }
}

// A right-button drag starts at once; the item glides onto the crosshair over 0.35 s instead of
// jumping, x and y land on the grid while z follows the surface, and the whole drag is one step.
TEST_F(Selection, RightDragGlidesOntoTheGridAtTheCrosshair) {
  QOR_SKIP_WITHOUT_SIMULATED_MOUSE();
  setSetting(&Settings::grid, gridHalfMetre);
  // The crosshair meets the ground at (0.2, 7.5, 0): on the grid that is (0, 7.5).
  const Vec4 eye{0.2f, 0, 10, 0}, look{0, 0.6f, -0.8f, 0};
  std::uint32_t id = placeItem(model::crate, Vec4{3.2f, 7.5f, 1, 0});
  selectOnly(id);
  devices().mouseButton(1, true);
  std::vector<float> xs;
  double start = -1;
  for (int i = 0; i < 40; ++i) {
    frame();
    pickAlongRay(eye, look, dragPickIgnore(), dragging());
    dragUpdate(now(), false);
    if (dragging() && start < 0) {
      start = now();
      EXPECT_FALSE(world().find(findItem(id)->entity)->collision) << "off while dragged";
      EXPECT_FLOAT_EQ(findItem(id)->position.x, 3.2f) << "nothing moves on the first frame";
    }
    if (start >= 0 && now() > start && now() - start < 0.3) xs.push_back(findItem(id)->position.x);
  }
  ASSERT_GE(start, 0);
  ASSERT_FALSE(xs.empty());
  EXPECT_GT(xs.back(), 0.4f) << "still on its way 0.3 s in";
  const MapItem& item = *findItem(id);
  EXPECT_FLOAT_EQ(item.position.x, 0);
  EXPECT_FLOAT_EQ(item.position.y, 7.5f);
  EXPECT_NEAR(item.position.z, 0, 1e-4);
  EXPECT_FLOAT_EQ(entityOf(id)->position.x, 0);
  for (float x : xs) EXPECT_FLOAT_EQ(std::fmod(x, 0.5f), 0) << x;
  devices().mouseButton(1, false);
  frame();
  dragUpdate(now(), false);
  EXPECT_FALSE(dragging());
  EXPECT_TRUE(world().find(findItem(id)->entity)->collision) << "back when let go";
  EXPECT_EQ(undoSteps().size(), 1u);
  undo();
  EXPECT_FLOAT_EQ(findItem(id)->position.x, 3.2f);
}

// A select-all of a big map moves every entity every frame: a move, a turn or a drag step costs
// the set-position native (and a turn the set-rotation one) an entity and nothing more, also for
// an entity the game took away (it ignores that place); an item still waiting for its entity
// costs none; every record moves.
TEST_F(Selection, AMoveCostsOneNativeAnEntity) {
  struct Case {
    const char* name;
    std::function<void(const std::vector<std::uint32_t>&)> edit;
    std::uint64_t positions, rotations;  // natives for the three items with an entity
  };
  const Case cases[] = {
      {"move", [](const std::vector<std::uint32_t>&) { moveSelectionBy(now(), {1, 0, 0, 0}); },
       3, 0},
      {"turn", [](const std::vector<std::uint32_t>&) { turnSelectionBy(now(), 0, 0, 90); }, 3,
       3},
      {"drag step",
       [](const std::vector<std::uint32_t>& ids) {
         std::vector<Vec4> to;
         for (std::uint32_t id : ids) {
           Vec4 p = findItem(id)->position;
           to.push_back(Vec4{p.x + 1, p.y, p.z, 0});
         }
         moveItemsTo(now(), ids, to);
       },
       3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMap();
    std::vector<std::uint32_t> ids{placeItem(model::crate, Vec4{3, 7.5f, 0, 0}),
                                   placeItem(model::crate, Vec4{5, 9.5f, 0, 0}),
                                   placeItem(model::crate, Vec4{7, 8.5f, 0, 0})};
    EntityHandle gone = findItem(ids[2])->entity;
    world().find(gone)->kept = true;
    ASSERT_TRUE(world().remove(sim::DeleteCall::object, gone));
    MapItem waiting = *findItem(ids[0]);
    waiting.id = takeNextId();
    waiting.entity = EntityHandle{};
    addItem(waiting);
    ids.push_back(waiting.id);
    selectAll();
    std::vector<Vec4> before;
    for (std::uint32_t id : ids) before.push_back(findItem(id)->position);
    const std::uint64_t total = sim::host().nativeCallsTotal();
    const std::uint64_t positions = calls(NativeHash::setPosition);
    const std::uint64_t rotations = calls(NativeHash::setRotation);
    c.edit(ids);
    EXPECT_EQ(calls(NativeHash::setPosition) - positions, c.positions);
    EXPECT_EQ(calls(NativeHash::setRotation) - rotations, c.rotations);
    EXPECT_EQ(sim::host().nativeCallsTotal() - total, c.positions + c.rotations);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      Vec4 p = findItem(ids[i])->position;
      EXPECT_GT(std::hypot(p.x - before[i].x, p.y - before[i].y), 0.5f) << i;
    }
    EXPECT_NEAR(entityOf(ids[0])->position.x, findItem(ids[0])->position.x, 1e-4);
  }
}

// The other selected items keep their places relative to the primary one, and placing ends a drag.
TEST_F(Selection, DragCarriesTheGroupAndPlacingEndsIt) {
  QOR_SKIP_WITHOUT_SIMULATED_MOUSE();
  std::uint32_t a = placeItem(model::crate, Vec4{3, 7.5f, 0, 0});
  std::uint32_t b = placeItem(model::crate, Vec4{5, 9.5f, 0, 0});
  setSelection({a, b});
  devices().mouseButton(1, true);
  for (int i = 0; i < 40; ++i) {
    frame();
    pickAlongRay(Vec4{0, 0, 10, 0}, Vec4{0, 0.6f, -0.8f, 0}, dragPickIgnore(), dragging());
    dragUpdate(now(), false);
  }
  EXPECT_NEAR(findItem(a)->position.x, 0, 1e-4);
  EXPECT_NEAR(findItem(b)->position.x, 2, 1e-4);
  EXPECT_NEAR(findItem(b)->position.y, 9.5f, 1e-4);
  ASSERT_TRUE(dragging());
  frame();
  dragUpdate(now(), true);
  EXPECT_FALSE(dragging());
  devices().mouseButton(1, false);
}

// Guards against a drag cut short by a change of the selection (Esc, a copy starting, a click on
// the sky, Clear Selection) leaving the entities it carried without collision: each gets its own
// back, also one that has left the selection.
TEST_F(Selection, ADragEndedByTheSelectionGivesEveryCarriedEntityItsCollision) {
  QOR_SKIP_WITHOUT_SIMULATED_MOUSE();
  struct Case {
    const char* name;
    std::function<void(std::uint32_t, std::uint32_t)> cut;
  };
  const Case cases[] = {
      {"cleared", [](std::uint32_t, std::uint32_t) { clearSelection(); }},
      {"another selected", [](std::uint32_t, std::uint32_t) { selectOnly(999); }},
      {"one left out", [](std::uint32_t a, std::uint32_t) { setSelection({a}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMap();
    std::uint32_t a = placeItem(model::crate, Vec4{3, 7.5f, 0, 0});
    std::uint32_t b = placeItem(model::crate, Vec4{5, 9.5f, 0, 0});
    editItem(b)->collision = 0;  // its own choice, kept
    setSelection({a, b});
    devices().mouseButton(1, true);
    for (int i = 0; i < 5; ++i) {
      frame();
      pickAlongRay(Vec4{0, 0, 10, 0}, Vec4{0, 0.6f, -0.8f, 0}, dragPickIgnore(), dragging());
      dragUpdate(now(), false);
    }
    ASSERT_TRUE(dragging());
    ASSERT_FALSE(entityOf(a)->collision);
    c.cut(a, b);
    frame();
    dragUpdate(now(), false);
    EXPECT_FALSE(dragging());
    EXPECT_TRUE(entityOf(a)->collision);
    EXPECT_FALSE(entityOf(b)->collision);
    devices().mouseButton(1, false);
    frame();
  }
}

// G stands a hanging, tilted item level on the ground as one undo step; where the ground query
// finds nothing the item stays.
TEST_F(Selection, SnapToGroundLevelsTheItemOnTheGround) {
  std::uint32_t id = placeItem(model::worker, Vec4{0, 0, 10, 0}, 0, EntityType::ped);
  editItem(id)->rotation = Vec4{20, -10, 45, 0};
  selectOnly(id);
  snapSelectionToGround(now());
  const MapItem& item = *findItem(id);
  EXPECT_FLOAT_EQ(item.rotation.x, 0);
  EXPECT_FLOAT_EQ(item.rotation.y, 0);
  EXPECT_FLOAT_EQ(item.rotation.z, 45);
  EXPECT_FLOAT_EQ(item.position.z, 1) << "the box's bottom (-1 m) on the ground";
  EXPECT_FLOAT_EQ(entityOf(id)->position.z, 1);
  EXPECT_FALSE(moveStepOpen());
  EXPECT_EQ(undoSteps().size(), 1u);
  undo();
  EXPECT_FLOAT_EQ(findItem(id)->position.z, 10);
  EXPECT_FLOAT_EQ(findItem(id)->rotation.x, 20);

  world().geometry().setGround(false);
  snapSelectionToGround(now());
  EXPECT_FLOAT_EQ(findItem(id)->position.z, 10);
  EXPECT_FLOAT_EQ(findItem(id)->rotation.x, 20);
}

// A deleted adopted prop leaves a 0.3 m hide at its home so the game's copy stays away; an
// adopted vehicle leaves none, and a placed item none either. One step brings them all back.
TEST_F(Selection, DeletingHidesOnlyTheHomeOfAnAdoptedProp) {
  std::uint32_t prop = adoptItem(model::crate, Vec4{1, 2, 0, 0}, EntityType::object);
  std::uint32_t car = adoptItem(model::hatch, Vec4{10, 2, 0, 0}, EntityType::vehicle);
  std::uint32_t placed = placeItem(model::crate, Vec4{20, 2, 0, 0});
  editItem(prop)->position = Vec4{1, 5, 0, 0};  // moved away from its home since
  EntityHandle propEntity = findItem(prop)->entity;
  deleteItems({prop, car, placed, 999});
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_FALSE(world().exists(propEntity));
  ASSERT_EQ(mapDocument().hiddenObjects.size(), 1u);
  const HiddenObject& hide = mapDocument().hiddenObjects[0];
  EXPECT_EQ(hide.key, key(model::crate));
  EXPECT_EQ(hide.model, model::crate);
  EXPECT_FLOAT_EQ(hide.position.y, 2);
  EXPECT_FLOAT_EQ(hide.radius, 0.3f);
  ASSERT_EQ(world().modelHides().size(), 1u);
  EXPECT_FLOAT_EQ(world().modelHides()[0].radius, 0.3f);
  ASSERT_EQ(undoSteps().size(), 1u);
  EXPECT_EQ(undoSteps()[0]->kind, UndoKind::deleted);
  ASSERT_EQ(undoSteps()[0]->items.size(), 3u);
  for (const IndexedItem& r : undoSteps()[0]->items) EXPECT_TRUE(r.item.entity.isZero());
}

// The copies are selected, in the order of their sources, before their jobs have made them; they
// stand on their sources and one undo takes them away.
TEST_F(Selection, DuplicateInPlaceSelectsTheCopiesAtOnce) {
  std::vector<std::uint32_t> sources;
  for (float x : {0.0f, 3.0f, 6.0f}) sources.push_back(placeItem(model::crate, Vec4{x, 1, 0, 0}));
  setSelection({sources[2], sources[0], sources[1]});
  duplicateInPlace();
  std::uint32_t first = sources[2] + 1;
  EXPECT_EQ(mapDocument().selection, (std::vector<std::uint32_t>{first, first + 1, first + 2}));
  ASSERT_EQ(mapDocument().items.size(), 6u) << "the copies are in the map at once";
  EXPECT_TRUE(findItem(first)->entity.isZero()) << "its entity still to come";
  EXPECT_EQ(notified("duplicated 3 (move them with RMB or IJKL)"), 1u);
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 6u);
  EXPECT_FLOAT_EQ(findItem(first)->position.x, 6);
  EXPECT_FLOAT_EQ(findItem(first + 1)->position.x, 0);
  EXPECT_TRUE(world().exists(findItem(first + 2)->entity));
  undo();
  EXPECT_EQ(mapDocument().items.size(), 3u);
}

}  // namespace
}  // namespace qor
