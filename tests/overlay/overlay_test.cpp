#include "overlay/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../bridge/bridge_fixture.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "document/map_document.h"
#include "editor/edits.h"
#include "editor/pick.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "host/host.h"
#include "host/input_devices.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"
#include "platform/natives.h"
#include "storage/settings.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/menu_draw.h"
#include "ui/text_entry.h"
#include "world/cameras.h"

// The overlay drawn on the editor's script, after the poll, the menu and the pick, into the
// simulated host's frame, on a window of 1000 by 500 pixels: a pixel is 0.001 across and 0.002
// down, and the window is twice as wide as high.

namespace qor {
namespace {

using sim::EntityType;
namespace model = sim::sampleModel;

constexpr float px = 0.001f;
constexpr float py = 0.002f;
// The overlay's text lines are laid out in pixels of a 1080-line window, scaling with it.
constexpr float ly = 1.0f / 1080;

constexpr float statusScale = 0.0145f;
constexpr float helpScale = 0.013f;
constexpr float targetScale = 0.015f;

constexpr std::uint16_t maskUp = 0x0001, maskBack = 0x0020;

int overlayModule;
std::function<void()> frameWork;

void overlayScript() {
  for (;;) {
    pollInput();
    if (ui::pageCount() > 0) ui::drawMenu();
    if (frameWork) frameWork();
    scriptWait(0);
  }
}

class Overlay : public testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    sim::host().input().setClientSize(1000, 500);
    scriptRegister(&overlayModule, overlayScript);
    keyboardHandlerRegister(onKeyboardMessage);
  }
  // No job is left halfway on the job script's fiber, which the next host drops unfinished.
  void TearDown() override {
    inFrame([] {
      if (placing()) cancelPlacing();
    });
    runJobs();
    keyboardHandlerUnregister(onKeyboardMessage);
    scriptUnregister(&overlayModule);
    GameTest::TearDown();
  }

  // One frame with `work` on the editor's script.
  static void inFrame(std::function<void()> work) {
    frameWork = std::move(work);
    sim::host().runFrame();
    frameWork = nullptr;
  }
  // A frame as the editor's ends: the pick through the ghost, then the overlay.
  static void drawFrame() {
    inFrame([] {
      pickAtCrosshair(placing() ? placement().previewEntity : EntityHandle{});
      drawOverlay();
    });
  }
  static void flyFrom(Vec4 position, float yaw = 0, float pitch = 0) {
    inFrame([=] {
      if (cameraMode() != CameraMode::fly) startFlyCamera();
      setCameraPose(position, yaw, pitch);
    });
  }

  EntityHandle gameEntity(std::string_view name, Vec4 position) {
    return world().addGameEntity(EntityType::object, key(name), position);
  }
  // A placed item showing `entity`; returns its id.
  static std::uint32_t place(EntityHandle entity, std::string_view name, Vec4 position = {},
                             Vec4 rotation = {}) {
    MapItem item;
    item.id = takeNextId();
    item.model = std::string(name);
    item.key = key(name);
    item.entity = entity;
    item.position = position;
    item.rotation = rotation;
    addItem(item);
    return item.id;
  }

  static std::vector<sim::DrawRect> rectsOf(std::uint32_t colour) {
    std::vector<sim::DrawRect> out;
    for (const sim::DrawRect& r : sim::host().frameRects()) {
      if (r.colour == colour) out.push_back(r);
    }
    return out;
  }
  static std::vector<sim::DrawText> textsAt(float scale) {
    std::vector<sim::DrawText> out;
    for (const sim::DrawText& t : sim::host().frameTexts()) {
      if (t.scale == scale) out.push_back(t);
    }
    return out;
  }
  static std::vector<std::string> linesAt(float scale) {
    std::vector<std::string> out;
    for (const sim::DrawText& t : textsAt(scale)) out.push_back(t.text);
    return out;
  }
  // The target line's box; the help bar's has the same colour, lower down.
  static std::vector<sim::DrawRect> targetBoxes() {
    std::vector<sim::DrawRect> out;
    for (const sim::DrawRect& r : rectsOf(ui::overlayPanelColour)) {
      if (std::abs(r.y - 0.53f) < 1e-6f) out.push_back(r);
    }
    return out;
  }
  // The natives drawOverlay calls, by what they do.
  struct OverlayNatives {
    std::uint64_t total, positions, rotations, offsets, exists;
  };
  // A frame as drawFrame draws it, counting the natives of the overlay alone.
  static OverlayNatives drawCounting() {
    OverlayNatives n{};
    inFrame([&] {
      pickAtCrosshair(placing() ? placement().previewEntity : EntityHandle{});
      OverlayNatives before{sim::host().nativeCallsTotal(), calls(NativeHash::entityPosition),
                            calls(NativeHash::entityRotation), calls(NativeHash::offsetToWorld),
                            calls(NativeHash::entityExists)};
      drawOverlay();
      n = OverlayNatives{sim::host().nativeCallsTotal() - before.total,
                         calls(NativeHash::entityPosition) - before.positions,
                         calls(NativeHash::entityRotation) - before.rotations,
                         calls(NativeHash::offsetToWorld) - before.offsets,
                         calls(NativeHash::entityExists) - before.exists};
    });
    return n;
  }
  static std::size_t drawCalls() {
    return sim::host().frameRects().size() + sim::host().frameTexts().size();
  }
  // The dots a box of the model on `entity` has, worked out from the game's own offset-to-world
  // for each corner: 12 dotted edges, each where both its corners project.
  static std::vector<sim::DrawRect> expectedBox(EntityHandle entity, ModelKey model,
                                                std::uint32_t colour) {
    Vec4 min, max;
    inFrame([&] { ASSERT_TRUE(modelBounds(model, min, max)); });
    ScreenPoint corners[8];
    bool projected[8];
    inFrame([&] {
      for (int i = 0; i < 8; ++i) {
        Vec4 offset{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z, 0};
        projected[i] = worldToScreen(natives::offsetToWorld(entity, offset), corners[i]);
      }
      constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
      for (const auto& edge : edges) {
        if (projected[edge[0]] && projected[edge[1]]) {
          drawDottedLine(corners[edge[0]], corners[edge[1]], colour);
        }
      }
    });
    return rectsOf(colour);
  }
  // `count` crates on a disc 15 m across at the origin, seen from `camera` 30 m behind its centre
  // and 12 m up, looking down at it, every one selected (and nothing else): the layout of the
  // overlay's benchmark. Their entities, nearest the camera first.
  std::vector<EntityHandle> selectDisc(std::size_t count, Vec4 camera) {
    std::vector<std::pair<float, EntityHandle>> byDistance;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < count; ++i) {
      double angle = static_cast<double>(i) * 2.399963;
      double r = 7.5 * std::sqrt((static_cast<double>(i) + 0.5) / static_cast<double>(count));
      Vec4 at{static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)), 0,
              0};
      EntityHandle entity = world().addGameEntity(EntityType::object, key(model::crate), at);
      ids.push_back(place(entity, model::crate, at));
      byDistance.emplace_back(std::hypot(at.x - camera.x, at.y - camera.y, at.z - camera.z),
                              entity);
    }
    std::sort(byDistance.begin(), byDistance.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EntityHandle> nearestFirst;
    for (const auto& [metres, entity] : byDistance) nearestFirst.push_back(entity);
    setSelection(ids);
    flyFrom(camera, 0, -21);
    return nearestFirst;
  }
  // A dot of a dotted line centred on (x, y).
  static bool dotAt(std::uint32_t colour, float x, float y) {
    for (const sim::DrawRect& r : rectsOf(colour)) {
      if (std::abs(r.x + px - x) < 1e-4f && std::abs(r.y + py - y) < 1e-4f) return true;
    }
    return false;
  }
};

