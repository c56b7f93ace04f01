#include "app/autoload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../storage/map_fixture.h"
#include "app/map_io.h"
#include "base/job_queue.h"
#include "base/log.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "platform/os.h"
#include "storage/map_file.h"
#include "storage/settings.h"

namespace qor {
namespace {

using testing::MapFolderTest;
using testing::ReadLimitForTest;
namespace model = sim::sampleModel;

using AutoloadTest = MapFolderTest;

std::size_t logIndex(const std::string& line) {
  const auto& lines = sim::host().logLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  return lines.size();
}

TEST_F(AutoloadTest, LoadsTheXmlFilesInNameOrderIntoTheWorldOnly) {
  write("Maps/Autoload/B.xml", mapText("B", {item(model::hatch, ItemKind::vehicle, {5, 0, 0})},
                                       {HiddenObject{"bin", 0x42, {1, 2, 3, 0}, 1.5f}}));
  write("Maps/Autoload/a.xml", mapText("a", {item(model::crate, ItemKind::prop, {1, 0, 0}),
                                             item(model::worker, ItemKind::ped, {2, 0, 0})}));
  write("Maps/Autoload/c.txt", mapText("c", {item(model::crate)}));
  write("Maps/Autoload/empty.xml", "");
  autoloadMaps();
  EXPECT_EQ(autoloadState().names, (std::vector<std::string>{"a.xml", "B.xml"}));
  std::size_t a = logIndex("[QOR] autoload: a.xml (2 items, 0 hides)");
  std::size_t b = logIndex("[QOR] autoload: B.xml (1 items, 1 hides)");
  EXPECT_LT(a, b);
  EXPECT_LT(b, sim::host().logLines().size());
  EXPECT_EQ(notifications(), std::vector<std::string>{"QOR Map Editor: loaded 2 map(s) from Maps\\Autoload"});
  ASSERT_EQ(world().modelHides().size(), 1u) << "hides at once";
  EXPECT_EQ(world().modelHides()[0].model, 0x42u);

  runJobs();
  ASSERT_EQ(autoloadState().entities.size(), 3u);
  const sim::Entity* crate = world().find(autoloadState().entities[0]);
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->model, key(model::crate));
  EXPECT_EQ(crate->position.x, 1.0f);
  EXPECT_TRUE(crate->frozen);
  EXPECT_EQ(entitiesOf(model::hatch), 1u);
  EXPECT_TRUE(mapDocument().items.empty()) << "autoloaded maps stay out of the document";
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
  EXPECT_FALSE(mapDocument().dirty);
  EXPECT_EQ(notifications().size(), 1u);
}

// A map saved as UTF-16 or a text file that isn't one holds no root: counting it as loaded would
// announce a map that put nothing into the world.
TEST_F(AutoloadTest, AFileThatIsNoMapIsNotCountedAndTheLogSaysSo) {
  std::string utf16;
  for (char c : mapText("wide", {item(model::crate)})) utf16 += std::string{c, '\0'};
  write("Maps/Autoload/wide.xml", "\xFF\xFE" + utf16);
  write("Maps/Autoload/notes.xml", "just some notes\n");
  autoloadMaps();
  EXPECT_TRUE(autoloadState().names.empty());
  EXPECT_TRUE(notifications().empty()) << "no map was loaded";
  for (const char* name : {"wide.xml", "notes.xml"}) {
    EXPECT_LT(logIndex(std::string("[QOR] autoload: ") + name + " is not a map file, skipped"),
              sim::host().logLines().size());
  }

  write("Maps/Autoload/real.xml", mapText("real", {item(model::crate)}));
  unloadAutoloadedMaps();
  autoloadMaps();
  EXPECT_EQ(autoloadState().names, std::vector<std::string>{"real.xml"});
  EXPECT_EQ(notifications().back(), "QOR Map Editor: loaded 1 map(s) from Maps\\Autoload");
}

TEST_F(AutoloadTest, AnEmptyFolderShowsNothing) {
  autoloadMaps();
  EXPECT_TRUE(notifications().empty());
  EXPECT_TRUE(autoloadState().names.empty());
}

TEST_F(AutoloadTest, AFailedCreationReachesOnlyTheLog) {
  world().setHostSpawnFails(sim::EntityType::object, true);
  write("Maps/Autoload/a.xml", mapText("a", {item(model::crate), item(model::hatch, ItemKind::vehicle)}));
  autoloadMaps();
  runJobs();
  EXPECT_EQ(autoloadState().entities.size(), 1u);
  EXPECT_TRUE(loggedLine("[QOR] create prop 0x" + formatText("%016llX", static_cast<unsigned long long>(key(model::crate))) +
                     " failed: only build 1.0.2.1 is known"));
  EXPECT_EQ(notifications().size(), 1u) << "only the loaded-maps message";
}

TEST_F(AutoloadTest, UnloadTakesEverythingOutAndReloadPutsItBack) {
  write("Maps/Autoload/a.xml", mapText("a", {item(model::crate), item(model::worker, ItemKind::ped)},
                                       {HiddenObject{"bin", 0x42, {1, 2, 3, 0}, 1.5f}}));
  unloadAutoloadedMaps();  // Reload with nothing loaded yet
  autoloadMaps();
  EXPECT_EQ(notifications(), (std::vector<std::string>{"QOR Map Editor: unloaded 0 autoloaded map(s)",
                                                       "QOR Map Editor: loaded 1 map(s) from Maps\\Autoload"}));
  runJobs();
  ASSERT_EQ(autoloadState().entities.size(), 2u);
  std::vector<EntityHandle> first = autoloadState().entities;

  unloadAutoloadedMaps();
  EXPECT_EQ(notifications().back(), "QOR Map Editor: unloaded 1 autoloaded map(s)");
  for (EntityHandle e : first) EXPECT_FALSE(world().exists(e));
  EXPECT_TRUE(world().modelHides().empty());
  EXPECT_TRUE(autoloadState().names.empty());
  EXPECT_TRUE(autoloadState().entities.empty());
  EXPECT_TRUE(autoloadState().hides.empty());
  EXPECT_TRUE(exists("Maps/Autoload/a.xml")) << "the file stays";

  autoloadMaps();
  runJobs();
  EXPECT_EQ(autoloadState().entities.size(), 2u);
  EXPECT_EQ(entitiesOf(model::crate), 1u);
  EXPECT_EQ(world().modelHides().size(), 1u);
}

// Guards against an autoloaded entity the game would not delete at Unload being forgotten: it
// stayed in the world for good, nobody's.
TEST_F(AutoloadTest, AnEntityTheGameKeepsAtUnloadGoesOnceTheGameAllows) {
  write("Maps/Autoload/a.xml", mapText("a", {item(model::crate)}));
  autoloadMaps();
  runJobs();
  ASSERT_EQ(autoloadState().entities.size(), 1u);
  EntityHandle kept = autoloadState().entities.front();
  world().setRefusesDelete(kept, true);
  unloadAutoloadedMaps();
  ASSERT_TRUE(world().exists(kept));
  EXPECT_EQ(leftBehindEntities().size(), 1u);
  world().setRefusesDelete(kept, false);
  retryLeftBehind(clockSeconds() + 3);
  EXPECT_FALSE(world().exists(kept));
}

// Unload and Reload while the autoload jobs are still waiting: the waiting ones must not put
// their entities into the world afterwards, or a Reload stands every item there twice.
TEST_F(AutoloadTest, AReloadWhileLoadingLeavesEachItemOnce) {
  world().setModelLoadDelay(key(model::slowCrate), 30);
  write("Maps/Autoload/a.xml", mapText("a", {item(model::slowCrate), item(model::crate), item(model::hatch, ItemKind::vehicle)}));
  autoloadMaps();
  for (int i = 0; i < 5; ++i) sim::host().runFrame();
  ASSERT_EQ(runningJobName(), "autoload");
  unloadAutoloadedMaps();
  autoloadMaps();
  runJobs();
  EXPECT_EQ(entitiesOf(model::slowCrate), 1u);
  EXPECT_EQ(entitiesOf(model::crate), 1u);
  EXPECT_EQ(entitiesOf(model::hatch), 1u);
  EXPECT_EQ(autoloadState().entities.size(), 3u);

  // A plain Unload while loading leaves nothing at all.
  unloadAutoloadedMaps();
  autoloadMaps();
  sim::host().runFrame();
  unloadAutoloadedMaps();
  runJobs();
  EXPECT_EQ(entitiesOf(model::slowCrate) + entitiesOf(model::crate) + entitiesOf(model::hatch), 0u);
  EXPECT_TRUE(autoloadState().entities.empty());
}

// A big Autoload folder is read on the file worker, and its items are handed to creation jobs a
// few hundred at a time: every one is made, in file order, and a creation the user asks for
// meanwhile is made before the map's last ones.
TEST_F(AutoloadTest, ALargeAutoloadMapLoadsEveryItem) {
  constexpr std::size_t count = 5000;
  std::vector<MapItem> items;
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back(item(model::crate, ItemKind::prop, {static_cast<float>(i), 0, 0}));
  }
  write("Maps/Autoload/big.xml", mapText("big", items, {HiddenObject{"bin", 0x42, {1, 2, 3, 0}, 1.5f}}));
  write("Maps/Autoload/small.xml", mapText("small", {item(model::hatch, ItemKind::vehicle)}));
  autoloadMaps();
  ASSERT_TRUE(fileWorkBusy()) << "files this big are read on the worker";
  finishFileWork();
  EXPECT_EQ(autoloadState().names, (std::vector<std::string>{"big.xml", "small.xml"}));
  EXPECT_EQ(notifications().back(), "QOR Map Editor: loaded 2 map(s) from Maps\\Autoload");
  EXPECT_EQ(world().modelHides().size(), 1u);
  ASSERT_TRUE(queueCreate(item(model::worker, ItemKind::ped)));
  for (int i = 0; i < 1000 && (mapDocument().items.empty() || mapDocument().items[0].entity.isZero()); ++i) {
    sim::host().runFrame();
  }
  ASSERT_EQ(mapDocument().items.size(), 1u);
  EXPECT_FALSE(mapDocument().items[0].entity.isZero());
  EXPECT_LT(autoloadState().entities.size(), count / 2)
      << "the user's creation waits for a few hundred of the map's, not all of them";
  runJobs();
  ASSERT_EQ(autoloadState().entities.size(), count + 1);
  std::vector<bool> made(count);
  for (EntityHandle entity : autoloadState().entities) {
    const sim::Entity* e = world().find(entity);
    ASSERT_NE(e, nullptr);
    if (e->model == key(model::crate)) made.at(static_cast<std::size_t>(e->position.x)) = true;
  }
  EXPECT_EQ(std::count(made.begin(), made.end(), true), static_cast<std::ptrdiff_t>(count));
  EXPECT_EQ(entitiesOf(model::crate), count);
  EXPECT_EQ(entitiesOf(model::hatch), 1u);
  EXPECT_EQ(notified("Too much queued"), 0u);
}

