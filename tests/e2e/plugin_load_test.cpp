// The real QORMapEditor.asi, loaded by the Windows build of the simulated host: the system loader
// resolves its imports against Trovanel.dll and runs DllMain, as in the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/host.h"
#include "host/platform.h"

namespace {

std::string pluginFile() { return sim::executableFolder() + "QORMapEditor.asi"; }

bool logged(const std::string& line) {
  const auto& lines = sim::host().logLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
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
                "QOR Map Editor: made for game build 1.0.2.1: entity creation is off on this build"});
  sim::host().unloadPlugin();
}

TEST(WindowsPlugin, AMissingFileIsAnErrorNotACrash) {
  std::string error;
  EXPECT_FALSE(sim::host().loadPlugin(sim::executableFolder() + "NoSuchPlugin.asi", error));
  EXPECT_NE(error.find("LoadLibraryW failed"), std::string::npos) << error;
  EXPECT_FALSE(sim::host().pluginLoaded());
}

}  // namespace