// Guards against a wrong axis, sign or aspect in the projection, and points behind the camera
// projected through the lens as if in front.
TEST_F(Overlay, WorldToScreenThroughTheFlyCamera) {
  float edge = std::tan(30 * degreeFactor) * 10;  // the fov setting's 60 degrees, 10 m ahead
  struct Case {
    const char* name;
    float yaw, pitch;
    Vec4 point;
    bool front;
    float x, y;
  };
  const Case cases[] = {
      {"ahead", 0, 0, {0, 10, 1, 0}, true, 0.5f, 0.5f},
      {"right edge", 0, 0, {2 * edge, 10, 1, 0}, true, 1, 0.5f},
      {"top edge", 0, 0, {0, 10, 1 + edge, 0}, true, 0.5f, 0},
      {"left and low", 0, 0, {-edge, 10, 1 - edge / 2, 0}, true, 0.25f, 0.75f},
      {"beside", 0, 0, {20 * edge, 10, 1, 0}, true, 5.5f, 0.5f},
      {"behind", 0, 0, {0, -10, 1, 0}, false, 0, 0},
      {"too near", 0, 0, {0, 0.05f, 1, 0}, false, 0, 0},
      {"turned left", 90, 0, {-10, 0, 1, 0}, true, 0.5f, 0.5f},
      {"turned left, right of view", 90, 0, {-10, 2 * edge, 1, 0}, true, 1, 0.5f},
      {"looking up", 0, 30, {0, 10 * std::cos(30 * degreeFactor),
                             1 + 10 * std::sin(30 * degreeFactor), 0}, true, 0.5f, 0.5f},
      {"looking down at the ground ahead", 0, -45, {0, 1, 0, 0}, true, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flyFrom(Vec4{0, 0, 1, 0}, c.yaw, c.pitch);
    ScreenPoint p{-9, -9};
    bool front = false;
    inFrame([&] { front = worldToScreen(c.point, p); });
    ASSERT_EQ(front, c.front);
    if (!c.front) continue;
    EXPECT_NEAR(p.x, c.x, 1e-4f);
    EXPECT_NEAR(p.y, c.y, 1e-4f);
  }
}

// Outside the fly camera the screen shows the game's camera: its angles come in the unit the
// camera_degrees setting names, and its fov is the game's.
TEST_F(Overlay, WorldToScreenThroughTheRenderedCamera) {
  for (bool degrees : {false, true}) {
    SCOPED_TRACE(degrees ? "degrees" : "radians");
    world().cameras().setDegrees(degrees);
    setSetting(&Settings::camera_degrees, degrees);
    world().cameras().turnGameplay(40, 20);
    ASSERT_EQ(cameraMode(), CameraMode::off);
    Vec4 at = world().cameras().renderedPosition();
    Vec4 r = world().cameras().renderedRotation();  // degrees
    float p = r.x * degreeFactor, y = r.z * degreeFactor;
    ASSERT_NE(r.z, 0.0f);
    ASSERT_NE(r.x, 0.0f);
    Vec4 forward{-std::sin(y) * std::cos(p), std::cos(y) * std::cos(p), std::sin(p), 0};
    Vec4 right{std::cos(y), std::sin(y), 0, 0};
    float half = std::tan(world().cameras().renderedFov() / 2 * degreeFactor) * 10;
    // 10 m ahead and half the way to the right edge.
    Vec4 point{at.x + 10 * forward.x + half * right.x, at.y + 10 * forward.y + half * right.y,
               at.z + 10 * forward.z, 0};
    ScreenPoint s;
    bool front = false;
    inFrame([&] { front = worldToScreen(point, s); });
    ASSERT_TRUE(front);
    EXPECT_NEAR(s.x, 0.75f, 1e-3f);
    EXPECT_NEAR(s.y, 0.5f, 1e-3f);
    world().cameras().turnGameplay(-40, -20);
  }
}

// Guards against dots counted without the end point, a lower bound of other than 2 steps, no
// upper bound, and dots off the screen drawn.
TEST_F(Overlay, DottedLineDotCounts) {
  struct Case {
    const char* name;
    ScreenPoint from, to;
    std::size_t dots;
  };
  const Case cases[] = {
      {"3 px", {0.5f, 0.5f}, {0.5f + 3 * px, 0.5f}, 3},
      {"nothing long", {0.5f, 0.5f}, {0.5f, 0.5f}, 3},
      {"31 px down", {0.5f, 0.2f}, {0.5f, 0.2f + 31 * py}, 11},
      {"1000 px", {0, 0.5f}, {1, 0.5f}, 91},
      {"721 px aslant", {0, 0}, {0.6f, 0.4f}, 91},
      // 91 dots from x = -1 to 1: those from -0.0111 on lie within the margin.
      {"half off screen", {-1, 0.5f}, {1, 0.5f}, 46},
      {"below the screen", {0.2f, 1.2f}, {0.8f, 1.2f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inFrame([&] { drawDottedLine(c.from, c.to, 0x11223344); });
    EXPECT_EQ(rectsOf(0x11223344).size(), c.dots);
  }
  inFrame([] { drawDottedLine({0.2f, 0.3f}, {0.2f + 6 * px, 0.3f}, 0x11223344); });
  std::vector<sim::DrawRect> dots = rectsOf(0x11223344);
  ASSERT_EQ(dots.size(), 3u);
  float centre = 0.2f;  // every 3 px, each dot 2 px square about its centre
  for (const sim::DrawRect& dot : dots) {
    EXPECT_NEAR(dot.x, centre - px, 1e-5f);
    EXPECT_NEAR(dot.y, 0.3f - py, 1e-5f);
    EXPECT_NEAR(dot.width, 2 * px, 1e-6f);
    EXPECT_NEAR(dot.height, 2 * py, 1e-6f);
    centre += 3 * px;
  }
  inFrame([] { drawDottedLine({0.2f, 0.3f}, {0.4f, 0.3f}, 0x11223300); });
  EXPECT_TRUE(rectsOf(0x11223300).empty()) << "a colour without alpha draws nothing";
}

// Guards against the colours' order of precedence: placing over a hovered item over a world
// object over nothing. Only the idle crosshair's white is translucent.
TEST_F(Overlay, CrosshairColourFollowsWhatItPointsAt) {
  flyFrom(Vec4{0, 0, 1, 0});
  drawFrame();
  std::vector<sim::DrawRect> cross = rectsOf(ui::idleCrosshairColour);
  ASSERT_EQ(cross.size(), 2u) << "nothing under the crosshair";
  EXPECT_NEAR(cross[0].x, 0.5f - 8 * px, 1e-6f);
  EXPECT_NEAR(cross[0].y, 0.5f - py, 1e-6f);
  EXPECT_NEAR(cross[0].width, 16 * px, 1e-6f);
  EXPECT_NEAR(cross[0].height, 2 * py, 1e-6f);
  EXPECT_NEAR(cross[1].x, 0.5f - px, 1e-6f);
  EXPECT_NEAR(cross[1].y, 0.5f - 8 * py, 1e-6f);
  EXPECT_NEAR(cross[1].width, 2 * px, 1e-6f);
  EXPECT_NEAR(cross[1].height, 16 * py, 1e-6f);
  EXPECT_TRUE(targetBoxes().empty()) << "no target line over nothing";
  EXPECT_TRUE(linesAt(targetScale).empty());

  EntityHandle object = gameEntity(model::crate, Vec4{0, 6, 1, 0});
  drawFrame();
  ASSERT_EQ(pick().hoverWorldEntity, object);
  EXPECT_EQ(rectsOf(ui::worldObjectColour).size(), 2u) << "a world object";

  std::uint32_t id = place(object, model::crate, Vec4{0, 6, 1, 0});
  drawFrame();
  ASSERT_EQ(pick().hoverItemId, id);
  EXPECT_EQ(rectsOf(ui::hoverItemColour).size(), 2u) << "a placed item";

  inFrame([] { startPlacing(ItemKind::prop, "prop_crate_01", key(model::crate), Vec4{}); });
  drawFrame();
  ASSERT_TRUE(placing());
  EXPECT_EQ(rectsOf(ui::placingColour).size(), 2u) << "placing, whatever is under it";
  EXPECT_TRUE(rectsOf(ui::hoverItemColour).empty());
}

// Boxes stop at 300 m but arrows don't; behind the camera neither shows, and an item the game
// couldn't make (no entity) draws nothing.
TEST_F(Overlay, BoxesAndArrowsBySelectedItemsPlace) {
  struct Case {
    const char* name;
    Vec4 position;
    bool withEntity;
    bool box, arrows;
  };
  const Case cases[] = {
      {"near", {0, 20, 1, 0}, true, true, true},
      {"299 m", {0, 299, 1, 0}, true, true, true},
      {"301 m", {0, 301, 1, 0}, true, false, true},
      {"behind", {0, -20, 1, 0}, true, false, false},
      {"no entity", {0, 20, 1, 0}, false, false, false},
  };
  flyFrom(Vec4{0, 0, 1, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityHandle entity = c.withEntity ? gameEntity(model::crate, c.position) : EntityHandle{};
    selectOnly(place(entity, model::crate, c.position));
    drawFrame();
    EXPECT_EQ(!rectsOf(ui::highlightColour).empty(), c.box);
    for (std::uint32_t colour : {ui::xAxisColour, ui::yAxisColour, ui::zAxisColour}) {
      EXPECT_EQ(!rectsOf(colour).empty(), c.arrows) << std::hex << colour;
    }
  }
  setSetting(&Settings::show_boxes, false);
  setSetting(&Settings::show_gizmo, false);
  selectOnly(place(gameEntity(model::crate, {0, 20, 1, 0}), model::crate, {0, 20, 1, 0}));
  drawFrame();
  EXPECT_TRUE(rectsOf(ui::highlightColour).empty()) << "show_boxes off";
  EXPECT_TRUE(rectsOf(ui::xAxisColour).empty()) << "show_gizmo off";
}

// Guards against the fallback cube (a model without valid dimensions) missing or off centre,
// and arrows drawn with two items selected.
TEST_F(Overlay, InvalidDimensionsGiveAMetreCube) {
  flyFrom(Vec4{0, 0, 1, 0});
  Vec4 at{0, 10, 1, 0};
  std::uint32_t a = place(gameEntity(model::boxNaN, at), model::boxNaN, at);
  std::uint32_t b = place(gameEntity(model::crate, {3, 10, 1, 0}), model::crate, {3, 10, 1, 0});
  setSelection({a, b});
  const Vec4 corners[] = {{-0.5f, 9.5f, 0.5f, 0}, {0.5f, 10.5f, 1.5f, 0}, {0.5f, 9.5f, 0.5f, 0}};
  ScreenPoint seen[3];
  inFrame([&] {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(worldToScreen(corners[i], seen[i]));
  });
  drawFrame();
  for (const ScreenPoint& s : seen) {
    EXPECT_TRUE(dotAt(ui::highlightColour, s.x, s.y)) << s.x << " " << s.y;
  }
  EXPECT_TRUE(rectsOf(ui::xAxisColour).empty()) << "arrows only on a single selected item";
}

// The status column: lines in their order, right-aligned in boxes down from the top right.
TEST_F(Overlay, StatusLines) {
  flyFrom(Vec4{0, 0, 1, 0});
  drawFrame();
  EXPECT_EQ(linesAt(statusScale),
            (std::vector<std::string>{"Map: untitled   0 items",
                                      "MOVE   Grid Off   Angle Off   Surface", "Camera 1.0x"}));
  std::vector<sim::DrawText> texts = textsAt(statusScale);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_NEAR(texts[i].x, 0.985f - 10 * px, 1e-6f);
    EXPECT_NEAR(texts[i].y, 0.03f + (24 * static_cast<float>(i) + 4) * ly, 1e-6f);
    EXPECT_EQ(texts[i].alignment, 2);
    EXPECT_EQ(texts[i].colour, ui::textColour);
  }
  // "Camera 1.0x": 11 characters at 0.0145 on a window twice as wide as high, and 20 px.
  float width = 11 * statusScale * 0.52f / 2 + 20 * px;
  std::vector<sim::DrawRect> boxes = rectsOf(ui::statusPanelColour);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NEAR(boxes[2].x, 0.985f - width, 1e-6f);
  EXPECT_NEAR(boxes[2].y, 0.03f + 48 * ly, 1e-6f);
  EXPECT_NEAR(boxes[2].width, width, 1e-6f);
  EXPECT_NEAR(boxes[2].height, 22 * ly, 1e-6f);

  std::uint32_t first = place(EntityHandle{}, "prop_crate_01", {1.25f, -3.5f, 0.754f, 0},
                              {10.4f, -5, 90, 0});
  std::uint32_t second = place(EntityHandle{}, "prop_bench_01", {7, 7, 7, 0});
  setSelection({first, second});
  setMapName("yard");
  markDirty();
  setRotateMode(true);
  setSetting(&Settings::grid, 3);
  setSetting(&Settings::angle, 5);
  setSetting(&Settings::surface_snap, false);
  setSetting(&Settings::camera_speed, 2.5f);
  drawFrame();
  EXPECT_EQ(linesAt(statusScale),
            (std::vector<std::string>{"Map: yard *   2 items",
                                      "ROTATE   Grid 0.25 m   Angle 90\xC2\xB0", "Camera 2.5x",
                                      "Selected 2 items", "XYZ 1.25 -3.50 0.75   P/R/Y 10 -5 90"}));

  selectOnly(second);
  drawFrame();
  std::vector<std::string> lines = linesAt(statusScale);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "Selected #" + std::to_string(second) + " prop_bench_01");
  EXPECT_EQ(lines[4], "XYZ 7.00 7.00 7.00   P/R/Y 0 0 0");

  setSelection({999, first});
  drawFrame();
  EXPECT_EQ(linesAt(statusScale).size(), 3u) << "the first selected id is not in the map";
}

TEST_F(Overlay, StatusLineCountsCreationsWaiting) {
  flyFrom(Vec4{0, 0, 1, 0});
  world().setModelLoadDelay(key(model::crate), 600);
  MapItem item;
  item.id = takeNextId();
  item.model = "prop_crate_01";
  item.key = key(model::crate);
  item.position = Vec4{0, 10, 0, 0};
  inFrame([&] { ASSERT_TRUE(queueCreate(item)); });
  drawFrame();
  ASSERT_EQ(pendingCreates(), 1);
  EXPECT_EQ(linesAt(statusScale).back(), "Creating 1...");
}

// The target line names what the crosshair is on, with the distance to the hit.
TEST_F(Overlay, TargetLineNamesTheHoveredItem) {
  flyFrom(Vec4{0, 0, 1, 0});
  std::uint32_t id = place(gameEntity(model::crate, {0, 6, 1, 0}), model::crate, {0, 6, 1, 0});
  drawFrame();
  ASSERT_EQ(pick().hoverItemId, id);
  ASSERT_TRUE(pick().rayHit);
  float metres = std::hypot(pick().hitPosition.x, pick().hitPosition.y, pick().hitPosition.z - 1);
  char distance[32];
  std::snprintf(distance, sizeof distance, "   %.1f m", static_cast<double>(metres));
  std::vector<sim::DrawText> texts = textsAt(targetScale);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "#" + std::to_string(id) + "  prop_crate_01" + distance);
  EXPECT_NEAR(texts[0].y, 0.53f + 4 * ly, 1e-6f);
  EXPECT_EQ(texts[0].alignment, 1);
  EXPECT_EQ(targetBoxes().size(), 1u);
}

// The help bar by device, menu state and placing; the flight half and the editor key's name.
TEST_F(Overlay, HelpBarByDeviceAndMenu) {
  const std::string keyEditing =
      "LMB select (hold: drag)   F select   Shift add   IJKL move   U/O down/up   Z/X turn   "
      "Tab move/rotate   C copy   Del delete   G ground   Ctrl+Z undo   Ctrl+Y redo   Ctrl+S save   "
      "Wheel turn / fly speed";
  const std::string keyPlacing =
      "LMB/F place   Wheel or Z/X turn   Tab tilt mode (IJKL tilt)   Esc stop placing";
  const std::string keyFlight = "   |   WASD fly  Q/E down/up  Shift fast  H menu  ";
  const std::string padEditing =
      "A select (hold: drag)   LB/RB turn   D-pad up/down raise, left/right slide   "
      "R3 move/rotate   Y copy   X delete   Start undo   L3+Start redo";
  const std::string padPlacing =
      "A place   LB/RB turn   R3 tilt mode (d-pad tilts)   B back to the list";
  const std::string padFlight =
      "   |   L stick fly  R stick look  RT/LT up/down  L3 fast  View menu  LB+R3 leave";
  ui::pageAt(ui::addPage("Main Menu")).addAction("row", "", [] {});
  ui::resetMenu();
  flyFrom(Vec4{0, 0, 1, 0});
  auto help = [] {
    std::vector<std::string> lines = linesAt(helpScale);
    return lines.empty() ? std::string() : lines.front();
  };

  drawFrame();
  EXPECT_EQ(help(), keyEditing + keyFlight + "F1 leave");
  std::vector<sim::DrawText> texts = textsAt(helpScale);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0].x, 0.5f, 1e-6f);
  EXPECT_NEAR(texts[0].y, 0.955f + 5 * ly, 1e-6f);
  float width = static_cast<float>(help().size()) * helpScale * 0.52f / 2 + 24 * px;
  std::vector<sim::DrawRect> edge = rectsOf(ui::accentColour);
  ASSERT_FALSE(edge.empty());
  EXPECT_NEAR(edge.back().x, 0.5f - width / 2, 1e-5f);
  EXPECT_NEAR(edge.back().y, 0.955f, 1e-6f);
  EXPECT_NEAR(edge.back().width, width, 1e-5f);
  EXPECT_NEAR(edge.back().height, 2 * py, 1e-6f);

  setSetting(&Settings::editor_key, 4);
  inFrame([] { startPlacing(ItemKind::prop, "prop_crate_01", key(model::crate), Vec4{}); });
  drawFrame();
  EXPECT_EQ(help(), keyPlacing + keyFlight + "F5 leave");
  setSetting(&Settings::show_help, false);
  drawFrame();
  EXPECT_EQ(help(), "") << "show_help off";
  setSetting(&Settings::show_help, true);
  inFrame([] { cancelPlacing(); });

  sim::host().runFrames(61);  // the controller counts after a second without keys
  if (!gameWindowFocused()) GTEST_SKIP() << "the game's window isn't in front here";
  PadRecord& pad = sim::host().input().pad(0);
  auto padPress = [&](std::uint16_t mask) {
    pad.buttons = mask;
    drawFrame();
    pad.buttons = 0;
  };
  padPress(maskUp);
  ASSERT_TRUE(lastInputWasPad());
  EXPECT_EQ(help(), "MENU: d-pad choose  A select  B back   (move a stick: A works the world)" +
                        padFlight);
  pad.rightX = 20000;
  drawFrame();
  pad.rightX = 0;
  ASSERT_FALSE(ui::padOnMenu());
  EXPECT_EQ(help(), "WORLD: " + padEditing + "   (d-pad: back to the menu)" + padFlight);
  padPress(maskBack);
  ASSERT_FALSE(ui::isMenuVisible());
  EXPECT_EQ(help(), padEditing + padFlight);
  inFrame([] { startPlacing(ItemKind::prop, "prop_crate_01", key(model::crate), Vec4{}); });
  drawFrame();
  EXPECT_EQ(help(), padPlacing + padFlight);
}

