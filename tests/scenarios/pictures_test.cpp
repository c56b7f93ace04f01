// The picture commands against hooks of the test's own: what they ask the renderer for, where
// they write, what they say without a renderer and when a pixel is off.

#include "scenario/pictures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/input_devices.h"
#include "scenario/script.h"

namespace sim::scenario {
namespace {

// Runs each line's step in turn; what the steps reported.
std::string play(const std::vector<std::string>& script, const std::string& folder = "game") {
  std::string text;
  for (const std::string& line : script) text += line + "\n";
  std::vector<ScriptLine> lines;
  std::string error;
  if (!parseScript(text, "s.txt", lines, error)) return error;
  std::ostringstream errors, prints;
  std::string file = "s.txt";
  Player player{host(), file, errors, 0, 0, folder, &prints};
  for (ScriptLine& line : lines) {
    player.line = line.number;
    line.step(player);
  }
  return errors.str();
}

// A picture that is dark grey but for one red pixel at (10, 5), and whatever was asked of it.
struct Fake {
  int width = 0, height = 0;
  std::vector<std::string> written;
};
Fake fake;

void installFake(const std::string& folder) {
  fake = {};
  PictureHooks hooks;
  hooks.folder = folder;
  hooks.render = [](Host&, ScreenPicture& picture, std::string&) {
    fake.width = picture.width;
    fake.height = picture.height;
    picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0x202020FF);
    picture.pixels[static_cast<std::size_t>(5 * picture.width + 10)] = 0xFF0000FF;
    return true;
  };
  hooks.write = [](const ScreenPicture&, const std::string& file, std::string&) {
    fake.written.push_back(file);
    return true;
  };
  setPictureHooks(std::move(hooks));
}

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override { resetHost(); }
  void TearDown() override { setPictureHooks({}); }
};

// The Windows qor-sim has no renderer: each command says so in one line rather than passing.
TEST_F(Pictures, WithoutARendererEachCommandFailsSayingWhy) {
  setPictureHooks({});
  EXPECT_EQ(play({"screenshot a.png"}),
            "s.txt:1: screenshot \"a.png\": screenshots need the Linux build of qor-sim\n");
  EXPECT_EQ(play({"expect pixel 1 1 0x000000"}),
            "s.txt:1: expected pixel 1 1 colour 0x000000 within 8 in the last frame: screenshots "
            "need the Linux build of qor-sim\n");
}

// A picture is of the window as the game has it, and lands under the pictures folder, or the
// game folder without one.
TEST_F(Pictures, ScreenshotsAreOfTheWindowsSizeUnderThePicturesFolder) {
  installFake("");
  EXPECT_EQ(play({"option window 64 48", "screenshot shots/a.png"}), "");
  EXPECT_EQ(fake.width, 64);
  EXPECT_EQ(fake.height, 48);
  EXPECT_EQ(fake.written, std::vector<std::string>{"game/shots/a.png"});
  resetHost();
  installFake("pictures");
  EXPECT_EQ(play({"screenshot b.png"}), "");
  EXPECT_EQ(fake.written, std::vector<std::string>{"pictures/b.png"});
  EXPECT_EQ(fake.width, 1920);
}

// A tolerance that passed what it should refuse, or a pixel read from the wrong row, would let a
// picture test pass on the wrong picture.
TEST_F(Pictures, ExpectPixelChecksOnePixelWithinItsTolerance) {
  installFake("");
  struct Case {
    const char* line;
    const char* error;  // "" when it holds
  } cases[] = {
      {"expect pixel 10 5 0xFF0000 within 0", ""},
      {"expect pixel 10 5 0xF80808", ""},
      {"expect pixel 10 5 0xF70000", ""},
      {"expect pixel 10 5 0xF60000",
       "s.txt:2: expected pixel 10 5 colour 0xF60000 within 8 in the last frame, found 0xFF0000 "
       "off by 9, none of that colour within 24 pixels\n"},
      {"expect pixel 5 10 0xFF0000",
       "s.txt:2: expected pixel 5 10 colour 0xFF0000 within 8 in the last frame, found 0x202020 "
       "off by 223, the nearest of that colour pixel 10 5 0xFF0000\n"},
      {"expect pixel 12 5 0x222222 within 2", ""},
      {"expect pixel 64 0 0x202020",
       "s.txt:2: expected pixel 64 0 colour 0x202020 within 8 in the last frame, the window is "
       "only 64 by 48 pixels\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(play({"option window 64 48", c.line}), c.error) << c.line;
  }
}

TEST_F(Pictures, RefusesColoursWithAlphaAndTolerancesPastAByte) {
  EXPECT_NE(play({"expect pixel 1 1 0x11223344"}).find("is not a colour 0xRRGGBB"),
            std::string::npos);
  EXPECT_NE(play({"expect pixel 1 1 0x112233 within 256"}).find("from 0 to 255"),
            std::string::npos);
}

}  // namespace
}  // namespace sim::scenario
