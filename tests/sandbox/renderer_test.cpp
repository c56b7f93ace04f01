// The sandbox's picture against what the game would show: boxes where the overlay's projection
// puts their corners, translucent and hidden entities, and the host's frame drawn where it says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/entry.h"
#include "host/host.h"
#include "overlay/overlay.h"
#include "platform/host.h"
#include "render/renderer.h"
#include "world/cameras.h"
#include "world/geometry.h"
#include "world/world.h"

namespace {

using qor::sandbox::Image;
using qor::sandbox::Renderer;
using sim::host;

constexpr ModelKey testBox = 0x7e57b0c5;
constexpr int width = 480;
constexpr int height = 270;

struct Pose {
  Vec4 position;
  float pitch, yaw, fov;  // degrees
};

// A world with no player and a script camera on screen at `pose`; a box model 2 × 1 × 1.5 m.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor::resetPlugin();  // the overlay's projection reads the game's camera as a fresh editor does
    sim::resetHost();
    camera_ = -1;
    world().setPlayerPresent(false);
    world().addModel({testBox, sim::EntityType::object, "test_box", {-1, -0.5f, 0, 0},
                      {1, 0.5f, 1.5f, 0}});
    look({{0, -10, 3, 0}, -10, 0, 50});
  }

  sim::World& world() { return host().world(); }

  void look(const Pose& pose) {
    sim::Cameras& cameras = world().cameras();
    if (camera_ < 0) camera_ = cameras.create(sim::cameraTypeOf("DEFAULT_SCRIPTED_CAMERA"));
    sim::Cameras::ScriptCamera* c = cameras.find(camera_);
    c->position = pose.position;
    c->rotation = {pose.pitch, 0, pose.yaw, 0};
    c->fov = pose.fov;
    cameras.setActive(camera_, true);
    cameras.renderScriptCameras(true);
  }

  Image render(int w = width, int h = height) {
    Image image;
    image.width = w;
    image.height = h;
    renderer_.render(world(), host(), image);
    return image;
  }

  // The overlay's own projection of a world point, in pixels of a `width` × `height` image.
  static bool project(Vec4 point, float& px, float& py) {
    qor::ScreenPoint at;
    if (!qor::worldToScreen(point, at)) return false;
    px = at.x * width;
    py = at.y * height;
    return true;
  }

  Renderer renderer_;
  int camera_ = -1;
};

struct Bounds {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  bool empty() const { return left > right; }
};

// The pixels that differ between two pictures, as a rectangle of pixel edges.
Bounds changed(const Image& a, const Image& b) {
  Bounds out;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                      static_cast<std::size_t>(x);
      if (a.pixels[i] == b.pixels[i]) continue;
      out.left = std::min(out.left, static_cast<float>(x));
      out.top = std::min(out.top, static_cast<float>(y));
      out.right = std::max(out.right, static_cast<float>(x + 1));
      out.bottom = std::max(out.bottom, static_cast<float>(y + 1));
    }
  }
  return out;
}

std::uint32_t pixel(const Image& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                      static_cast<std::size_t>(x)];
}

int channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// A box drawn from a wrong camera (pitch or yaw swapped, the field of view taken as horizontal,
// the entity's rotation unit ignored) lands pixels away from the outline the overlay draws on it.
TEST_F(RendererTest, ABoxCoversExactlyWhereTheOverlayProjectsItsCorners) {
  struct Case {
    const char* what;
    Pose pose;
    Vec4 place;
    Vec4 rotation;  // degrees
    sim::RotationUnit unit;
  };
  constexpr sim::RotationUnit degrees = sim::RotationUnit::degrees;
  constexpr sim::RotationUnit radians = sim::RotationUnit::radians;
  const Case cases[] = {
      {"level, straight on", {{0, -10, 1, 0}, 0, 0, 50}, {0, 0, 0, 0}, {}, degrees},
      {"looking down", {{0, -8, 6, 0}, -30, 0, 50}, {0, 0, 0, 0}, {}, degrees},
      {"yawed camera", {{6, -6, 2, 0}, -8, 40, 60}, {0, 0, 0, 0}, {}, degrees},
      {"narrow view", {{-2, -25, 4, 0}, -5, -5, 20}, {0, 0, 0, 0}, {}, degrees},
      {"turned box", {{0, -9, 4, 0}, -15, 0, 50}, {0, 0, 0, 0}, {0, 0, 35, 0}, degrees},
      {"tilted box", {{0, -9, 4, 0}, -15, 10, 50}, {1, 0, 1, 0}, {20, 15, -60, 0}, degrees},
      {"radians world", {{0, -9, 4, 0}, -15, 0, 50}, {0, 0, 0, 0}, {0, 0, 35, 0}, radians},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    look(c.pose);
    world().setRotationUnit(c.unit);
    double perUnit = sim::radiansPerUnit(c.unit);
    auto inUnit = [perUnit](float angle) {
      return static_cast<float>(angle * degreeFactor / perUnit);
    };
    Vec4 rotation{inUnit(c.rotation.x), inUnit(c.rotation.y), inUnit(c.rotation.z), 0};
    Image without = render();
    EntityHandle box = world().addGameEntity(sim::EntityType::object, testBox, c.place, rotation);
    Image with = render();

    Bounds want;
    const sim::Entity& e = *world().find(box);
    for (int i = 0; i < 8; ++i) {
      Vec4 offset{i & 1 ? 1.0f : -1.0f, i & 2 ? 0.5f : -0.5f, i & 4 ? 1.5f : 0.0f, 0};
      float px = 0, py = 0;
      ASSERT_TRUE(project(world().offsetToWorld(e, offset), px, py));
      want.left = std::min(want.left, px);
      want.right = std::max(want.right, px);
      want.top = std::min(want.top, py);
      want.bottom = std::max(want.bottom, py);
    }
    ASSERT_GT(want.left, 0);
    ASSERT_LT(want.right, width);
    Bounds have = changed(without, with);
    ASSERT_FALSE(have.empty());
    EXPECT_NEAR(have.left, want.left, 1.5f);
    EXPECT_NEAR(have.right, want.right, 1.5f);
    EXPECT_NEAR(have.top, want.top, 1.5f);
    EXPECT_NEAR(have.bottom, want.bottom, 1.5f);
  }
}

