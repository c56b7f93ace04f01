#include "app/map_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../storage/map_fixture.h"
#include "../storage/xml_check.h"
#include "app/autoload.h"
#include "base/log.h"
#include "base/job_queue.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "editor/copy_tools.h"
#include "editor/map_edits.h"
#include "editor/pick.h"
#include "editor/selection.h"
#include "editor/edits.h"
#include "platform/os.h"
#include "storage/export.h"
#include "storage/map_file.h"
#include "storage/map_snapshot.h"
#include "storage/settings.h"

namespace qor {
namespace {

using testing::MapFolderTest;
using testing::ReadLimitForTest;
namespace model = sim::sampleModel;

using MapIoTest = MapFolderTest;

std::size_t logCount(const std::string& text) {
  std::size_t n = 0;
  for (const std::string& line : sim::host().logLines()) n += line.find(text) != std::string::npos;
  return n;
}

constexpr std::string_view jogger = "ped_jogger";
constexpr std::string_view van = "veh_van";

std::size_t itemLines(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("<Item"); at != std::string::npos; at = text.find("<Item", at + 1)) ++n;
  return n;
}

TEST(SanitizeMapName, KeepsOnlyWhatAFileNameMayHold) {
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {
      {"my map!/2", "my map2"},
      {"???", "untitled"},
      {"  harbour  front  ", "harbour  front"},
      {"", "untitled"},
      {"a\\b:c*d?e\"f<g>h|i", "abcdefghi"},
      {"v1.2-final_B", "v1.2-final_B"},
      {"\xC3\xA9t\xC3\xA9 2", "t 2"},  // the bytes of é go
      {"\t tab \r\n", "tab"},
      {"a<b>&c'd=e", "abcde"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitizeMapName(c.typed), c.name) << c.typed;
    // The map file writes the name unescaped: what is left must keep the file well-formed.
    MapDocument document;
    document.mapName = sanitizeMapName(c.typed);
    EXPECT_EQ(testing::XmlCheck::fault(writeMapXml(document)), "") << c.typed;
  }
}

// A map grown by tens of thousands of items at once has its next snapshot's memory readied;
// a detach while that is under way waits for it and keeps none of it, as the plug-in resets.
TEST_F(MapIoTest, AMapGrownByThousandsHasItsSnapshotMemoryReadied) {
  auto grow = [](std::size_t count) {
    std::vector<MapItem> items(count);
    for (MapItem& item : items) {
      item.id = takeNextId();
      item.model = std::string(model::crate);
    }
    addItems(std::move(items));
  };
  grow(50000);
  for (int frame = 0; frame < 1000000 && snapshotRoom() < 50000; ++frame) {
    mapIoTick(clockSeconds());
    std::this_thread::yield();
  }
  EXPECT_GE(snapshotRoom(), 50000u);
  grow(100000);
  mapIoTick(clockSeconds());
  resetSnapshotRoom();  // in the order the plug-in resets
  resetMapIo();
  EXPECT_EQ(snapshotRoom(), 0u);
}

TEST_F(MapIoTest, SavingWritesTheMapsFileAndSaysSo) {
  place(item(model::crate, ItemKind::prop, {1, 2, 3}));
  place(item(model::hatch, ItemKind::vehicle, {4, 5, 6}));
  markDirty();
  saveMap();
  EXPECT_EQ(read("Maps/untitled.xml"), writeMapXml());
  EXPECT_EQ(notifications(), std::vector<std::string>{"QOR Map Editor: saved untitled.xml (2 items)"});
  EXPECT_FALSE(mapDocument().dirty);
  EXPECT_FALSE(exists("Maps/Autoload/untitled.xml")) << "a map without a copy gets none";
  EXPECT_FALSE(exists("Maps/untitled.xml.tmp"));
}

// A map marked to load on start must stay the same as its saved version.
TEST_F(MapIoTest, SavingRewritesTheAutoloadCopy) {
  write("Maps/Autoload/untitled.xml", "an older copy");
  place(item(model::crate));
  saveMap();
  EXPECT_EQ(read("Maps/Autoload/untitled.xml"), read("Maps/untitled.xml"));
  EXPECT_EQ(itemLines(read("Maps/Autoload/untitled.xml")), 1u);
}

// Faults that stop root too. The old file stays whole, the user is told, the map stays dirty and
// the autoload copy is left alone.
TEST_F(MapIoTest, AFailedSaveSaysSoAndKeepsTheOldFile) {
  write("Maps/untitled.xml", "the old map");
  write("Maps/Autoload/untitled.xml", "the old copy");
  setMapFile("untitled.xml");  // saved there before, so no save asks to replace it
  place(item(model::crate));
  markDirty();

  os::failNextWriteAfter(10);  // the disk fills part-way through
  saveMap();
  EXPECT_EQ(read("Maps/untitled.xml"), "the old map");
  EXPECT_FALSE(exists("Maps/untitled.xml.tmp"));
  EXPECT_TRUE(mapDocument().dirty);
  EXPECT_EQ(read("Maps/Autoload/untitled.xml"), "the old copy");

  std::filesystem::remove(inData("Maps/untitled.xml"));
  std::filesystem::create_directory(inData("Maps/untitled.xml"));  // a folder where the file goes
  saveMap();
  EXPECT_TRUE(mapDocument().dirty);
  EXPECT_EQ(read("Maps/Autoload/untitled.xml"), "the old copy");

  EXPECT_EQ(notifications(),
            std::vector<std::string>(2, "QOR Map Editor: couldn't save QORMapEditor\\Maps\\untitled.xml"));
}

TEST_F(MapIoTest, SavingUnderAFileThatShouldBeTheMapsFolderFails) {
  std::filesystem::remove_all(inData("Maps"));
  write("Maps", "a file, not a folder");
  place(item(model::crate));
  markDirty();
  EXPECT_FALSE(saveMapTo(mapsFolder() + u"x.xml", false));
  saveMap();
  EXPECT_TRUE(mapDocument().dirty);
  EXPECT_EQ(notifications(), (std::vector<std::string>{
                                 "QOR Map Editor: couldn't save QORMapEditor\\Maps\\x.xml",
                                 "QOR Map Editor: couldn't save QORMapEditor\\Maps\\untitled.xml"}));
}

TEST_F(MapIoTest, AQuietSaveTellsNobody) {
  EXPECT_TRUE(saveMapTo(mapsFolder() + u"Autosave.xml", true));
  EXPECT_TRUE(exists("Maps/Autosave.xml"));
  os::failNextWriteAfter(0);
  EXPECT_FALSE(saveMapTo(mapsFolder() + u"Autosave.xml", true));
  EXPECT_TRUE(notifications().empty());
}

// Loading replaces the map: the old entities go and its hides come off; the file's items get
// fresh ids in file order and appear over the next frames; its hides apply at once.
TEST_F(MapIoTest, LoadingReplacesTheMap) {
  write("Maps/old.xml", mapText("old", {item(model::worker, ItemKind::ped, {9, 9, 0})},
                                {HiddenObject{"lamp", 0x77, {1, 1, 1, 0}, 1.5f}}));
  write("Maps/harbour.xml",
        mapText("harbour",
                {item(model::crate, ItemKind::prop, {1, 2, 3}, {0, 0, 10}),
                 item(model::hatch, ItemKind::vehicle, {4, 5, 6}, {0, 0, 20}),
                 item(jogger, ItemKind::ped, {7, 8, 9}, {0, 0, 30})},
                {HiddenObject{"bin", 0x99, {3, 2, 1, 0}, 0.3f}}));
  loadMap("old.xml");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 1u);
  EntityHandle oldWorker = mapDocument().items[0].entity;
  markDirty();