// Guards against a single box drawn otherwise than from the game's own corners: the rotation's
// order, signs or unit wrong, a dot more or less, or a corner read through more natives than the
// pose's two. Turned, tilted and rolled at once, in both rotation units.
TEST_F(Overlay, ASingleBoxIsDrawnFromTheGamesCornersWithTwoNatives) {
  struct Case {
    const char* name;
    sim::RotationUnit unit;
    bool selected;  // else a world object under the crosshair
  };
  const Case cases[] = {
      {"selected, degrees", sim::RotationUnit::degrees, true},
      {"selected, radians", sim::RotationUnit::radians, true},
      {"world object, degrees", sim::RotationUnit::degrees, false},
      {"world object, radians", sim::RotationUnit::radians, false},
  };
  constexpr std::string_view bench = "prop_bench_01";
  setSetting(&Settings::show_gizmo, false);
  flyFrom(Vec4{0, 0, 1, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inFrame([&] { resetEntity(); });
    world().setRotationUnit(c.unit);
    Vec4 at{0.2f, 7, 0.4f, 0};
    EntityHandle entity = world().addGameEntity(EntityType::object, key(bench), at);
    inFrame([&] {
      probeRotationUnits(entity);
      setEntityRotation(entity, 20, -35, 130);
    });
    std::uint32_t colour = c.selected ? ui::highlightColour : ui::worldObjectBoxColour;
    if (c.selected) {
      selectOnly(place(entity, bench, at, Vec4{20, -35, 130, 0}));
    } else {
      clearSelection();
    }
    std::vector<sim::DrawRect> expected = expectedBox(entity, key(bench), colour);
    ASSERT_GT(expected.size(), 12u * 3);
    drawCounting();  // the model measured, once
    OverlayNatives used = drawCounting();
    if (!c.selected) {
      ASSERT_EQ(pick().hoverWorldEntity, entity);
    }
    std::vector<sim::DrawRect> drawn = rectsOf(colour);
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_NEAR(drawn[i].x, expected[i].x, 1e-5f) << "dot " << i;
      EXPECT_NEAR(drawn[i].y, expected[i].y, 1e-5f) << "dot " << i;
      EXPECT_NEAR(drawn[i].width, expected[i].width, 1e-7f) << "dot " << i;
    }
    EXPECT_EQ(used.positions, 1u);
    EXPECT_EQ(used.rotations, 1u);
    EXPECT_EQ(used.offsets, 0u);
    EXPECT_EQ(used.exists, 0u);
    inFrame([&] { world().find(entity)->position.z = -50; });  // out of the way of the next case
  }
}

