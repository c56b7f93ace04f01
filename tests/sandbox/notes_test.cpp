// The notifications and the hint the sandbox draws: where they go at every window size, in which
// order, how lines wrap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/internal.h"

namespace qor::sandbox {
namespace {

// Pictures are tested by painting them one flat colour, letting drawNotes draw on top and
// measuring what no longer has that colour. drawn() does all three and returns the box around the
// changed pixels, while the image keeps the picture for tests that compare pixel by pixel. The
// limits are shares of the window or differences between two pictures, so no reference image is
// needed. The wrapping test at the end draws nothing and brings its own width function.
constexpr std::uint32_t ground = 0x336699FF;

// Rows lie one after another from the top. With y equal to the height it gives the pixel count,
// which drawn() uses to size the buffer.
std::size_t at(const Image& image, int x, int y) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
         static_cast<std::size_t>(x);
}

// The box around every pixel the notes changed; empty (right < left) when none.
struct Box {
  // The start values are inverted so that the first changed pixel replaces all four; right and
  // bottom are inclusive, hence the + 1 wherever a height is taken.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};

// A pixel drawn in exactly the ground colour counts as untouched.
Box drawn(const ScreenNotes& notes, Fonts& fonts, Image& image) {
  // Sizes the buffer and wipes an earlier picture, so one image can be drawn twice; 960 by 540
  // gives 518400 pixels.
  image.pixels.assign(at(image, 0, image.height), ground);
  drawNotes(notes, fonts, image);
  Box box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.pixels[at(image, x, y)] == ground) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// Texts go in oldest first, at full opacity: the last one is expected at the foot.
ScreenNotes notices(std::vector<std::string> texts) {
  ScreenNotes notes;
  for (std::string& t : texts) notes.notices.push_back({std::move(t), 1.0f});
  return notes;
}

struct Size {
  int width, height;
};
// The order matters: the scaling test takes the first as the smallest window and compares indices
// 2 and 4, with 1080 and 2160 rows.
constexpr Size sizes[] = {{960, 540}, {1280, 720}, {1920, 1080}, {2560, 1080}, {3840, 2160}};

const std::string longNotice =
    "QOR Map Editor: couldn't save /home/player/games/kelvane/QORMapEditor/Maps/a_long_name.xml: "
    "the disk is full";

TEST(SandboxNotes, NoticesStayBetweenTheMenuAndTheHelpBarOnTheLeft) {
  Fonts fonts;
  for (Size size : sizes) {
    Image image{size.width, size.height, {}};
    Box box = drawn(notices({"QOR Map Editor: on: WASD fly, mouse look, H menu, F1 leaves",
                             longNotice, "QOR Map Editor: saved yard",
                             "QOR Map Editor: nothing to undo"}),
                    fonts, image);
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_FALSE(box.empty());
    // The shares are cut to whole pixels: at 960 by 540 the box must lie within columns 17 to 364
    // and rows 378 to 514.
    EXPECT_GE(box.left, size.width * 18 / 1000);
    EXPECT_LE(box.right, size.width * 38 / 100);
    EXPECT_GE(box.top, size.height * 70 / 100);  // below the lowest the menu reaches
    EXPECT_LT(box.bottom, size.height * 955 / 1000);  // above the help bar
  }
}

TEST(SandboxNotes, NoticesReadAtTheSmallestWindowAndScaleWithTheLargest) {
  Fonts fonts;
  std::vector<int> heights;
  for (Size size : sizes) {
    Image image{size.width, size.height, {}};
    Box box = drawn(notices({"QOR Map Editor: saved yard"}), fonts, image);
    heights.push_back(box.bottom - box.top + 1);
  }
  EXPECT_GE(heights.front(), 18);  // a line of 13-pixel text and its margins
  // 1080 and 2160 rows: the same share of the window.
  EXPECT_NEAR(static_cast<double>(heights[4]) / heights[2], 2.0, 0.15);
}

TEST(SandboxNotes, TheNewestIsAtTheFootAndTheOlderAboveIt) {
  Fonts fonts;
  Image alone{1280, 720, {}}, both{1280, 720, {}};
  Box newest = drawn(notices({"QOR Map Editor: saved yard"}), fonts, alone);
  Box two = drawn(notices({"QOR Map Editor: nothing to undo", "QOR Map Editor: saved yard"}),
                  fonts, both);
  EXPECT_EQ(two.bottom, newest.bottom);
  EXPECT_LT(two.top, newest.top);
  // Whole rows are compared, so an older notice reaching into the newest one's rows fails too.
  for (int y = newest.top; y <= newest.bottom; ++y) {
    for (int x = 0; x < alone.width; ++x) {
      ASSERT_EQ(both.pixels[at(both, x, y)], alone.pixels[at(alone, x, y)]) << x << "," << y;
    }
  }
}

TEST(SandboxNotes, TheOldestAreLeftOutWhereTheyNoLongerFit) {
  Fonts fonts;
  Image image{960, 540, {}};
  Box box = drawn(notices({longNotice, longNotice, longNotice, longNotice}), fonts, image);
  EXPECT_GE(box.top, 540 * 70 / 100);
  Box one = drawn(notices({longNotice}), fonts, image);
  EXPECT_LT(box.top, one.top);  // still more than the newest alone
}

TEST(SandboxNotes, AFadingNoticeIsFainter) {
  Fonts fonts;
  Image solid{960, 540, {}}, faint{960, 540, {}};
  drawn(notices({"QOR Map Editor: saved yard"}), fonts, solid);
  ScreenNotes fading = notices({"QOR Map Editor: saved yard"});
  fading.notices[0].opacity = 0.25f;
  drawn(fading, fonts, faint);
  // Sums how far red, green and blue are from the ground, skipping alpha in the low 8 bits; white
  // gives 204 + 153 + 102 = 459.
  auto distance = [](std::uint32_t a) {
    int d = 0;
    for (int shift = 8; shift < 32; shift += 8) {
      int channel = static_cast<int>((a >> shift) & 0xFF);
      d += std::abs(channel - static_cast<int>((ground >> shift) & 0xFF));
    }
    return d;
  };
  // At most 510 a pixel over 518400 pixels is about 264 million, which fits a 32-bit long.
  long solidSum = 0, faintSum = 0;
  for (std::size_t i = 0; i < solid.pixels.size(); ++i) {
    solidSum += distance(solid.pixels[i]);
    faintSum += distance(faint.pixels[i]);
  }
  EXPECT_GT(faintSum, 0);
  // A linear blend at opacity 0.25 gives about a quarter of the solid sum; asking for less than
  // half leaves room for rounding.
  EXPECT_LT(faintSum * 2, solidSum);
}

TEST(SandboxNotes, TheHintIsCentredNearTheTop) {
  Fonts fonts;
  for (Size size : sizes) {
    Image image{size.width, size.height, {}};
    ScreenNotes notes;
    notes.hint = "Press F12 to open the map editor";
    Box box = drawn(notes, fonts, image);
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR((box.left + box.right) / 2.0, size.width / 2.0, 2.0);
    EXPECT_GE(box.top, 0);
    EXPECT_LT(box.bottom, size.height / 4);
    EXPECT_GE(box.bottom - box.top + 1, 22);  // 16-pixel text at the least, and margins
  }
}

TEST(SandboxNotes, WrapsAtBlanksAndInsideWordsTooLongForALine) {
  // Every byte one unit wide; a multi-byte character's bytes are kept together.
  auto width = [](const std::string& text) { return static_cast<int>(text.size()); };
  // With limit 6 the long word can't join "a", so it starts its own line and is cut every 6 bytes;
  // its remainder "here" takes " b" and fills the line exactly. In the last case two characters
  // need 4 bytes, over the limit of 3, so each stands alone.
  struct Case {
    std::string text;
    int limit;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"one  two", 20, {"one two"}},
      {"  lead and trail  ", 20, {"lead and trail"}},
      {"a verylongwordhere b", 6, {"a", "verylo", "ngword", "here b"}},
      {"abcdef", 3, {"abc", "def"}},
      {"x", 0, {"x"}},  // a line holds a character whatever the limit
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.limit, width), c.lines) << c.text;
}

}  // namespace
}  // namespace qor::sandbox