  loadMap("harbour.xml");
  EXPECT_EQ(notifications().back(),
            "QOR Map Editor: loading harbour: 3 items, 1 hidden world objects");
  EXPECT_EQ(mapDocument().mapName, "harbour");
  EXPECT_FALSE(mapDocument().dirty);
  EXPECT_FALSE(world().exists(oldWorker));
  ASSERT_EQ(world().modelHides().size(), 1u) << "the old map's hide is off, the new one on";
  EXPECT_EQ(world().modelHides()[0].model, 0x99u);
  EXPECT_EQ(world().modelHides()[0].radius, 0.3f);
  ASSERT_EQ(mapDocument().hiddenObjects.size(), 1u);
  EXPECT_EQ(mapDocument().hiddenObjects[0].model, "bin");
  ASSERT_EQ(mapDocument().items.size(), 3u) << "in the map at once, their entities to come";
  EXPECT_TRUE(mapDocument().items[0].entity.isZero());
  EXPECT_EQ(pendingCreates(), 3);

  runJobs();
  const auto& items = mapDocument().items;
  ASSERT_EQ(items.size(), 3u);
  const char* models[] = {"prop_crate_01", "veh_hatch", "ped_jogger"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].id, 2 + i) << "fresh ids after the old map's 1, in file order";
    EXPECT_EQ(items[i].model, models[i]);
    const sim::Entity* e = world().find(items[i].entity);
    ASSERT_NE(e, nullptr) << models[i];
    EXPECT_EQ(e->position.x, items[i].position.x);
    EXPECT_EQ(e->model, items[i].key);
  }
  EXPECT_EQ(items[2].kind, ItemKind::ped);
  EXPECT_FALSE(mapDocument().dirty);
}

// A map is named by its file, as the Load page lists it: a copy beside the editor ("bridge -
// Copy.xml") keeps the root line of the map it was copied from, and a save by that name would
// replace the original. Only the autosave, whose file is nobody's name, is named by its root.
TEST_F(MapIoTest, TheLoadedMapIsNamedByItsFileTheAutosaveByItsRoot) {
  struct Case {
    const char* file;
    std::string text;
    const char* name;
    const char* ownFile;
  } cases[] = {
      {"Bridge.old.xml", "<QORMap version=\"1\">\n", "Bridge.old", "Bridge.old.xml"},
      {"bridge - Copy.xml", mapText("bridge", {}), "bridge - Copy", "bridge - Copy.xml"},
      {"odd!.xml", "<QORMap name=\"my map\">\n", "odd", "odd!.xml"},
      {"noext", "<QORMap>\n", "noext", "noext"},
      {"Autosave.xml", mapText("harbour", {}), "harbour", ""},
      {"autosave.xml", mapText("pier", {}), "pier", ""},
      {"Autosave.xml", "<QORMap>\n", "untitled", ""},
      {"Autosave.xml", mapText("my map!/2", {}), "my map2", ""},
  };
  for (const Case& c : cases) {
    write(std::string("Maps/") + c.file, c.text);
    loadMap(c.file);
    EXPECT_EQ(mapDocument().mapName, c.name) << c.file;
    EXPECT_EQ(mapDocument().mapFile, c.ownFile) << c.file;
  }
  // A later Save goes back to the file it came from, under the name it now has.
  write("Maps/bridge.xml", mapText("bridge", {item(model::crate)}));
  const std::string original = read("Maps/bridge.xml");
  for (const char* file : {"odd!.xml", "bridge - Copy.xml"}) {
    loadMap(file);
    saveMap();
    EXPECT_EQ(notifications().back(), "QOR Map Editor: saved " + std::string(file) + " (0 items)");
  }
  EXPECT_NE(read("Maps/odd!.xml").find("name=\"odd\""), std::string::npos);
  EXPECT_NE(read("Maps/bridge - Copy.xml").find("name=\"bridge - Copy\""), std::string::npos);
  EXPECT_EQ(read("Maps/bridge.xml"), original);
  EXPECT_EQ(notified("already exists"), 0u);
}