// Guards against the axis arrows losing their look when their tips are worked out from the pose:
// each arrow runs from the entity's position to the game's offset of 1.5 m along its own axis.
TEST_F(Overlay, ArrowsRunAlongTheEntitysOwnAxes) {
  flyFrom(Vec4{0, 0, 1, 0});
  Vec4 at{0, 8, 0.5f, 0};
  EntityHandle entity = gameEntity(model::crate, at);
  inFrame([&] {
    probeRotationUnits(entity);
    setEntityRotation(entity, 25, 40, 70);
  });
  selectOnly(place(entity, model::crate, at, Vec4{25, 40, 70, 0}));
  const std::uint32_t colours[] = {ui::xAxisColour, ui::yAxisColour, ui::zAxisColour};
  const Vec4 tips[] = {{1.5f, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, 1.5f, 0}};
  std::vector<sim::DrawRect> expected[3];
  for (int i = 0; i < 3; ++i) {
    inFrame([&] {
      ScreenPoint from, to;
      ASSERT_TRUE(worldToScreen(natives::entityPosition(entity), from));
      ASSERT_TRUE(worldToScreen(natives::offsetToWorld(entity, tips[i]), to));
      drawDottedLine(from, to, colours[i]);
    });
    expected[i] = rectsOf(colours[i]);
  }
  OverlayNatives used = drawCounting();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    std::vector<sim::DrawRect> drawn = rectsOf(colours[i]);
    ASSERT_EQ(drawn.size(), expected[i].size());
    ASSERT_FALSE(drawn.empty());
    EXPECT_NEAR(drawn.front().x, expected[i].front().x, 1e-5f);
    EXPECT_NEAR(drawn.back().x, expected[i].back().x, 1e-5f);
    EXPECT_NEAR(drawn.back().y, expected[i].back().y, 1e-5f);
  }
  EXPECT_EQ(used.offsets, 0u);
  EXPECT_EQ(used.rotations, 2u) << "the box's pose and the arrows' pose";
}

