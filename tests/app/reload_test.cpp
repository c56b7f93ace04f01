// A second load of the plug-in in the same process: detach ends with the reset of every module,
// so the second load starts as the first did, whether or not the loader unmapped the image between
// the two (glibc keeps the plug-in's mapped: it holds unique symbols of the C++ runtime).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../storage/map_fixture.h"
#include "app/autoload.h"
#include "app/editor_mode.h"
#include "app/entry.h"
#include "app/map_io.h"
#include "base/job_queue.h"
#include "base/module.h"
#include "bridge/creation.h"
#include "bridge/entity.h"
#include "camera/camera.h"
#include "storage/file_work.h"
#include "editor/pick.h"
#include "host/platform.h"
#include "input/bindings.h"
#include "platform/host.h"
#include "world/models.h"

namespace qor {
namespace {

namespace model = sim::sampleModel;

int moduleToken;

class Reload : public testing::MapFilesTest {
 protected:
  void TearDown() override {
    if (sim::host().scriptCount() > 0) libraryEntry(&moduleToken, processDetach);
    sim::host().unloadPlugin();
    MapFilesTest::TearDown();
  }
  // A key down for one frame.
  static void press(std::uint32_t vk) {
    sim::host().keyDown(vk);
    sim::host().runFrame();
    sim::host().keyUp(vk);
  }
  static long readyLines() {
    return static_cast<long>(std::count(logLines().begin(), logLines().end(),
                                        "[QOR] v1.0.2 ready (game 12345)"));
  }
};

// Guards against a module that keeps its state across detach: the map, the open editor, the
// queued jobs, the start-up already done.
TEST_F(Reload, DetachPutsEveryModuleBackAsAtLoad) {
  write("Maps/Autoload/a.xml", mapText("a", {item(model::crate, ItemKind::prop, {3, 0, 0})}));
  write("Maps/b.xml", mapText("b", {item(model::hatch, ItemKind::vehicle, {1, 1, 1}),
                                    item(model::worker, ItemKind::ped, {2, 2, 0})},
                              {HiddenObject{"bin", 0x42, {1, 2, 3, 0}, 1.5f}}));
  libraryEntry(&moduleToken, processAttach);
  sim::host().runFrames(3);
  press(keyF1);
  ASSERT_TRUE(editorOpen());
  loadMap("b.xml");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 2u);
  markDirty();
  newMap();  // armed: a second press would clear
  queueCreate(item(model::crate));  // still waiting at detach
  ASSERT_EQ(pendingCreates(), 1);
  ASSERT_EQ(autoloadState().names.size(), 1u);
  ASSERT_NE(rotationUnits(), RotationUnits::unknown);
  pickAlongRay(Vec4{0, 0, 10, 0}, Vec4{0, 0, -1, 0}, EntityHandle{});  // straight down
  ASSERT_TRUE(pick().rayHit);

  libraryEntry(&moduleToken, processDetach);
  const MapDocument& document = mapDocument();
  EXPECT_TRUE(document.items.empty());
  EXPECT_TRUE(document.hiddenObjects.empty());
  EXPECT_EQ(document.mapName, "untitled");
  EXPECT_EQ(document.nextId, 1u);
  EXPECT_FALSE(document.dirty);
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(cameraMode(), CameraMode::off);
  EXPECT_EQ(jobsWaiting(), 0u);
  EXPECT_EQ(pendingCreates(), 0);
  EXPECT_TRUE(autoloadState().names.empty());
  EXPECT_EQ(autosaveDeadline(), 0.0);
  EXPECT_EQ(rotationUnits(), RotationUnits::unknown);
  EXPECT_FALSE(pick().rayHit);
  EXPECT_EQ(pluginModule(), nullptr);
  EXPECT_EQ(mainFrameClock().previous, 0.0);