// The autosave's name, however it is spelled, would make the map's file the autosave's, which
// the next autosave of any map writes over: the map gets another name, and the user hears it.
TEST_F(MapIoTest, AnAutosaveNamedAutosaveGivesTheMapAnotherName) {
  for (const char* saved : {"Autosave", "AUTOSAVE"}) {
    // As an older editor wrote it: the writer itself never names a map so now.
    std::string text = mapText("placeholder", {item(model::crate)});
    text.replace(text.find("placeholder"), 11, saved);
    write("Maps/Autosave.xml", text);
    loadMap("Autosave.xml");
    const std::string name = std::string(saved) + " 2";
    EXPECT_EQ(mapDocument().mapName, name);
    EXPECT_EQ(notifications().back(),
              "QOR Map Editor: Autosave is the autosave's file name: the map is named " + name);
    saveMap();
    EXPECT_EQ(read("Maps/" + name + ".xml"), writeMapXml());
    std::filesystem::remove(inData("Maps/" + name + ".xml"));  // Windows folds the next onto it
  }
  EXPECT_EQ(notified("the map is named"), 2u);
}

// A saved map added to the one being edited: its items after this map's, with fresh ids in the
// file's order, its hides laid, the name and the file this map's, all one step that undo takes out
// and redo puts back; the save then holds both.
TEST_F(MapIoTest, AMapAddedJoinsTheOneBeingEdited) {
  write("Maps/district.xml",
        mapText("district", {item(model::crate, ItemKind::prop, {1, 2, 0}),
                             item(model::hatch, ItemKind::vehicle, {5, 6, 0})},
                {HiddenObject{"prop_bench", key("prop_bench"), {9, 9, 0, 0}, 1.5f}}));
  const std::uint32_t mine = place(item(model::crate, ItemKind::prop, {-3, 0, 0}));
  setMapName("mine");
  markClean();
  const std::string before = writeMapXml();
  addMapToCurrent("district.xml");
  EXPECT_EQ(notifications().back(),
            "QOR Map Editor: added district.xml to mine: 2 items and 1 hides joined");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 3u);
  EXPECT_EQ(mapDocument().items[0].id, mine);
  EXPECT_EQ(mapDocument().items[1].position.x, 1);
  EXPECT_EQ(mapDocument().items[2].kind, ItemKind::vehicle);
  EXPECT_GT(mapDocument().items[1].id, mine);
  EXPECT_LT(mapDocument().items[1].id, mapDocument().items[2].id);
  EXPECT_TRUE(world().exists(mapDocument().items[1].entity));
  EXPECT_TRUE(world().exists(mapDocument().items[2].entity));
  ASSERT_EQ(mapDocument().hiddenObjects.size(), 1u);
  EXPECT_EQ(world().modelHides().size(), 1u);
  EXPECT_EQ(mapDocument().mapName, "mine");
  EXPECT_TRUE(mapDocument().dirty);
  const std::string joined = writeMapXml();
  undo();
  EXPECT_EQ(writeMapXml(), before);
  EXPECT_TRUE(world().modelHides().empty());
  redo();
  runJobs();
  EXPECT_EQ(writeMapXml(), joined);
  EXPECT_EQ(entitiesOf(model::crate), 1u) << "the joined crate, made once again";
}

TEST_F(MapIoTest, AFileThatCantBeReadChangesNothing) {
  write("Maps/empty.xml", "");
  place(item(model::crate));
  setMapName("mine");
  markDirty();
  loadMap("missing.xml");
  loadMap("empty.xml");
  EXPECT_EQ(notifications(), (std::vector<std::string>{"QOR Map Editor: couldn't read missing.xml",
                                                       "QOR Map Editor: couldn't read empty.xml"}));
  EXPECT_EQ(mapDocument().items.size(), 1u);
  EXPECT_EQ(mapDocument().mapName, "mine");
  EXPECT_TRUE(mapDocument().dirty);
}

// Loading a file that holds no map would clear the user's map for nothing, and a Save would then
// write the empty map over that file: the map stays, and the user is told why.
TEST_F(MapIoTest, AFileThatIsNoMapLeavesTheMapAlone) {
  std::string utf16;
  for (char c : mapText("wide", {item(model::crate)})) utf16 += std::string{'\0', c};
  write("Maps/wide.xml", "\xFE\xFF" + utf16);
  write("Maps/notes.xml", "hello\n");
  place(item(model::crate));
  setMapName("mine");
  markDirty();
  loadMap("wide.xml");
  loadMap("notes.xml");
  EXPECT_EQ(notifications(),
            (std::vector<std::string>{"QOR Map Editor: couldn't load wide.xml: not a map file",
                                      "QOR Map Editor: couldn't load notes.xml: not a map file"}));
  EXPECT_EQ(logCount("no <QORMap> line in "), 2u);
  EXPECT_EQ(logCount("wide.xml (another encoding, or not a map)"), 1u) << "the log names the file";
  EXPECT_EQ(mapDocument().items.size(), 1u);
  EXPECT_EQ(mapDocument().mapName, "mine");
  EXPECT_TRUE(mapDocument().dirty);

  // A root alone is a map, one with no items.
  write("Maps/bare.xml", "<QORMap name=\"bare\">\n");
  loadMap("bare.xml");
  EXPECT_EQ(notifications().back(),
            "QOR Map Editor: loading bare: 0 items, 0 hidden world objects");
  EXPECT_TRUE(mapDocument().items.empty());
}