// Guards against a big selection costing the game a draw call for every dot of every box, and a
// native for every corner: the frame's draws stay within 4,000 and the natives within two a box
// drawn in full; with 1,000 selected, the nearest get their box in full and every other one a
// mark on its place; with 10,000, more than the marks can show, one box also goes around the
// rest.
TEST_F(Overlay, ABigSelectionStaysWithinTheDrawBudget) {
  const Vec4 camera{0, -30, 12, 0};
  const std::size_t counts[] = {1000, 10000};
  for (std::size_t count : counts) {
    SCOPED_TRACE(count);
    std::vector<EntityHandle> nearestFirst = selectDisc(count, camera);
    // Where each item and the nearest boxes' corners fall, from the game's own answers, before
    // the frame that is checked.
    Vec4 min, max;
    inFrame([&] { ASSERT_TRUE(modelBounds(key(model::crate), min, max)); });
    constexpr std::size_t mostBoxes = 4000 / 36;
    std::vector<ScreenPoint> places(count);
    std::vector<ScreenPoint> corners(mostBoxes * 8);
    inFrame([&] {
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(worldToScreen(natives::entityPosition(nearestFirst[i]), places[i]));
      }
      for (std::size_t i = 0; i < corners.size(); ++i) {
        int c = static_cast<int>(i % 8);
        Vec4 offset{(c & 1) ? max.x : min.x, (c & 2) ? max.y : min.y, (c & 4) ? max.z : min.z, 0};
        ASSERT_TRUE(worldToScreen(natives::offsetToWorld(nearestFirst[i / 8], offset),
                                  corners[i]));
      }
    });
    // The far corners of a box around the rest: the farthest items are in it.
    float reach =
        std::hypot(std::max(-min.x, max.x), std::max(-min.y, max.y), std::max(-min.z, max.z));
    float lowX = 0, highX = 0, highY = 0;
    for (EntityHandle e : nearestFirst) {
      Vec4 at = world().find(e)->position;
      lowX = std::min(lowX, at.x - reach);
      highX = std::max(highX, at.x + reach);
      highY = std::max(highY, at.y + reach);
    }
    ScreenPoint groupCorners[4];
    inFrame([&] {
      const Vec4 far[] = {{lowX, highY, -reach, 0}, {highX, highY, -reach, 0},
                          {lowX, highY, reach, 0}, {highX, highY, reach, 0}};
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(worldToScreen(far[i], groupCorners[i]));
    });

    drawCounting();  // the model measured, once
    OverlayNatives used = drawCounting();
    EXPECT_LE(drawCalls(), 4000u);
    EXPECT_GE(drawCalls(), 3000u) << "a big selection uses what the budget gives it";
    EXPECT_EQ(used.offsets, 0u);
    EXPECT_EQ(used.exists, 0u);
    EXPECT_EQ(used.positions, used.rotations);
    EXPECT_EQ(used.total, used.positions + used.rotations);
    EXPECT_LE(used.rotations, mostBoxes) << "natives only for boxes that can still fit";
    EXPECT_EQ(linesAt(statusScale).size(), 5u) << "the status column, after the boxes";
    EXPECT_EQ(linesAt(helpScale).size(), 1u) << "the help bar, last";

    std::vector<sim::DrawRect> marks;
    for (const sim::DrawRect& r : rectsOf(ui::highlightColour)) {
      if (std::abs(r.width - 4 * px) < 1e-6f && std::abs(r.height - 4 * py) < 1e-6f) {
        marks.push_back(r);
      }
    }
    ASSERT_FALSE(marks.empty());
    auto markAt = [&](ScreenPoint p) {
      return std::any_of(marks.begin(), marks.end(), [&](const sim::DrawRect& m) {
        return std::abs(m.x + 2 * px - p.x) < 1e-4f && std::abs(m.y + 2 * py - p.y) < 1e-4f;
      });
    };
    // The unmarked are the nearest, each read (the last read may not have fitted) and in full.
    std::size_t full = 0;
    while (full < count && !markAt(places[full])) ++full;
    EXPECT_GE(full, 5u);
    EXPECT_GE(full + 1, used.rotations);
    EXPECT_LE(full, used.rotations);
    for (std::size_t i = 0; i < full * 8; ++i) {
      EXPECT_TRUE(dotAt(ui::highlightColour, corners[i].x, corners[i].y))
          << "corner " << i % 8 << " of item " << i / 8 << " from the nearest";
    }
    if (count == 1000) {
      for (std::size_t i = full; i < count; ++i) {
        ASSERT_TRUE(markAt(places[i])) << "item " << i << " from the nearest";
      }
    } else {
      EXPECT_LT(marks.size(), count) << "more than the budget can mark";
      for (const ScreenPoint& p : groupCorners) {
        EXPECT_TRUE(dotAt(ui::highlightColour, p.x, p.y)) << p.x << " " << p.y;
      }
    }
    for (EntityHandle e : nearestFirst) world().find(e)->position.z = -500;
  }
}