  libraryEntry(&moduleToken, processAttach);
  sim::host().runFrames(3);
  EXPECT_EQ(readyLines(), 2) << "the main script's start-up ran again";
  EXPECT_EQ(notified("QOR Map Editor: loaded 1 map(s) from Maps\\Autoload"), 2u);
  runJobs();
  EXPECT_EQ(entitiesOf(model::crate), 2u) << "the job script made the second load's crate";
  press(keyF1);
  EXPECT_TRUE(editorOpen()) << "F1 opened the editor rather than closing it";
  newMap();
  EXPECT_EQ(notifications().back(), "QOR Map Editor: press New Map again to clear 0 items");
  loadMap("b.xml");
  runJobs();
  ASSERT_EQ(mapDocument().items.size(), 2u);
  EXPECT_EQ(mapDocument().items[0].id, 1u) << "ids count from 1 again";
}

// The start-up maps of a big Autoload folder are read on the file worker: a detach before what it
// read is put into the world drops it with the worker, touching neither the world nor the file;
// the next load puts the map there once, the editor opened and closed meanwhile.
TEST_F(Reload, ADetachWhileTheStartUpMapsAreReadDropsTheRead) {
  constexpr std::size_t count = 3000;
  const std::string text = mapText("big", std::vector<MapItem>(count, item(model::crate)));
  write("Maps/Autoload/big.xml", text);
  libraryEntry(&moduleToken, processAttach);
  for (int i = 0; i < 10 && !fileWorkBusy(); ++i) sim::host().runFrame();
  ASSERT_TRUE(fileWorkBusy()) << "the start-up maps are read on the worker";
  libraryEntry(&moduleToken, processDetach);
  EXPECT_FALSE(fileWorkBusy());
  EXPECT_TRUE(autoloadState().names.empty());
  EXPECT_EQ(entitiesOf(model::crate), 0u);
  EXPECT_EQ(read("Maps/Autoload/big.xml"), text);

  libraryEntry(&moduleToken, processAttach);
  for (int i = 0; i < 10 && !fileWorkBusy(); ++i) sim::host().runFrame();
  ASSERT_TRUE(fileWorkBusy());
  press(keyF1);
  press(keyF1);
  EXPECT_FALSE(editorOpen());
  runJobs();
  EXPECT_EQ(autoloadState().names, std::vector<std::string>{"big.xml"});
  EXPECT_EQ(notified("loaded 1 map(s) from Maps\\Autoload"), 1u);
  EXPECT_EQ(entitiesOf(model::crate), count);
  EXPECT_EQ(autoloadState().entities.size(), count);
}

// What stands in for a creation job's work: it owns `owned` and makes a model that never loads,
// so it is still under way a few frames in.
class HeldOrder final : public CreationOrder {
 public:
  explicit HeldOrder(std::shared_ptr<int> owned) : owned_(std::move(owned)) {}
  bool start(CreationSpec& spec) override {
    spec.key = sim::gameModelKey(model::neverLoads);
    return true;
  }
  void finish(bool, EntityHandle) override {}

 private:
  std::shared_ptr<int> owned_;
};

// Guards against what a job owns living only on the job script's stack, which never unwinds when
// the plug-in unloads in the middle of the job: detach frees it, whichever job it is.
TEST_F(Reload, DetachFreesTheJobItWasRunning) {
  struct Case {
    const char* name;
    void (*start)(std::shared_ptr<int> owned);
  } cases[] = {
      {"a job waiting", [](std::shared_ptr<int> owned) {
         queueJob("job", [owned = std::move(owned)] {
           for (;;) scriptWait(0);
         });
       }},
      {"a creation under way", [](std::shared_ptr<int> owned) {
         queueCreation("create", std::make_unique<HeldOrder>(std::move(owned)));
       }},
      {"an entity being made alone", [](std::shared_ptr<int> owned) {
         queueJob("preview", [owned = std::move(owned)] {
           EntityHandle made;
           createEntity(ItemKind::prop, sim::gameModelKey(model::neverLoads), Vec4{}, 0, made);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    libraryEntry(&moduleToken, processAttach);
    sim::host().runFrames(3);
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    c.start(std::move(owned));
    sim::host().runFrames(5);
    ASSERT_FALSE(runningJobName().empty());
    libraryEntry(&moduleToken, processDetach);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(runningJobName().empty());
  }
}

// The plug-in's own file, loaded twice by the simulated host: the same start-up, the same
// start-up maps and the same F1 each time. Guards the build of the shipped file too, whose modules
// are its own copies, not the tests'.
TEST_F(Reload, ThePluginFileStartsAfreshOnASecondLoad) {
  std::filesystem::path file = root / QOR_PLUGIN_FILE_NAME;
  std::filesystem::path bin(sim::executableFolder());
  std::filesystem::copy_file(bin / QOR_PLUGIN_FOLDER / QOR_PLUGIN_FILE_NAME, file);
  write("Maps/Autoload/a.xml", mapText("a", {item(model::crate, ItemKind::prop, {3, 0, 0})}));
  for (long load = 1; load <= 2; ++load) {
    SCOPED_TRACE("load " + std::to_string(load));
    std::string error;
    ASSERT_TRUE(sim::host().loadPlugin(file.string(), error)) << error;
    sim::host().runFrames(3);
    EXPECT_EQ(readyLines(), load);
    EXPECT_EQ(notified("QOR Map Editor: loaded 1 map(s) from Maps\\Autoload"),
              static_cast<std::size_t>(load));
    press(keyF1);
    EXPECT_EQ(notified("QOR Map Editor: on: "), static_cast<std::size_t>(load))
        << "F1 opened the editor rather than closing it";
    sim::host().runFrames(30);
    EXPECT_EQ(entitiesOf(model::crate), static_cast<std::size_t>(load))
        << "the job script made this load's crate";
    sim::host().unloadPlugin();
  }
}

}  // namespace
}  // namespace qor