// What a big Autoload folder held, as the worker's read tells it once done: the log names a
// file that is no map and one too big to read, as a read in the frame does, and only the map
// read is counted.
TEST_F(AutoloadTest, AReadOnTheWorkerReportsTheFilesItSkipped) {
  std::vector<MapItem> items(3000, item(model::crate));
  const std::string big = mapText("big", items);
  ReadLimitForTest limit(big.size() + 1000);
  write("Maps/Autoload/big.xml", big);
  write("Maps/Autoload/huge.xml", mapText("huge", std::vector<MapItem>(4000, item(model::crate))));
  write("Maps/Autoload/notes.xml", "just some notes\n");
  autoloadMaps();
  ASSERT_TRUE(fileWorkBusy());
  finishFileWork();
  EXPECT_EQ(autoloadState().names, std::vector<std::string>{"big.xml"});
  EXPECT_TRUE(loggedLine("[QOR] autoload: notes.xml is not a map file, skipped"));
  EXPECT_EQ(notified("couldn't"), 0u);
  EXPECT_EQ(notifications(), std::vector<std::string>{"QOR Map Editor: loaded 1 map(s) from Maps\\Autoload"});
  std::size_t tooBig = 0;
  for (const std::string& line : sim::host().logLines()) {
    tooBig += line.starts_with("[QOR] couldn't read QORMapEditor\\Maps\\Autoload\\huge.xml: larger than");
  }
  EXPECT_EQ(tooBig, 1u);
  runJobs();
  EXPECT_EQ(entitiesOf(model::crate), items.size());
}