// Guards against a selection far past the budget drawn where it was: it chooses its nearest items
// only every few frames, and on every frame of a move, chosen or not, each mark stands on a
// crate's place now and the box around the rest reaches the farthest crates as they now are.
TEST_F(Overlay, ABigSelectionMovedIsDrawnWhereItIsEveryFrame) {
  const Vec4 camera{0, -30, 12, 0};
  constexpr std::size_t count = 24000;
  std::vector<EntityHandle> crates = selectDisc(count, camera);
  Vec4 min, max;
  inFrame([&] { ASSERT_TRUE(modelBounds(key(model::crate), min, max)); });
  const float reach =
      std::hypot(std::max(-min.x, max.x), std::max(-min.y, max.y), std::max(-min.z, max.z));
  drawFrame();
  for (int frame = 1; frame <= 6; ++frame) {
    SCOPED_TRACE(frame);
    inFrame([&] { moveSelectionBy(frame, Vec4{0.4f, 0.1f, 0, 0}); });
    std::vector<ScreenPoint> places(count);
    float lowX = 1e9f, highX = -1e9f, highY = -1e9f;
    inFrame([&] {
      for (std::size_t i = 0; i < count; ++i) {
        Vec4 at = world().find(crates[i])->position;
        ASSERT_TRUE(worldToScreen(at, places[i]));
        lowX = std::min(lowX, at.x - reach);
        highX = std::max(highX, at.x + reach);
        highY = std::max(highY, at.y + reach);
      }
    });
    std::sort(places.begin(), places.end(),
              [](ScreenPoint a, ScreenPoint b) { return a.x < b.x; });
    ScreenPoint groupCorners[4];
    inFrame([&] {
      const Vec4 far[] = {{lowX, highY, -reach, 0}, {highX, highY, -reach, 0},
                          {lowX, highY, reach, 0}, {highX, highY, reach, 0}};
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(worldToScreen(far[i], groupCorners[i]));
    });

    drawFrame();
    EXPECT_LE(drawCalls(), 4000u);
    std::size_t marks = 0, astray = 0;
    for (const sim::DrawRect& r : rectsOf(ui::highlightColour)) {
      if (std::abs(r.width - 4 * px) > 1e-6f || std::abs(r.height - 4 * py) > 1e-6f) continue;
      ++marks;
      ScreenPoint centre{r.x + 2 * px, r.y + 2 * py};
      auto from = std::lower_bound(places.begin(), places.end(), centre.x - 1e-4f,
                                   [](ScreenPoint p, float x) { return p.x < x; });
      bool onOne = false;
      for (auto it = from; it != places.end() && it->x < centre.x + 1e-4f && !onOne; ++it) {
        onOne = std::abs(it->y - centre.y) < 1e-4f;
      }
      if (!onOne) ++astray;
    }
    EXPECT_GT(marks, 1000u);
    EXPECT_EQ(astray, 0u) << "marks where no crate is now";
    for (const ScreenPoint& p : groupCorners) {
      EXPECT_TRUE(dotAt(ui::highlightColour, p.x, p.y)) << p.x << " " << p.y;
    }
  }
}