// A map whose lines end in a carriage return alone loads every item, so a Save keeps them all.
TEST_F(MapIoTest, AMapWithCarriageReturnsAloneLoadsEveryItem) {
  std::string text = mapText("old", {item(model::crate), item(model::hatch, ItemKind::vehicle),
                                     item(model::worker, ItemKind::ped)});
  for (char& c : text) c = c == '\n' ? '\r' : c;
  write("Maps/old.xml", text);
  loadMap("old.xml");
  EXPECT_EQ(notifications().back(), "QOR Map Editor: loading old: 3 items, 0 hidden world objects");
  EXPECT_EQ(mapDocument().items.size(), 3u);
}

TEST_F(MapIoTest, NewMapWantsASecondPressWithinThreeSeconds) {
  for (int i = 0; i < 5; ++i) place(item(model::crate));
  setMapName("harbour");
  markDirty();
  newMap();
  EXPECT_EQ(notifications().back(), "QOR Map Editor: press New Map again to clear 5 items");
  EXPECT_EQ(mapDocument().items.size(), 5u);

  sim::host().stallNextFrame(4);
  sim::host().runFrame();
  newMap();  // too late: asks again
  EXPECT_EQ(notifications().size(), 2u);
  EXPECT_EQ(notifications().back(), "QOR Map Editor: press New Map again to clear 5 items");
  EXPECT_EQ(mapDocument().items.size(), 5u);

  sim::host().stallNextFrame(2.5);
  sim::host().runFrame();
  newMap();
  EXPECT_EQ(notifications().back(), "QOR Map Editor: new map");
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_EQ(mapDocument().mapName, "untitled");
  EXPECT_FALSE(mapDocument().dirty);
  EXPECT_EQ(mapDocument().nextId, 6u);

  newMap();  // the confirmation was used up
  EXPECT_EQ(notifications().back(), "QOR Map Editor: press New Map again to clear 0 items");
}

// New Map over a big map leaves the frame its entities: they go over the frames after, counted
// as still to delete meanwhile, and none is left.
TEST_F(MapIoTest, NewMapDeletesABigMapsEntitiesOverTheFramesAfter) {
  constexpr std::size_t count = 3000;
  std::vector<MapItem> items;
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back(item(model::crate, ItemKind::prop, {static_cast<float>(i), 0, 0}));
  }
  write("Maps/big.xml", mapText("big", items));
  loadMap("big.xml");
  finishFileWork();
  runJobs();
  ASSERT_EQ(entitiesOf(model::crate), count);
  newMap();
  newMap();
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_EQ(entitiesOf(model::crate), count) << "none deleted within New Map's frame";
  EXPECT_EQ(entitiesToDelete(), count);
  int frames = 0;
  for (; frames < 1000 && entitiesToDelete() > 0; ++frames) mapIoTick(clockSeconds());
  EXPECT_GT(frames, 1) << "over more than one frame";
  EXPECT_EQ(entitiesOf(model::crate), 0u);
}

// The previous map's creation jobs, still waiting or halfway through making their entity when
// another map is loaded or a new one started, must leave nothing of that map in the world or the
// document.
TEST_F(MapIoTest, CreationsOfTheMapBeforeLeaveNothingBehind) {
  world().setModelLoadDelay(key(model::slowCrate), 30);
  write("Maps/a.xml", mapText("a", {item(model::slowCrate), item(model::crate), item(model::worker, ItemKind::ped)}));
  write("Maps/b.xml", mapText("b", {item(model::hatch, ItemKind::vehicle, {1, 1, 1})}));
  loadMap("a.xml");
  for (int i = 0; i < 5; ++i) sim::host().runFrame();
  ASSERT_EQ(runningJobName(), "create") << "the slow crate is being made";
  loadMap("b.xml");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 1u);
  EXPECT_EQ(mapDocument().items[0].model, "veh_hatch");
  EXPECT_EQ(entitiesOf(model::slowCrate), 0u);
  EXPECT_EQ(entitiesOf(model::crate), 0u);
  EXPECT_EQ(entitiesOf(model::worker), 0u);
  EXPECT_EQ(entitiesOf(model::hatch), 1u);
  ASSERT_FALSE(world().deleted().empty());
  EXPECT_EQ(world().deleted().back().model, key(model::slowCrate)) << "made after the switch, then deleted";
  EXPECT_EQ(pendingCreates(), 0);
  EXPECT_EQ(world().deleted().size(), 3u) << "the old map's entities, each deleted once";

  // New Map too, with its two presses, while the first item's model is still loading.
  world().setModelLoadDelay(key(van), 30);
  write("Maps/c.xml", mapText("c", {item(van, ItemKind::vehicle), item(model::crate)}));
  loadMap("c.xml");
  for (int i = 0; i < 5; ++i) sim::host().runFrame();
  ASSERT_EQ(runningJobName(), "create") << "the van is being made";
  newMap();
  newMap();
  runJobs();
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_EQ(entitiesOf(van), 0u);
  EXPECT_EQ(entitiesOf(model::crate), 0u);
  ASSERT_FALSE(world().deleted().empty());
  EXPECT_EQ(world().deleted().back().model, key(van)) << "made after the switch, then deleted";

  // Within one map a creation still puts its item in, as undo will.
  MapItem back = item(model::crate);
  back.id = takeNextId();
  queueCreate(back);
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 1u);
  EXPECT_TRUE(world().exists(mapDocument().items[0].entity));
}

