// The real QORMapEditor.asi, loaded by the Windows build of the simulated host: the system loader
// resolves its imports against Trovanel.dll and runs DllMain, as in the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/host.h"
#include "host/input_devices.h"
#include "host/platform.h"
#include "scenario/game_folder.h"
#include "world/cameras.h"
#include "world/world.h"

namespace {

// The build's own .asi, in a game folder beside the sample model lists, as a player has it.
std::string pluginFile() {
  std::string error;
  std::string plugin = sim::prepareGameFolder(sim::executableFolder() + "../e2e-game", error);
  EXPECT_FALSE(plugin.empty()) << error;
  return plugin;
}

bool logged(const std::string& line) {
  const auto& lines = sim::host().logLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A game folder made by an earlier build gets this build's plug-in, which is newer.
TEST(WindowsGameFolder, TakesTheBuildsNewerPlugIn) {
  namespace fs = std::filesystem;
  fs::path game = fs::path(sim::executableFolder()) / "../e2e-older-game";
  fs::remove_all(game);
  fs::create_directories(game);
  fs::path old = game / sim::pluginFileName();
  std::ofstream(old, std::ios::binary) << "an older build";
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));

  std::string error;
  std::string plugin = sim::prepareGameFolder(game.string(), error);
  ASSERT_FALSE(plugin.empty()) << error;
  EXPECT_EQ(fs::file_size(plugin), fs::file_size(sim::builtPluginFile()));
  fs::remove_all(game);
}

TEST(WindowsPlugin, LoadsThroughTheHostAndReportsReadyWithinThreeFrames) {
  std::string error;
  ASSERT_TRUE(sim::host().loadPlugin(pluginFile(), error)) << error;
  // DllMain ran at LoadLibraryW: the two scripts and the keyboard callback are in.
  EXPECT_EQ(sim::host().scriptCount(), 2u);
  EXPECT_EQ(sim::host().keyboardHandlerCount(), 1u);
  sim::host().runFrames(3);
  EXPECT_TRUE(logged("[QOR] v1.0.2 ready (game 1794606036)"));
  EXPECT_TRUE(sim::host().notifications().empty());
  // Detach must take back everything the plug-in registered, or the host stops the run here.
  sim::host().unloadPlugin();
  EXPECT_FALSE(sim::host().pluginLoaded());
  EXPECT_EQ(sim::host().scriptCount(), 0u);
  EXPECT_EQ(sim::host().keyboardHandlerCount(), 0u);
}

TEST(WindowsPlugin, WarnsOnAnUnknownGameBuild) {
  sim::host().setGameVersion(12345);
  std::string error;
  ASSERT_TRUE(sim::host().loadPlugin(pluginFile(), error)) << error;
  sim::host().runFrames(3);
  EXPECT_TRUE(logged("[QOR] v1.0.2 ready (game 12345)"));
  EXPECT_EQ(sim::host().notifications(),
            std::vector<std::string>{
                "QOR Map Editor: made for game build 1.0.2.1: on this build entities are made through Trovanel.dll"});
  sim::host().unloadPlugin();
}

// The plug-in finds the host's virtual clock from inside the .asi: a second of W flies 12 m, and
// a stalled second of keyboard quiet lets the controller in, however long the machine takes over
// the frames. On the machine's own counters these unpaced frames would take next to no time.
TEST(WindowsPlugin, MeasuresTimeOnTheHostsVirtualClock) {
  constexpr std::uint32_t keyF1 = 0x70, keyW = 0x57;
  constexpr std::int16_t stickFull = 32767;
  sim::Host& host = sim::host();
  std::string error;
  ASSERT_TRUE(host.loadPlugin(pluginFile(), error)) << error;
  host.runFrames(3);
  host.keyDown(keyF1);
  host.runFrame();
  host.keyUp(keyF1);
  host.runFrames(30);  // the camera's render check comes 0.4 s after it starts
  ASSERT_TRUE(logged("[QOR] camera: type 0x019286A9 renders"));
  auto flownY = [&host] { return host.world().cameras().renderedPosition().y; };
  float start = flownY();

  host.keyDown(keyW);
  host.runFrames(60);
  host.keyUp(keyW);
  host.runFrame();
  EXPECT_NEAR(flownY() - start, 12, 0.05) << "a second of W on the clock";

  host.stallNextFrame(1.0);
  host.runFrame();
  host.input().pad(0).leftY = stickFull;
  host.runFrames(60);
  host.input().pad(0).leftY = 0;
  host.runFrame();
  EXPECT_NEAR(flownY() - start, 24, 0.05) << "the stick after a second of quiet on the tick count";
  host.unloadPlugin();
}

TEST(WindowsPlugin, AMissingFileIsAnErrorNotACrash) {
  std::string error;
  EXPECT_FALSE(sim::host().loadPlugin(sim::executableFolder() + "NoSuchPlugin.asi", error));
  EXPECT_NE(error.find("LoadLibraryW failed"), std::string::npos) << error;
  EXPECT_FALSE(sim::host().pluginLoaded());
}

}  // namespace
