#pragma once
// A data folder of the test's own (DataFolderTest) in a simulated game where models load at once
// and creation takes the host's calls, so a map of thousands of items loads in as many frames and
// no more (MapFilesTest); and the same with the job script running on the simulated host, as the
// plug-in registers it (MapFolderTest).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/job_queue.h"
#include "data_folder_fixture.h"
#include "document/map_document.h"
#include "platform/host.h"
#include "platform/os.h"
#include "storage/file_work.h"
#include "storage/map_file.h"
#include "world/models.h"
#include "world/world.h"

namespace qor::testing {

inline constexpr std::uint32_t otherBuild = 12345;
inline int mapJobModule;

class MapFilesTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    sim::host().setGameVersion(otherBuild);
    world().setDefaultModelLoadDelay(0);
  }

  static sim::World& world() { return sim::host().world(); }
  static ModelKey key(std::string_view name) { return sim::gameModelKey(name); }

  // Like DataFolderTest::write, making the folders on the way.
  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(inData(name).parent_path());
    DataFolderTest::write(name, bytes);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(inData(name)); }

  // Runs frames until the file worker's work is done and told, as the frame tick tells it.
  static void finishFileWork(int limit = 100000) {
    for (int i = 0; i < limit && fileWorkBusy(); ++i) {
      sim::host().runFrame();
      fileWorkTick();
    }
  }

  // Runs frames until no job waits or runs, at most `limit` (a map of thousands of items takes as
  // many frames).
  static void runJobs(int limit = 100000) {
    for (int i = 0; i < limit && (jobsWaiting() > 0 || !runningJobName().empty()); ++i) {
      sim::host().runFrame();
    }
    sim::host().runFrame();
  }

  static std::size_t notified(const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : notifications()) n += line.find(text) != std::string::npos;
    return n;
  }
  static bool loggedLine(const std::string& line) {
    for (const std::string& l : logLines()) {
      if (l == line) return true;
    }
    return false;
  }
  static std::size_t entitiesOf(std::string_view model) {
    std::size_t n = 0;
    for (const sim::Entity* e : world().entities()) n += e->model == key(model);
    return n;
  }

  static MapItem item(std::string_view model, ItemKind kind = ItemKind::prop, Vec4 position = {},
                      Vec4 rotation = {}) {
    MapItem made;
    made.kind = kind;
    made.model = std::string(model);
    made.key = key(model);
    made.position = position;
    made.rotation = rotation;
    return made;
  }
  // Adds the item to the document with the next id, as placing does.
  static std::uint32_t place(MapItem made) {
    made.id = takeNextId();
    addItem(made);
    return made.id;
  }

  // A map file's text, as the writer lays one out.
  static std::string mapText(const std::string& name, const std::vector<MapItem>& items,
                             const std::vector<HiddenObject>& hides = {}) {
    MapDocument document;
    document.mapName = name;
    document.items = items;
    document.hiddenObjects = hides;
    return writeMapXml(document);
  }
};

// Sets the size the editor reads for one test, so a map past it takes kilobytes, not 256 MiB.
class ReadLimitForTest {
 public:
  explicit ReadLimitForTest(std::uint64_t bytes) { os::setReadLimit(bytes); }
  ~ReadLimitForTest() { os::setReadLimit(os::readLimitBytes); }
  ReadLimitForTest(const ReadLimitForTest&) = delete;
  ReadLimitForTest& operator=(const ReadLimitForTest&) = delete;
};

class MapFolderTest : public MapFilesTest {
 protected:
  void SetUp() override {
    MapFilesTest::SetUp();
    scriptRegister(&mapJobModule, jobScript);
  }
  void TearDown() override {
    scriptUnregister(&mapJobModule);
    MapFilesTest::TearDown();
  }
};

}  // namespace qor::testing