// More items than the job queue takes (4096 waiting) must all load, in file order, without a
// "Too much queued" refusal, and a save afterwards must write every one of them.
TEST_F(MapIoTest, ALoadOfTenThousandItemsCreatesThemAll) {
  constexpr std::size_t count = 10000;
  std::vector<MapItem> items;
  const std::string_view models[] = {model::crate, model::hatch, model::worker};
  const ItemKind kinds[] = {ItemKind::prop, ItemKind::vehicle, ItemKind::ped};
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back(item(models[i % 3], kinds[i % 3], {static_cast<float>(i), 0, 0}));
  }
  write("Maps/big.xml", mapText("big", items));
  loadMap("big.xml");
  EXPECT_TRUE(fileWorkBusy()) << "a file this big is read on the worker";
  finishFileWork();
  EXPECT_EQ(notifications().back(), "QOR Map Editor: loading big: 10000 items, 0 hidden world objects");
  EXPECT_EQ(pendingCreates(), static_cast<std::int32_t>(count));
  runJobs();
  EXPECT_EQ(pendingCreates(), 0);
  const auto& loaded = mapDocument().items;
  ASSERT_EQ(loaded.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(loaded[i].id, 1 + i) << "ids and file order kept";
    ASSERT_EQ(loaded[i].position.x, static_cast<float>(i));
  }
  EXPECT_EQ(entitiesOf(model::crate) + entitiesOf(model::hatch) + entitiesOf(model::worker), count);
  EXPECT_EQ(notified("Too much queued"), 0u);

  saveMap();
  finishFileWork();
  EXPECT_EQ(itemLines(read("Maps/big.xml")), count);
  EXPECT_EQ(notifications().back(), "QOR Map Editor: saved big.xml (10000 items)");

  // An item made while the worker reads keeps its id to itself: the load's ids follow it.
  loadMap("big.xml");
  ASSERT_TRUE(fileWorkBusy());
  const std::uint32_t placed = place(item(model::crate));
  finishFileWork();
  ASSERT_EQ(loaded.size(), count);
  EXPECT_EQ(loaded.front().id, placed + 1);
  EXPECT_EQ(loaded.back().id, placed + count);
  EXPECT_EQ(findItem(placed + count)->position.x, static_cast<float>(count - 1));
  EXPECT_EQ(takeNextId(), placed + count + 1);
}

// Whatever writes the map while a load's items are still being made (Save, Load This Map On
// Start, Export Coordinates, an autosave) writes every item of the file, in file order, not only
// those made so far: a 600-item map written after 2 frames holds 600 items.
TEST_F(MapIoTest, AWriteDuringALoadHoldsEveryItemOfTheFile) {
  constexpr std::size_t count = 600;
  std::vector<MapItem> items;
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back(item(model::crate, ItemKind::prop, {static_cast<float>(i), 1, 2}));
  }
  const std::string text = mapText("yard", items);
  write("Maps/yard.xml", text);
  setSetting(&Settings::autosave_minutes, 1);
  struct Case {
    const char* writer;
    std::function<void()> run;
    const char* file;
    std::string holds;
  } cases[] = {
      {"Save", [] { saveMap(); }, "Maps/yard.xml", text},
      {"Load This Map On Start", [] { toggleLoadOnStart(); }, "Maps/Autoload/yard.xml", text},
      {"Export Coordinates", [] { exportCoordinates(); }, "Maps/yard.txt", exportText(items)},
      {"autosave",
       [] {
         markDirty();  // a change made while the items came in
         startAutosave(0);
         autosaveTick(60);
       },
       "Maps/Autosave.xml", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    loadMap("yard.xml");
    for (int i = 0; i < 2; ++i) sim::host().runFrame();
    ASSERT_GT(pendingCreates(), 0) << "the load is still under way";
    ASSERT_LT(entitiesOf(model::crate), count);
    c.run();
    EXPECT_EQ(read(c.file), c.holds);
  }
  EXPECT_EQ(notified("saved yard.xml (600 items)"), 1u);
  EXPECT_TRUE(loggedLine("[QOR] autosaved 600 items"));

  runJobs();
  const auto& loaded = mapDocument().items;
  ASSERT_EQ(loaded.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(loaded[i].position.x, static_cast<float>(i));
    ASSERT_NE(world().find(loaded[i].entity), nullptr) << i;
  }
  EXPECT_EQ(entitiesOf(model::crate), count) << "the loads before left nothing";
  EXPECT_EQ(pendingCreates(), 0);
}

// A big map is written on the file worker from what it held when the write was asked for: the
// map changed before the worker is done (an item placed, one deleted, the name changed) changes
// nothing in the file, and a Save then leaves the map unsaved.
TEST_F(MapIoTest, ABigWriteHoldsTheMapAsItStoodWhenAsked) {
  constexpr std::size_t count = inFrameItems + 500;
  setSetting(&Settings::autosave_minutes, 1);
  struct Case {
    const char* writer;
    std::function<void()> run;
    const char* file;
    bool exported;
  } cases[] = {
      {"Save", [] { saveMap(); }, "Maps/yard.xml", false},
      {"Load This Map On Start", [] { toggleLoadOnStart(); }, "Maps/Autoload/yard.xml", false},
      {"Export Coordinates", [] { exportCoordinates(); }, "Maps/yard.txt", true},
      {"autosave",
       [] {
         startAutosave(0);
         autosaveTick(60);
       },
       "Maps/Autosave.xml", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    clearMap();
    setMapName("yard");
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < count; ++i) {
      ids.push_back(place(item(i % 2 ? model::crate : model::hatch,
                               i % 2 ? ItemKind::prop : ItemKind::vehicle,
                               {static_cast<float>(i), 1, 2}, {0, 0, static_cast<float>(i % 90)})));
    }
    markDirty();
    const std::string expected = c.exported ? exportText(mapDocument().items) : writeMapXml();
    c.run();
    ASSERT_TRUE(fileWorkBusy()) << "a map this big is written on the worker";
    place(item(model::worker, ItemKind::ped, {5, 5, 5}));
    takeItem(ids.front());
    setMapName("elsewhere");
    markDirty();
    finishFileWork();
    EXPECT_EQ(read(c.file), expected);
    EXPECT_TRUE(mapDocument().dirty);
  }
  EXPECT_EQ(notified(formatText("saved yard.xml (%zu items)", count)), 1u);
  EXPECT_EQ(notified("yard will load on start"), 1u);
  EXPECT_EQ(notified("exported coordinates to Maps\\yard.txt"), 1u);
  EXPECT_TRUE(loggedLine(formatText("[QOR] autosaved %zu items", count)));
}