// A translucent ghost is drawn over what is behind it, not instead of it, and not left out.
TEST_F(RendererTest, ATranslucentEntityBlendsItsColourOverWhatIsBehind) {
  Image empty = render();
  EntityHandle box = world().addGameEntity(sim::EntityType::object, testBox, {0, 0, 0, 0});
  Image solid = render();
  world().find(box)->alpha = 102;
  Image ghost = render();
  float px = 0, py = 0;
  ASSERT_TRUE(project({0, -0.5f, 0.75f, 0}, px, py));
  int x = static_cast<int>(px), y = static_cast<int>(py);
  for (int shift = 8; shift <= 24; shift += 8) {
    int want = (channel(pixel(solid, x, y), shift) * 102 +
                channel(pixel(empty, x, y), shift) * (255 - 102) + 127) / 255;
    EXPECT_NEAR(channel(pixel(ghost, x, y), shift), want, 1) << "channel at bit " << shift;
  }
  EXPECT_NE(pixel(ghost, x, y), pixel(empty, x, y));
}

// What the game doesn't show must not be in the picture: an invisible entity (the player while
// the editor flies), one of alpha 0, a world object under a hide of its model.
TEST_F(RendererTest, EntitiesTheGameDoesNotShowAreNotDrawn) {
  struct Case {
    const char* what;
    void (*hide)(sim::World& world, EntityHandle e);
  } cases[] = {
      {"invisible", [](sim::World& w, EntityHandle e) { w.find(e)->visible = false; }},
      {"alpha 0", [](sim::World& w, EntityHandle e) { w.find(e)->alpha = 0; }},
      {"world-model hide",
       [](sim::World& w, EntityHandle) { w.hideModel({0, 0, 0, 0}, 5, testBox); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Image empty = render();
    EntityHandle box = world().addGameEntity(sim::EntityType::object, testBox, {0, 0, 0, 0});
    ASSERT_TRUE(changed(empty, render()).left < width) << "the entity shows before it is hidden";
    c.hide(world(), box);
    EXPECT_TRUE(changed(empty, render()).empty());
  }
}

// The depth buffer: a box behind a building is hidden by it, whatever the order they're drawn in.
TEST_F(RendererTest, ABuildingInFrontHidesAnEntityBehindIt) {
  world().geometry().addBuilding({-4, -4, 0, 0}, {4, -3, 6, 0});
  Image building = render();
  world().addGameEntity(sim::EntityType::object, testBox, {0, 0, 0, 0});
  EXPECT_TRUE(changed(building, render()).empty());
}

// A wall beside the camera reaches behind it: cut at the near depth, not projected through the
// camera's back, it still fills the view where it stands and stays out of the sky.
TEST_F(RendererTest, AWallReachingBehindTheCameraIsCutAtTheNearDepth) {
  constexpr ModelKey wall = 0x3a11;
  world().addModel({wall, sim::EntityType::object, "test_wall",
                    {-40, -0.5f, 0, 0}, {40, 0.5f, 1, 0}});
  look({{0, -6, 1.5f, 0}, 0, 50, 60});
  Image empty = render();
  world().addGameEntity(sim::EntityType::object, wall, {0, 0, 0, 0});
  Image with = render();
  float px = 0, py = 0;
  ASSERT_TRUE(project({-4, -0.5f, 0.5f, 0}, px, py));  // on the wall's face, ahead
  int x = static_cast<int>(px), y = static_cast<int>(py);
  EXPECT_NE(pixel(with, x, y), pixel(empty, x, y));
  // The wall stays below the eye: the upper half is sky as it was.
  EXPECT_TRUE(changed(empty, with).top > static_cast<float>(height) / 2);
}

// --- the host's frame -------------------------------------------------------------------------

int token;

struct Drawn {
  enum Kind { rect, label } kind;
  float x, y, w, h;  // a text's scale in w
  std::uint32_t colour;
  const char* text;
  int alignment;
};
std::vector<Drawn> toDraw;

void drawingScript() {
  for (;;) {
    for (const Drawn& d : toDraw) {
      if (d.kind == Drawn::rect) {
        drawRect(d.x, d.y, d.w, d.h, d.colour);
      } else {
        drawText(d.text, d.x, d.y, d.w, d.colour, d.alignment);
      }
    }
    scriptWait(0);
  }
}

class HostFrameTest : public RendererTest {
 protected:
  void draw(std::vector<Drawn> frame) {
    toDraw = std::move(frame);
    scriptRegister(&token, drawingScript);
    host().runFrame();
    scriptUnregister(&token);
  }
};

// Rects land on the pixels their screen fractions name, blended by their alpha, in draw order.
TEST_F(HostFrameTest, RectsFillTheirPixelsBlendedInTheOrderDrawn) {
  Image world = render();
  draw({{Drawn::rect, 0.25f, 0.5f, 0.125f, 0.1f, 0xFF0000FF, nullptr, 0},
        {Drawn::rect, 0.3125f, 0.5f, 0.125f, 0.1f, 0x0000FF80, nullptr, 0}});
  Image framed = render();
  // 0.25 × 480 = 120 to 180; 0.5 × 270 = 135 to 162.
  EXPECT_EQ(pixel(framed, 120, 135), 0xFF0000FFu);
  EXPECT_EQ(pixel(framed, 149, 161), 0xFF0000FFu);
  EXPECT_EQ(pixel(framed, 119, 140), pixel(world, 119, 140));
  EXPECT_EQ(pixel(framed, 130, 162), pixel(world, 130, 162));
  EXPECT_EQ(pixel(framed, 210, 140), pixel(world, 210, 140));  // the second ends at 210
  // The second, half blue, lies over the first from x 150 and over the world from x 180.
  auto near = [](std::uint32_t have, std::uint32_t want) {
    for (int shift = 8; shift <= 24; shift += 8) {
      if (std::abs(channel(have, shift) - channel(want, shift)) > 1) return false;
    }
    return true;
  };
  EXPECT_PRED2(near, pixel(framed, 160, 140), 0x7F0080FFu);
  std::uint32_t w = pixel(world, 200, 140);
  std::uint32_t blended = (static_cast<std::uint32_t>((channel(w, 24) * 127 + 127) / 255) << 24) |
                          (static_cast<std::uint32_t>((channel(w, 16) * 127 + 127) / 255) << 16) |
                          (static_cast<std::uint32_t>((255 * 128 + channel(w, 8) * 127 + 127) / 255)
                           << 8) | 0xFFu;
  EXPECT_PRED2(near, pixel(framed, 200, 140), blended);
}

// A text sits with its line's top at y and its left end, centre or right end at x, and later
// drawing covers it.
TEST_F(HostFrameTest, TextsSitWhereTheirPlaceAndAlignmentSay) {
  Image world = render();
  struct Case {
    int alignment;
    float left, right;  // where the ink may lie, in pixels, for x = 240
  } cases[] = {{0, 240, 330}, {1, 190, 290}, {2, 150, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    draw({{Drawn::label, 0.5f, 0.2f, 0.06f, 0, 0xFFFFFFFF, "Wide Text", c.alignment}});
    Bounds ink = changed(world, render());
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, c.left - 1);
    EXPECT_LE(ink.right, c.right + 1);
    EXPECT_LE(std::abs((ink.left + ink.right) / 2 - (c.left + c.right) / 2), 25);
    // 0.2 × 270 = 54 is the line's top; the capitals' ink starts a little below it.
    EXPECT_GE(ink.top, 54);
    EXPECT_LE(ink.top, 54 + 8);
    EXPECT_LE(ink.bottom, 54 + 0.06f * height * 1.25f);
  }
  draw({{Drawn::label, 0.5f, 0.2f, 0.06f, 0, 0xFFFFFFFF, "Wide Text", 1},
        {Drawn::rect, 0, 0, 1, 0.5f, 0x102030FF, nullptr, 0}});
  Bounds ink = changed(world, render());
  EXPECT_EQ(ink.bottom, height / 2) << "the rect drawn after the text covers it";
}

}  // namespace