// Unload and Reload while the worker reads: what it read is dropped, and the Reload asked for
// meanwhile reads the folder again once the worker is free, so each item stands there once.
TEST_F(AutoloadTest, AnUnloadWhileTheWorkerReadsDropsWhatItRead) {
  constexpr std::size_t count = 3000;
  write("Maps/Autoload/big.xml", mapText("big", std::vector<MapItem>(count, item(model::crate))));
  autoloadMaps();
  ASSERT_TRUE(fileWorkBusy());
  unloadAutoloadedMaps();
  finishFileWork();
  runJobs();
  EXPECT_TRUE(autoloadState().names.empty());
  EXPECT_EQ(entitiesOf(model::crate), 0u);
  EXPECT_EQ(notified("from Maps\\Autoload"), 0u);

  autoloadMaps();
  ASSERT_TRUE(fileWorkBusy());
  unloadAutoloadedMaps();  // Reload: the unload, then the load, which waits for the worker
  autoloadMaps();
  finishFileWork();
  EXPECT_TRUE(autoloadState().names.empty()) << "not yet: the worker was busy when it was asked";
  autoloadTick();
  finishFileWork();
  runJobs();
  EXPECT_EQ(autoloadState().names, std::vector<std::string>{"big.xml"});
  EXPECT_EQ(entitiesOf(model::crate), count);
  EXPECT_EQ(notified("loaded 1 map(s)"), 1u);
}