// An item the game would not create stays in the map without an entity, so the next save keeps
// what the file held; the user hears how many of the map's items that was.
TEST_F(MapIoTest, AnItemThatCouldNotBeCreatedStaysInTheMap) {
  const std::string text = mapText("harbour", {item(model::crate, ItemKind::prop, {1, 2, 3}),
                                               item(model::hatch, ItemKind::vehicle, {4, 5, 6}),
                                               item(model::worker, ItemKind::ped, {7, 8, 9})});
  write("Maps/harbour.xml", text);
  loadMap("harbour.xml");
  runJobs();
  EXPECT_EQ(notified("couldn't be created"), 0u) << "not when every item was made";

  world().setHostSpawnFails(sim::EntityType::vehicle, true);
  loadMap("harbour.xml");
  runJobs();
  const auto& items = mapDocument().items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(world().exists(items[0].entity));
  EXPECT_TRUE(items[1].entity.isZero());
  EXPECT_TRUE(world().exists(items[2].entity));
  EXPECT_EQ(notified("couldn't create veh_hatch"), 1u);
  EXPECT_EQ(notifications().back(), "QOR Map Editor: 1 of 3 items of harbour couldn't be created; "
                                    "they stay in the map and are saved with it");
  EXPECT_FALSE(mapDocument().dirty) << "the map is as its file";
  saveMap();
  EXPECT_EQ(read("Maps/harbour.xml"), text);
  EXPECT_EQ(notifications().back(), "QOR Map Editor: saved harbour.xml (3 items)");
}

// Guards against numbers the game can't use reaching it from a file and being saved back: the
// load leaves out what has a coordinate that is no number, brings the rest into the world, says
// how many, and the next save writes only what the editor can use.
TEST_F(MapIoTest, ALoadKeepsNumbersTheGameCantUseAwayAndSaysSo) {
  write("Maps/odd.xml",
        "<QORMap name=\"odd\">\n"
        "  <Item model=\"prop_crate_01\" x=\"nan\"/>\n"
        "  <Item model=\"prop_crate_01\" y=\"inf\"/>\n"
        "  <Item model=\"prop_crate_01\" z=\"1e39\"/>\n"
        "  <Item model=\"prop_crate_01\" x=\"30000\" yaw=\"nan\"/>\n"
        "  <Item model=\"prop_crate_01\" x=\"1\" y=\"2\"/>\n"
        "  <Hide model=\"a\" key=\"0x5\" radius=\"nan\"/>\n"
        "</QORMap>\n");
  loadMap("odd.xml");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 2u);
  EXPECT_EQ(mapDocument().items[0].position.x, 20000);
  EXPECT_EQ(mapDocument().items[0].rotation.z, 0);
  EXPECT_TRUE(mapDocument().hiddenObjects.empty());
  EXPECT_EQ(notified("loading odd: 2 items, 0 hidden world objects (2 numbers set right, 3 items "
                     "and 1 hide left out: numbers the game can't use; qor-tool check names the "
                     "lines)"),
            1u);
  EXPECT_TRUE(loggedLine(
      "[QOR] load: odd.xml: 2 numbers set right, 3 items and 1 hide left out, numbers the game "
      "can't use"));
  for (const sim::Entity* e : world().entities()) {
    EXPECT_TRUE(std::isfinite(e->position.x) && std::isfinite(e->position.y) &&
                std::isfinite(e->position.z));
  }
  saveMap();
  const std::string saved = read("Maps/odd.xml");
  EXPECT_EQ(saved.find("nan"), std::string::npos);
  EXPECT_EQ(saved.find("inf"), std::string::npos);
}

// A loaded item moved before its job ran gets its entity where it was moved to; one deleted by
// then gets none.
TEST_F(MapIoTest, ALoadedItemChangedBeforeItsEntityIsMadeKeepsTheChange) {
  write("Maps/row.xml", mapText("row", {item(model::crate, ItemKind::prop, {0, 0, 0}),
                                        item(model::crate, ItemKind::prop, {1, 0, 0}),
                                        item(model::crate, ItemKind::prop, {2, 0, 0})}));
  loadMap("row.xml");
  const std::uint32_t first = mapDocument().items[0].id;
  const std::uint32_t second = mapDocument().items[1].id;
  selectOnly(first);
  moveSelectionBy(clockSeconds(), Vec4{0, 10, 0, 0});
  deleteItems({second});
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 2u);
  const sim::Entity* moved = world().find(findItem(first)->entity);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->position.y, 10);
  EXPECT_EQ(entitiesOf(model::crate), 2u);
  EXPECT_EQ(notified("couldn't"), 0u);
}

