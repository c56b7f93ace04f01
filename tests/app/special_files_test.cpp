// The editor's files as a user's folder can hold them: a named pipe in place of a file must be
// refused at once, not waited on; a pipe nobody writes to would hang the game where it is read.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>  // mkfifo: the standard library can't make a pipe

#include "../storage/map_fixture.h"
#include "app/autoload.h"
#include "app/entry.h"
#include "app/map_io.h"
#include "platform/host.h"
#include "storage/catalogue.h"
#include "storage/favourites.h"
#include "storage/settings.h"

namespace qor {
namespace {

int moduleToken;

class SpecialFiles : public testing::MapFolderTest {
 protected:
  void TearDown() override {
    scriptUnregister(&moduleToken);
    MapFolderTest::TearDown();
  }
  void pipe(const std::string& name) const {
    ASSERT_EQ(mkfifo(inData(name).c_str(), 0666), 0) << name;
  }
};

// Start-up reads settings.ini, the model lists and favourites.txt, and the first frame with a
// player loads the Autoload folder: pipes in all those places leave the defaults, and the maps
// beside them load.
TEST_F(SpecialFiles, PipesAtStartUpAreSkippedAndTheRestLoads) {
  for (const char* name : {"settings.ini", "favourites.txt", "props.txt", "Maps/Autoload/p.xml"}) {
    pipe(name);
  }
  write("vehicles.txt", "Sports|comet|0x10\n");
  write("Maps/Autoload/yard.xml", mapText("yard", {item(sim::sampleModel::crate)}));
  scriptRegister(&moduleToken, mainScript);
  sim::host().runFrames(3);
  EXPECT_EQ(settings(), Settings{});
  EXPECT_EQ(catalogue().size(), 1u);
  EXPECT_TRUE(favourites().empty());
  EXPECT_TRUE(loggedLine("[QOR] couldn't read QORMapEditor\\settings.ini: not a regular file"));
  EXPECT_TRUE(
      loggedLine("[QOR] couldn't read QORMapEditor\\Maps\\Autoload\\p.xml: not a regular file"));
  EXPECT_EQ(autoloadState().names, std::vector<std::string>{"yard.xml"});
  EXPECT_EQ(notified("loaded 1 map(s) from Maps\\Autoload"), 1u);
}

// Loading a pipe from the Load page says it couldn't be read and keeps the map being edited.
TEST_F(SpecialFiles, LoadingAPipeLeavesTheMapAlone) {
  pipe("Maps/pipe.xml");
  setMapName("mine");
  addItem(item(sim::sampleModel::crate));
  loadMap("pipe.xml");
  EXPECT_EQ(mapDocument().mapName, "mine");
  EXPECT_EQ(mapDocument().items.size(), 1u);
  EXPECT_EQ(notifications(), std::vector<std::string>{"QOR Map Editor: couldn't read pipe.xml"});
}

}  // namespace
}  // namespace qor
#endif