// Guards against the boxes drawn around a big selection's going over the budget or losing their
// look: the preview while placing comes before the selection's and a world object's under the
// crosshair after it, and each is drawn in full, a metre or two from the camera.
TEST_F(Overlay, BoxesBesideABigSelectionKeepTheirLook) {
  const Vec4 camera{0, -30, 12, 0};
  selectDisc(1000, camera);
  // On the crosshair's line, 3 m ahead.
  const float pitch = -21 * degreeFactor;
  Vec4 ahead{0, camera.y + 3 * std::cos(pitch), camera.z + 3 * std::sin(pitch) - 0.5f, 0};
  EntityHandle object = gameEntity(model::crate, ahead);
  std::vector<sim::DrawRect> expected = expectedBox(object, key(model::crate),
                                                    ui::worldObjectBoxColour);
  ASSERT_GT(expected.size(), 300u);
  drawCounting();
  ASSERT_EQ(pick().hoverWorldEntity, object);
  EXPECT_LE(drawCalls(), 4000u);
  EXPECT_EQ(rectsOf(ui::worldObjectBoxColour).size(), expected.size()) << "a world object";

  inFrame([] { startPlacing(ItemKind::prop, "prop_crate_01", key(model::crate), Vec4{}); });
  runJobs();
  drawCounting();
  ASSERT_TRUE(placing());
  EXPECT_LE(drawCalls(), 4000u);
  EntityHandle preview = placement().previewEntity;
  ASSERT_FALSE(preview.isZero());
  std::size_t previewDots = rectsOf(ui::placingColour).size() - 2;  // less the crosshair
  EXPECT_EQ(previewDots, expectedBox(preview, key(model::crate), ui::placingColour).size())
      << "the preview";
}