// Every edit that walks the items meets the one without an entity: it is never picked, it moves
// and turns with the selection and back by undo, it is a copy tool's source, it is exported,
// deleted and brought back by undo (still without an entity, still in the map), and cleared.
TEST_F(MapIoTest, EveryEditCopesWithAnItemWithoutEntity) {
  world().setHostSpawnFails(sim::EntityType::vehicle, true);
  write("Maps/harbour.xml", mapText("harbour", {item(model::crate, ItemKind::prop, {1, 2, 3}),
                                                item(model::hatch, ItemKind::vehicle, {4, 5, 0})}));
  loadMap("harbour.xml");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 2u);
  const std::uint32_t hatch = mapDocument().items[1].id;
  ASSERT_TRUE(findItem(hatch)->entity.isZero());

  pickAlongRay(Vec4{4, 5, 20, 0}, Vec4{0, 0, -1, 0}, EntityHandle{});
  EXPECT_EQ(pick().hoverItemId, 0u);

  selectAll();
  moveSelectionBy(10, Vec4{1, 0, 0, 0});
  turnSelectionBy(10, 0, 0, 90);
  snapSelectionToGround(11);
  EXPECT_EQ(findItem(hatch)->rotation.z, 90);
  undo();
  undo();
  EXPECT_EQ(findItem(hatch)->position.x, 4);
  EXPECT_EQ(findItem(hatch)->rotation.z, 0);

  selectOnly(hatch);
  makeLine();  // its copies can't be made either: dropped, as any failed copy
  runJobs();
  EXPECT_EQ(mapDocument().items.size(), 2u);
  undo();

  exportCoordinates();
  EXPECT_NE(read("Maps/harbour.txt").find("vehicle veh_hatch 4.0000 5.0000 0.0000"),
            std::string::npos);

  deleteItems({hatch});
  EXPECT_EQ(findItem(hatch), nullptr);
  undo();
  runJobs();
  ASSERT_NE(findItem(hatch), nullptr) << "what the user had stays theirs";
  EXPECT_TRUE(findItem(hatch)->entity.isZero());
  saveMap();
  EXPECT_EQ(itemLines(read("Maps/harbour.xml")), 2u);

  clearMap();
  EXPECT_TRUE(mapDocument().items.empty());
  EXPECT_EQ(leftBehindEntities().size(), 0u);
  EXPECT_EQ(entitiesOf(model::crate), 0u);
}

