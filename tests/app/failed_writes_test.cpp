// An action the user asked for that can't write its file says so once, and what the editor
// shows afterwards matches what it holds; the autosave, which nobody asked for, only logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../storage/map_fixture.h"
#include "app/autoload.h"
#include "app/map_io.h"
#include "storage/export.h"
#include "storage/favourites.h"
#include "storage/map_file.h"
#include "storage/settings.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class FailedWrites : public testing::MapFolderTest {
 protected:
  void TearDown() override {
    unblock();
    MapFolderTest::TearDown();
  }

  // Makes the write of `file` (inside the data folder) fail: its folder read-only where
  // permissions stop this process, otherwise (root, Windows) a folder where its temporary file
  // goes, which stops everyone.
  void blockWriteOf(const std::string& file) {
    fs::path folder = inData(file).parent_path();
    constexpr fs::perms writable = fs::perms::owner_write | fs::perms::group_write |
                                   fs::perms::others_write;
    fs::permissions(folder, writable, fs::perm_options::remove);
    readOnly.push_back(folder);
    if (!std::ofstream(folder / "probe")) return;  // the folder holds
    fs::remove(folder / "probe");
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    readOnly.pop_back();
    fs::create_directory(inData(file + ".tmp"));
    inTheWay.push_back(inData(file + ".tmp"));
  }

  void unblock() {
    for (const fs::path& folder : readOnly) {
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    }
    for (const fs::path& folder : inTheWay) fs::remove(folder);
    readOnly.clear();
    inTheWay.clear();
  }

  std::size_t failuresSince(std::size_t shown) const {
    std::size_t n = 0;
    for (std::size_t i = shown; i < notifications().size(); ++i) {
      n += notifications()[i].find("couldn't") != std::string::npos;
    }
    return n;
  }

  std::vector<fs::path> readOnly;
  std::vector<fs::path> inTheWay;
};

// Each action tells the user once what failed and what that means for them; the row or list
// shows what holds.
TEST_F(FailedWrites, EachActionSaysSoOnce) {
  struct Case {
    const char* action;
    const char* file;
    std::function<void()> before;
    std::function<void()> run;
    std::string said;
    std::function<bool()> holds;
  } cases[] = {
      {"Export Coordinates", "Maps/yard.txt", [] {}, [] { EXPECT_FALSE(exportCoordinates()); },
       "couldn't export coordinates to QORMapEditor\\Maps\\yard.txt", [] { return true; }},
      {"Load This Map On Start", "Maps/Autoload/yard.xml", [] {}, [] { toggleLoadOnStart(); },
       "couldn't save QORMapEditor\\Maps\\Autoload\\yard.xml: yard won't load on start",
       [] { return !isLoadOnStart(); }},
      {"Save, with the copy that loads on start", "Maps/Autoload/yard.xml",
       [] { toggleLoadOnStart(); }, [] { saveMap(); },
       "couldn't save QORMapEditor\\Maps\\Autoload\\yard.xml: yard loads on start as it was",
       [] { return isLoadOnStart() && !mapDocument().dirty; }},
      {"adding a favourite", "favourites.txt", [] {}, [] { toggleFavourite("prop_crate_01"); },
       "couldn't save QORMapEditor\\favourites.txt: prop_crate_01 added to favourites for this "
       "session only",
       [] { return isFavourite("prop_crate_01"); }},
      {"removing a favourite", "favourites.txt", [] { toggleFavourite("veh_hatch"); },
       [] { toggleFavourite("veh_hatch"); },
       "couldn't save QORMapEditor\\favourites.txt: veh_hatch removed from favourites for this "
       "session only",
       [] { return !isFavourite("veh_hatch"); }},
      {"a settings row", "settings.ini", [] {},
       [] {
         setSetting(&Settings::fov, 90);
         EXPECT_FALSE(saveSettings());
       },
       "couldn't save QORMapEditor\\settings.ini: changed settings last until the game closes",
       [] { return settings().fov == 90; }},
  };
  setMapName("yard");
  addItem(item(sim::sampleModel::crate));
  markDirty();
  // In this order each case's `before` finds the files the ones before it left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    c.before();
    const std::string old = read(c.file);
    const std::size_t shown = notifications().size();
    blockWriteOf(c.file);
    c.run();
    EXPECT_EQ(failuresSince(shown), 1u) << "said once";
    EXPECT_EQ(notifications().back(), "QOR Map Editor: " + c.said);
    EXPECT_TRUE(c.holds());
    EXPECT_EQ(read(c.file), old) << "the old file stays";
    unblock();
  }
}

// A row changed again and again on a read-only disk says so at the first failure only; once a
// write works again, the next failure is said again.
TEST_F(FailedWrites, SettingsSayItOnceAFailureAndAgainAfterAWriteThatWorked) {
  blockWriteOf("settings.ini");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(saveSettings());
  EXPECT_EQ(notified("couldn't save QORMapEditor\\settings.ini"), 1u);
  unblock();
  EXPECT_TRUE(saveSettings());
  blockWriteOf("settings.ini");
  EXPECT_FALSE(saveSettings());
  EXPECT_EQ(notified("couldn't save QORMapEditor\\settings.ini"), 2u);
}

// The autosave stays off the screen whether it works or not, and leaves a line in the log.
TEST_F(FailedWrites, AFailedAutosaveOnlyLogs) {
  setSetting(&Settings::autosave_minutes, 1);
  addItem(item(sim::sampleModel::crate));
  markDirty();
  startAutosave(0);
  blockWriteOf("Maps/Autosave.xml");
  autosaveTick(60);
  EXPECT_TRUE(notifications().empty());
  EXPECT_TRUE(loggedLine("[QOR] couldn't autosave to QORMapEditor\\Maps\\Autosave.xml"));
  EXPECT_FALSE(exists("Maps/Autosave.xml"));
  EXPECT_TRUE(mapDocument().dirty);
}

}  // namespace
}  // namespace qor