// Guards against the overlay, drawn after the menu, drawing over what the menu shows: 1,000
// selected crates turned under the menu's panel (header, rows and help box), then under the
// entry box, put no dot, mark or text of the overlay in either, and the rest of the selection
// still shows. The panel and the box are read from the frame the menu draws alone.
TEST_F(Overlay, NothingOfTheOverlayIsDrawnOnTheMenuOrTheEntryBox) {
  ui::Page& main = ui::pageAt(ui::addPage("Main Menu"));
  for (int i = 0; i < 15; ++i) {
    main.addAction("row " + std::to_string(i), "What the row does, under the rows.", [] {});
  }
  ui::resetMenu();
  const Vec4 camera{0, -30, 12, 0};
  std::vector<EntityHandle> crates = selectDisc(1000, camera);
  struct Case {
    const char* name;
    float yaw;
    bool entryBox;
  };
  const Case cases[] = {{"the menu's panel", -40, false}, {"the entry box", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flyFrom(camera, c.yaw, -21);
    if (c.entryBox) inFrame([] { openTextEntry("Name", "crate", [](const std::string&) {}); });
    // The menu's frame alone: its draws come first in the overlay's frame, as many of them.
    inFrame([] {});
    const std::size_t menuDraws = drawCalls();
    ASSERT_GT(menuDraws, 0u);
    float left = 1, top = 1, right = 0, bottom = 0;
    for (const sim::DrawRect& r : sim::host().frameRects()) {
      left = std::min(left, r.x);
      top = std::min(top, r.y);
      right = std::max(right, r.x + r.width);
      bottom = std::max(bottom, r.y + r.height);
    }
    // Whether a rect from (x0, y0) to (x1, y1) reaches into what the menu shows.
    auto onIt = [&](float x0, float y0, float x1, float y1) {
      return x0 < right && x1 > left && y0 < bottom && y1 > top;
    };
    std::size_t under = 0;
    inFrame([&] {
      for (EntityHandle e : crates) {
        ScreenPoint p;
        if (worldToScreen(natives::entityPosition(e), p) && onIt(p.x, p.y, p.x, p.y)) ++under;
      }
    });
    EXPECT_GT(under, 50u) << "crates under it, whose marks or boxes would land on it";

    drawFrame();
    std::size_t overlayRects = 0;
    for (const sim::DrawRect& r : sim::host().frameRects()) {
      if (r.order < menuDraws) continue;
      ++overlayRects;
      EXPECT_FALSE(onIt(r.x, r.y, r.x + r.width, r.y + r.height))
          << "a rect at " << r.x << " " << r.y << " colour " << std::hex << r.colour;
    }
    for (const sim::DrawText& t : sim::host().frameTexts()) {
      if (t.order < menuDraws) continue;
      EXPECT_FALSE(onIt(t.x, t.y, t.x, t.y + t.scale)) << t.text;
    }
    EXPECT_GT(rectsOf(ui::highlightColour).size(), 500u) << "the rest of the selection";
    EXPECT_GT(overlayRects, 500u);
    if (c.entryBox) inFrame([] { closeTextEntry(); });
  }
}

}  // namespace
}  // namespace qor