// A save that would replace a file the map didn't come from (the last session's untitled.xml,
// another map whose name this one was given, the same name in other letters) writes nothing
// until it is pressed again; then the file is the map's own, and later saves don't ask.
TEST_F(MapIoTest, ASaveOverAnotherFileAsksFirst) {
  struct Case {
    const char* what;
    const char* other;  // the file there before, in Maps
    std::function<void()> makeMap;
  } cases[] = {
      {"a new map over the last session's untitled", "untitled.xml", [] {}},
      {"a map renamed to another's name", "bridge.xml",
       [] {
         setMapName("harbour");
         setMapFile("harbour.xml");
         renameMap("bridge");
       }},
      {"the same name in other letters", "Bridge.xml", [] { setMapName("bridge"); }},
      {"the autosave loaded, its map's file there", "pier.xml",
       [] {
         setMapName("pier");
         saveMapTo(mapsFolder() + u"Autosave.xml", true);
         loadMap("Autosave.xml");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(inData("Maps"));
    const std::string other = std::string("Maps/") + c.other;
    const std::string before = mapText("theirs", {item(model::worker, ItemKind::ped)});
    write(other, before);
    resetDocument();
    c.makeMap();
    place(item(model::crate));
    markDirty();
    const std::vector<std::string> files = listFiles(mapsFolder(), u"*.xml");

    saveMap();
    EXPECT_EQ(notifications().back(), "QOR Map Editor: " + std::string(c.other) +
                                          " already exists: save again within 3 s to replace it");
    EXPECT_EQ(read(other), before);
    EXPECT_TRUE(mapDocument().dirty);
    EXPECT_EQ(listFiles(mapsFolder(), u"*.xml"), files);

    saveMap();
    EXPECT_EQ(notifications().back(),
              "QOR Map Editor: saved " + std::string(c.other) + " (1 items)");
    EXPECT_EQ(read(other), writeMapXml());
    EXPECT_EQ(listFiles(mapsFolder(), u"*.xml"), files) << "the file keeps its spelling";
    EXPECT_EQ(mapDocument().mapFile, c.other);
    EXPECT_FALSE(mapDocument().dirty);

    place(item(model::crate));
    saveMap();
    EXPECT_EQ(notifications().back(),
              "QOR Map Editor: saved " + std::string(c.other) + " (2 items)");
  }
  EXPECT_EQ(notified("already exists"), std::size(cases));
}

// The second press counts only within 3 seconds, for the same file and the same map: a press
// too late, one after New Map or a load, or one for another file asks again.
TEST_F(MapIoTest, TheSecondSaveCountsForTheSameFileAndMapWithinThreeSeconds) {
  const std::string before = mapText("theirs", {});
  write("Maps/untitled.xml", before);
  write("Maps/bridge.xml", before);
  write("Maps/mine.xml", mapText("mine", {}));
  struct Case {
    const char* what;
    std::function<void()> between;
  } cases[] = {
      {"too late", [] {
         sim::host().stallNextFrame(3.5);
         sim::host().runFrame();
       }},
      {"after New Map", [] {
         newMap();
         newMap();
       }},
      {"after a load", [] {
         loadMap("mine.xml");
         setMapName("untitled");
       }},
      {"for another file", [] { setMapName("bridge"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::host().stallNextFrame(4);  // nothing pending from the case before
    sim::host().runFrame();
    resetDocument();
    saveMap();
    c.between();
    std::size_t asked = notified("already exists");
    saveMap();
    EXPECT_EQ(notified("already exists"), asked + 1);
    EXPECT_EQ(read("Maps/untitled.xml"), before);
    EXPECT_EQ(read("Maps/bridge.xml"), before);
    EXPECT_EQ(notified("saved "), 0u);
  }
  sim::host().stallNextFrame(2.9);  // within the time, just
  sim::host().runFrame();
  saveMap();
  EXPECT_EQ(notifications().back(), "QOR Map Editor: saved bridge.xml (0 items)");
}

// Saving the map's own file asks nothing, whatever else is in the folder; a rename to the
// name it has keeps the file.
TEST_F(MapIoTest, SavingTheMapsOwnFileNeverAsks) {
  write("Maps/bridge.xml", mapText("bridge", {item(model::crate)}));
  const std::string original = read("Maps/bridge.xml");
  write("Maps/bridge - Copy.xml", mapText("bridge", {}));
  loadMap("bridge - Copy.xml");
  place(item(model::hatch, ItemKind::vehicle));
  saveMap();
  renameMap("bridge - Copy");
  saveMap();
  EXPECT_EQ(notified("saved bridge - Copy.xml (1 items)"), 2u);
  EXPECT_EQ(read("Maps/bridge - Copy.xml"), writeMapXml());
  EXPECT_EQ(read("Maps/bridge.xml"), original);
  EXPECT_EQ(notified("already exists"), 0u);

  // The own file gone meanwhile: nothing is replaced, so nothing is asked.
  std::filesystem::remove(inData("Maps/bridge - Copy.xml"));
  saveMap();
  EXPECT_EQ(notified("saved bridge - Copy.xml (1 items)"), 3u);
  EXPECT_EQ(notified("already exists"), 0u);
}

// Whatever the editor writes of a map it must load again: a text past the size the reader takes
// is refused before anything is written, by Save, Load This Map On Start and the autosave, and
// the map stays unsaved; a text of exactly that size is written and loads whole.
TEST_F(MapIoTest, AMapTooBigToLoadIsNeverWritten) {
  constexpr std::uint64_t mebibyte = 1 << 20;
  ReadLimitForTest limit(mebibyte);
  write("Maps/big.xml", "the old map");
  setMapName("big");
  setMapFile("big.xml");
  while (writeMapXml().size() <= mebibyte) {
    for (int i = 0; i < 500; ++i) place(item(model::crate));
  }
  markDirty();
  setSetting(&Settings::autosave_minutes, 1);

  saveMap();
  finishFileWork();
  EXPECT_EQ(notifications().back(),
            "QOR Map Editor: couldn't save big.xml: the map would be 2 MiB, larger than the 1 MiB "
            "the editor can load");
  toggleLoadOnStart();
  finishFileWork();
  EXPECT_EQ(notifications().back(),
            "QOR Map Editor: big won't load on start: the map would be 2 MiB, larger than the 1 "
            "MiB the editor can load");
  startAutosave(0);
  autosaveTick(60);
  finishFileWork();
  EXPECT_EQ(logCount("couldn't save QORMapEditor\\Maps\\Autosave.xml: the map would be 2 MiB"),
            1u);
  EXPECT_EQ(read("Maps/big.xml"), "the old map");
  EXPECT_FALSE(exists("Maps/Autoload/big.xml"));
  EXPECT_FALSE(exists("Maps/Autosave.xml"));
  EXPECT_FALSE(exists("Maps/big.xml.tmp"));
  EXPECT_TRUE(mapDocument().dirty);
  EXPECT_EQ(notified("saved "), 0u);

  // At the limit exactly it saves, and every item comes back.
  os::setReadLimit(writeMapXml().size());
  const std::size_t count = mapDocument().items.size();
  saveMap();
  finishFileWork();
  EXPECT_EQ(notifications().back(), formatText("QOR Map Editor: saved big.xml (%zu items)", count));
  loadMap("big.xml");
  finishFileWork();
  EXPECT_EQ(mapDocument().items.size(), count);
  // A byte less, and neither the load nor a save takes it.
  os::setReadLimit(writeMapXml().size() - 1);
  loadMap("big.xml");
  finishFileWork();
  EXPECT_EQ(notifications().back(), "QOR Map Editor: couldn't read big.xml");
  saveMap();
  finishFileWork();
  EXPECT_NE(notifications().back().find("couldn't save big.xml: the map would be"),
            std::string::npos);
}

// The overflow is for creations only: other jobs keep the queue's refusal, and a queue full of
// other work refuses a creation the same way, since no creation job would ever feed it in.
TEST_F(MapIoTest, TheQueueStillRefusesWhatIsNotACreation) {
  for (std::size_t i = 0; i < jobQueueLimit + 10; ++i) ASSERT_TRUE(queueCreate(item(model::crate)));
  EXPECT_EQ(jobsWaiting(), jobQueueLimit);
  EXPECT_FALSE(queueJob("preview", [] {}));
  EXPECT_EQ(notified("Too much queued, wait a moment"), 1u);
  runJobs();
  EXPECT_EQ(pendingCreates(), 0);

  int ran = 0;
  for (std::size_t i = 0; i < jobQueueLimit; ++i) ASSERT_TRUE(queueJob("job", [&ran] { ++ran; }));
  EXPECT_FALSE(queueCreate(item(model::crate)));
  EXPECT_EQ(pendingCreates(), 0);
  EXPECT_EQ(notified("Too much queued, wait a moment"), 2u);
  runJobs();
  EXPECT_EQ(ran, static_cast<int>(jobQueueLimit));
}

// Guards against creations filling memory without end (a held key repeating a copy tool made
// 70,000 crates): past the overflow's bound they are refused with the queue's words, told once
// until one gets in again.
TEST_F(MapIoTest, CreationsWaitingAreBounded) {
  const MapItem crate = item(model::crate);
  for (std::size_t i = 0; i < jobQueueLimit + creationWaitLimit; ++i) {
    ASSERT_TRUE(queueCreate(crate)) << i;
  }
  EXPECT_FALSE(queueCreate(crate));
  EXPECT_FALSE(queueCreate(crate));
  EXPECT_EQ(notified("Too much queued, wait a moment"), 1u);
  EXPECT_EQ(pendingCreates(), static_cast<std::int32_t>(jobQueueLimit + creationWaitLimit));
}

}  // namespace
}  // namespace qor