// "Load This Map On Start" writes the map as it is now and takes it away again; the running world
// is not touched either time.
TEST_F(AutoloadTest, LoadOnStartTogglesTheCopyOnly) {
  setMapName("harbour");
  place(item(model::crate, ItemKind::prop, {1, 2, 3}));
  EXPECT_FALSE(isLoadOnStart());
  std::size_t entities = world().entityCount();
  toggleLoadOnStart();
  EXPECT_TRUE(isLoadOnStart());
  EXPECT_EQ(read("Maps/Autoload/harbour.xml"), writeMapXml());
  EXPECT_EQ(notifications().back(), "QOR Map Editor: harbour will load on start");
  toggleLoadOnStart();
  EXPECT_FALSE(isLoadOnStart());
  EXPECT_FALSE(exists("Maps/Autoload/harbour.xml"));
  EXPECT_EQ(notifications().back(), "QOR Map Editor: harbour won't load on start");
  EXPECT_EQ(world().entityCount(), entities);
  EXPECT_TRUE(world().modelHides().empty());
  EXPECT_TRUE(autoloadState().names.empty());
}

// A copy the system won't delete still loads at every start: the user is told so, with the file,
// and the row keeps showing it; the next try that works says it won't.
TEST_F(AutoloadTest, ACopyThatCantBeDeletedIsNamedAndStillLoads) {
  setMapName("harbour");
  toggleLoadOnStart();
  os::failNextDelete();
  toggleLoadOnStart();
  EXPECT_TRUE(isLoadOnStart());
  EXPECT_EQ(notifications().back(), "QOR Map Editor: couldn't delete "
                                    "QORMapEditor\\Maps\\Autoload\\harbour.xml: harbour still "
                                    "loads on start");
  EXPECT_EQ(notified("won't load on start"), 0u);
  toggleLoadOnStart();
  EXPECT_FALSE(isLoadOnStart());
  EXPECT_EQ(notifications().back(), "QOR Map Editor: harbour won't load on start");
}

