#include "app/entry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/log.h"
#include "host/host.h"
#include "plugin_fixture.h"

namespace qor {
namespace {

int moduleToken;

using FrameTime = testing::PluginTest;
using LibraryEntry = testing::PluginTest;

TEST_F(FrameTime, IsTheMeasuredTimeClampedToATenth) {
  struct Case {
    double raw;
    float dt;
  } cases[] = {
      {0.0, 0.0f},             // equal clock readings
      {-0.5, 0.0f},            // a counter that went backwards
      {1.0 / 60, 1.0f / 60},   // an ordinary frame
      {0.1, 0.1f},             // exactly the limit
      {4.0, 0.1f},             // a stall of seconds is one tenth
  };
  for (const Case& c : cases) EXPECT_EQ(frameTime(c.raw), c.dt) << "raw " << c.raw;
}

TEST_F(FrameTime, EqualClockReadingsGiveZero) {
  FrameClock clock{clockSeconds(), 1};
  runFrame(clock);  // the clock has not moved since
  EXPECT_EQ(clock.lastDt, 0.0f);
}

TEST_F(LibraryEntry, AttachRegistersTheScriptsAndTheKeyboardCallbackAndDetachRemovesThem) {
  EXPECT_TRUE(libraryEntry(&moduleToken, processAttach));
  EXPECT_EQ(sim::host().scriptCount(), 2u);
  EXPECT_EQ(sim::host().keyboardHandlerCount(), 1u);
  for (std::uint32_t threadReason : {2u, 3u}) {
    EXPECT_TRUE(libraryEntry(&moduleToken, threadReason));
  }
  EXPECT_EQ(sim::host().scriptCount(), 2u);
  EXPECT_TRUE(libraryEntry(&moduleToken, processDetach));
  EXPECT_EQ(sim::host().scriptCount(), 0u);
  EXPECT_EQ(sim::host().keyboardHandlerCount(), 0u);
}

// Start-up also reads the data folder, whose lists may be missing here and add lines of their own.
std::ptrdiff_t linesWith(const std::vector<std::string>& lines, std::string_view text) {
  return std::count_if(lines.begin(), lines.end(),
                       [text](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The main script started through the host, as the plug-in runs in the game.
class MainScriptTest : public testing::PluginTest {
 protected:
  void start(std::uint32_t build) {
    sim::host().setGameVersion(build);
    libraryEntry(&moduleToken, processAttach);
    sim::host().runFrames(3);
  }
  void TearDown() override {
    libraryEntry(&moduleToken, processDetach);
    PluginTest::TearDown();
  }
};

TEST_F(MainScriptTest, AStalledFrameRunsTheTickWithATenthOfASecond) {
  start(0x6af783d4);
  EXPECT_NEAR(mainFrameClock().lastDt, 1.0 / 60, 1e-6);
  sim::host().stallNextFrame(3.0);
  sim::host().runFrame();
  EXPECT_EQ(mainFrameClock().lastDt, 0.1f);
  sim::host().runFrame();
  EXPECT_NEAR(mainFrameClock().lastDt, 1.0 / 60, 1e-6);
}

TEST_F(MainScriptTest, ASecondEntryReturnsAtOnceAndTheFirstLoopGoesOn) {
  start(0x6af783d4);
  mainScript();  // would loop (and wait outside a script, which stops the host) if it started again
  sim::host().runFrames(2);
  EXPECT_EQ(linesWith(sim::host().logLines(), "[QOR] v1.0.2 ready (game 1794606036)"), 1);
  EXPECT_EQ(linesWith(sim::host().logLines(), "[QOR] catalogue: "), 1) << "start-up ran again";
}

TEST_F(MainScriptTest, StartUpWarnsOnceAboutAnUnknownBuild) {
  start(12345);
  sim::host().runFrames(120);
  EXPECT_EQ(linesWith(sim::host().notifications(),
                      "QOR Map Editor: made for game build 1.0.2.1: on this build entities are made through Trovanel.dll"),
            1);
}

TEST(GameBuildReport, CarriesTheBuildInDecimalAndWarnsOnlyOffTheKnownBuild) {
  struct Case {
    std::uint32_t build;
    const char* readyLine;
    bool warns;
  } cases[] = {
      {0x6af783d4, "[QOR] v1.0.2 ready (game 1794606036)", false},
      {12345, "[QOR] v1.0.2 ready (game 12345)", true},
      {0xFFFFFFFF, "[QOR] v1.0.2 ready (game 4294967295)", true},  // unsigned, not -1
  };
  for (const Case& c : cases) {
    sim::resetHost();
    sim::host().setGameVersion(c.build);
    reportGameBuild();
    std::vector<std::string> lines{c.readyLine};
    if (c.warns) lines.push_back("[QOR] made for game build 1.0.2.1: on this build entities are made through Trovanel.dll");
    EXPECT_EQ(sim::host().logLines(), lines) << c.build;
    EXPECT_EQ(sim::host().notifications().size(), c.warns ? 1u : 0u) << c.build;
  }
}

}  // namespace
}  // namespace qor
