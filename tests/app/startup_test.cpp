#include <gtest/gtest.h>

#include "../storage/data_folder_fixture.h"
#include "app/entry.h"
#include "platform/host.h"
#include "storage/catalogue.h"
#include "storage/favourites.h"
#include "storage/settings.h"

namespace qor {
namespace {

int moduleToken;

// The main script registered as the host runs it, with no plug-in module, so its data folder is
// this test's own.
class StartUp : public testing::DataFolderTest {
 protected:
  void TearDown() override {
    scriptUnregister(&moduleToken);
    DataFolderTest::TearDown();
  }
};

// Guards a start-up that forgets a file or reads it after the editor has said it is ready.
TEST_F(StartUp, ReadsTheSettingsTheCatalogueAndTheFavouritesBeforeTheReadyLine) {
  write("settings.ini", "fov=90\ngrid=3\n");
  write("props.txt", "Walls|wall_01|x|0,0,0|1,1,1\nWalls|wall_02\n");
  write("vehicles.txt", "Sports|comet|0x10\n");
  write("favourites.txt", "wall_02\n");
  scriptRegister(&moduleToken, mainScript);
  sim::host().runFrames(2);
  EXPECT_EQ(settings().fov, 90);
  EXPECT_EQ(settings().grid, 3);
  EXPECT_EQ(catalogue().size(), 3u);
  EXPECT_EQ(favourites(), std::vector<std::string>{"wall_02"});
  EXPECT_EQ(logLines(), (std::vector<std::string>{"[QOR] catalogue: 3 models (1 prop categories), 1 favourites",
                                                  "[QOR] v1.0.2 ready (game 1794606036)",
                                                  "[QOR] controller: Trovanel getPadState"}));
  EXPECT_TRUE(notifications().empty());
}

}  // namespace
}  // namespace qor