// A copy that can't be written is named too, and the row keeps showing that it doesn't load.
TEST_F(AutoloadTest, ACopyThatCantBeWrittenIsNamed) {
  std::filesystem::remove_all(inData("Maps/Autoload"));
  write("Maps/Autoload", "a file, not a folder");
  toggleLoadOnStart();
  EXPECT_FALSE(isLoadOnStart());
  EXPECT_EQ(notifications(), std::vector<std::string>{"QOR Map Editor: couldn't save "
                                                      "QORMapEditor\\Maps\\Autoload\\untitled.xml: "
                                                      "untitled won't load on start"});
}

class AutosaveTest : public MapFolderTest {
 protected:
  std::size_t autosaves() const {
    std::size_t n = 0;
    for (const std::string& l : sim::host().logLines()) n += l.rfind("[QOR] autosaved ", 0) == 0;
    return n;
  }
  void tickEverySecond(double from, double to) {
    for (double t = from; t <= to; t += 1) autosaveTick(t);
  }
};

// With 5 minutes: a change at minute 2 is autosaved at minute 5, then every 5 minutes while the
// map stays unsaved; a Save stops them until the next change, which is saved on the next frame.
TEST_F(AutosaveTest, SavesADirtyMapEveryIntervalUntilItIsSaved) {
  setSetting(&Settings::autosave_minutes, 5);
  startAutosave(0);
  tickEverySecond(0, 119);
  place(item(model::crate));
  markDirty();
  tickEverySecond(120, 299);
  EXPECT_EQ(autosaves(), 0u);
  autosaveTick(300);
  EXPECT_EQ(autosaves(), 1u);
  EXPECT_TRUE(loggedLine("[QOR] autosaved 1 items"));
  EXPECT_EQ(read("Maps/Autosave.xml"), writeMapXml());
  EXPECT_TRUE(mapDocument().dirty) << "the map's own file is still unsaved";
  EXPECT_FALSE(exists("Maps/untitled.xml"));
  tickEverySecond(301, 900);
  EXPECT_EQ(autosaves(), 3u) << "at 300, 600 and 900";

  saveMap();
  tickEverySecond(901, 1400);
  EXPECT_EQ(autosaves(), 3u);
  markDirty();  // the deadline of 1200 passed while nothing was dirty
  autosaveTick(1401);
  EXPECT_EQ(autosaves(), 4u);
  EXPECT_EQ(autosaveDeadline(), 1401 + 300);
  EXPECT_EQ(notifications().size(), 1u) << "only the Save spoke";
}

TEST_F(AutosaveTest, OffAtZeroAndBeforeTheFirstDeadline) {
  setSetting(&Settings::autosave_minutes, 5);
  markDirty();
  tickEverySecond(0, 1000);
  EXPECT_EQ(autosaves(), 0u) << "no deadline until the start-up maps are loaded";

  setSetting(&Settings::autosave_minutes, 0);
  startAutosave(0);  // a minute on while autosave is off
  tickEverySecond(0, 600);
  EXPECT_EQ(autosaves(), 0u);
  setSetting(&Settings::autosave_minutes, 3);
  autosaveTick(601);
  EXPECT_EQ(autosaves(), 1u) << "raised later: saved at once, the first deadline long passed";
  EXPECT_EQ(autosaveDeadline(), 601 + 180);
}

TEST_F(AutosaveTest, AFailedAutosaveIsSilentAndWaitsAnInterval) {
  setSetting(&Settings::autosave_minutes, 1);
  startAutosave(0);
  markDirty();
  std::filesystem::create_directories(inData("Maps/Autosave.xml"));  // a folder where it goes
  autosaveTick(60);
  EXPECT_EQ(autosaves(), 0u);
  EXPECT_TRUE(notifications().empty());
  EXPECT_EQ(autosaveDeadline(), 120);
  std::filesystem::remove_all(inData("Maps/Autosave.xml"));
  std::filesystem::remove(inData("Maps/Autosave.xml.tmp"));
  tickEverySecond(61, 119);
  EXPECT_EQ(autosaves(), 0u) << "not tried every frame";
  autosaveTick(120);
  EXPECT_EQ(autosaves(), 1u);
}

}  // namespace
}  // namespace qor
