#include "world/model_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "host/host.h"
#include "host/platform.h"
#include "storage/catalogue.h"
#include "storage/files.h"
#include "world/world.h"

// The game's reading of the model lists: what it makes of a line, of a folder of lists, and of
// the sample lists that go with the plug-in.

namespace sim {
namespace {

namespace fs = std::filesystem;

World& freshWorld() {
  resetHost();
  return host().world();
}

// Exact, and readable in a failure.
std::string text(Vec4 v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.9g, %.9g, %.9g, %.9g)", v.x, v.y, v.z, v.w);
  return buffer;
}

// A box the editor accepts: finite, some size on every axis, under 80 m on each.
bool plausible(const ModelInfo& model) {
  const float lows[] = {model.min.x, model.min.y, model.min.z};
  const float highs[] = {model.max.x, model.max.y, model.max.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(lows[axis]) || !std::isfinite(highs[axis])) return false;
    float extent = highs[axis] - lows[axis];
    if (!(extent > 0) || !(extent < 80)) return false;
  }
  return true;
}

// Each field the game reads, and the lines it must not take for a model: a comment taken for a
// model would give the game a model named "# ..." and a catalogue key it has no model for.
TEST(ModelListLine, ReadsTheFieldsOfEachList) {
  constexpr ModelKey ownKey = 0x0123456789ABCDEF;
  struct Case {
    const char* what;
    EntityType kind;
    const char* line;
    bool accepted;
    const char* name;
    ModelKey key;  // 0: the name's key
    bool boxGiven;
    Vec4 min, max;
  } cases[] = {
      {"prop with bounds", EntityType::object, "Walls|prop_w|stone|-1.5,-0.25,0|1.5,0.25,3", true,
       "prop_w", 0, true, {-1.5f, -0.25f, 0}, {1.5f, 0.25f, 3}},
      {"prop with its middle at the origin", EntityType::object, "Lamps|prop_l|m|-1,-1,-2|1,1,2",
       true, "prop_l", 0, true, {-1, -1, -2}, {1, 1, 2}},
      {"prop of four fields", EntityType::object, "Walls|prop_w|stone|-1,-1,0", true, "prop_w", 0,
       false, {}, {}},
      {"prop of two fields", EntityType::object, "Walls|prop_w", true, "prop_w", 0, false, {}, {}},
      {"prop bounds of two numbers", EntityType::object, "Walls|prop_w||-1,-1|1,1,1", true,
       "prop_w", 0, false, {}, {}},
      {"prop with a 0x third field keeps the name's key", EntityType::object,
       "Walls|prop_w|0x0123456789ABCDEF", true, "prop_w", 0, false, {}, {}},
      {"comment", EntityType::object, "#Walls|prop_w", false, "", 0, false, {}, {}},
      {"blank then # is no comment", EntityType::object, " #Walls|prop_w", true, "prop_w", 0,
       false, {}, {}},
      {"one field", EntityType::object, "prop_w", false, "", 0, false, {}, {}},
      {"empty line", EntityType::object, "", false, "", 0, false, {}, {}},
      {"empty name", EntityType::object, "Walls|", false, "", 0, false, {}, {}},
      {"vehicle with a 0x key", EntityType::vehicle, "Vans|veh_v|0x0123456789ABCDEF", true,
       "veh_v", ownKey, false, {}, {}},
      {"vehicle with lower-case hex", EntityType::vehicle, "Vans|veh_v|0x0123456789abcdef", true,
       "veh_v", ownKey, false, {}, {}},
      {"vehicle hex without prefix", EntityType::vehicle, "Vans|veh_v|0123456789ABCDEF", true,
       "veh_v", 0, false, {}, {}},
      {"vehicle with 0X", EntityType::vehicle, "Vans|veh_v|0X0123456789ABCDEF", true, "veh_v", 0,
       false, {}, {}},
      {"vehicle with an empty key", EntityType::vehicle, "Vans|veh_v|", true, "veh_v", 0, false,
       {}, {}},
      {"ped with a 0x key", EntityType::ped, "Workers|ped_p|0x0123456789ABCDEF", true, "ped_p",
       ownKey, false, {}, {}},
      {"name kept as written", EntityType::ped, "Workers| Ped_P ", true, " Ped_P ", 0, false, {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelInfo model;
    ASSERT_EQ(modelFromListLine(c.kind, c.line, model), c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(model.type, c.kind);
    EXPECT_EQ(model.name, c.name);
    EXPECT_EQ(model.key, c.key ? c.key : gameModelKey(c.name));
    EXPECT_TRUE(plausible(model));
    if (c.boxGiven) {
      EXPECT_EQ(text(model.min), text(c.min));
      EXPECT_EQ(text(model.max), text(c.max));
    }
  }
}

// Sizes the game makes up must not change from run to run (a scenario measuring a box would be
// flaky), yet must differ between models (every made-up prop the same size would hide bugs that
// mix models up).
TEST(ModelListLine, MadeUpSizesAreStableAndDifferByModel) {
  struct Case {
    EntityType kind;
    const char* first;
    const char* second;
  } cases[] = {
      {EntityType::object, "Junk|prop_junk_a", "Junk|prop_junk_b"},
      {EntityType::vehicle, "Sedans|veh_sedan_a", "Sedans|veh_sedan_b"},
      {EntityType::ped, "Workers|ped_worker_a", "Workers|ped_worker_b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    ModelInfo a, again, b;
    ASSERT_TRUE(modelFromListLine(c.kind, c.first, a));
    ASSERT_TRUE(modelFromListLine(c.kind, c.first, again));
    ASSERT_TRUE(modelFromListLine(c.kind, c.second, b));
    EXPECT_EQ(text(a.min), text(again.min));
    EXPECT_EQ(text(a.max), text(again.max));
    EXPECT_NE(text(a.max), text(b.max));
  }
  // A bus of the lists carries its passengers: a vehicle class decides the seats.
  ModelInfo bus, bicycle;
  ASSERT_TRUE(modelFromListLine(EntityType::vehicle, "Buses|veh_bus_x", bus));
  ASSERT_TRUE(modelFromListLine(EntityType::vehicle, "Bicycles|veh_cycle_x", bicycle));
  EXPECT_GT(bus.seats, 15);
  EXPECT_EQ(bicycle.seats, 0);
}

class ModelListsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("qor-model-lists-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
              std::to_string(sim::currentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  void write(const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  fs::path folder;
};

// A byte order mark or CR LF line ends (a list saved by a Windows editor) must not turn the first
// model's category or every model's last field into something else, and lone CR line ends must
// not make one line of a whole list. The world's own models keep
// their records: a list can't say that the bus has 16 seats or that a crate loads slowly.
TEST_F(ModelListsFolder, ReadsEachListAndKeepsTheWorldsOwnModels) {
  write("props.txt",
        "\xEF\xBB\xBF# props\r\nCrates|prop_new_crate|wood|-1,-1,0|1,1,2\r\n"
        "Crates|prop_crate_slow|wood|-2,-2,0|2,2,4\r\n\r\nCrates\r\n");
  write("vehicles.txt", "Buses|veh_bus\nVans|veh_keyed|0x00000000DEADBEEF\n");
  write("peds.txt", "Workers|ped_cr_one\rWorkers|ped_cr_two\r");
  World& world = freshWorld();
  const ModelInfo before = *world.model(gameModelKey("veh_bus"));

  ModelListCounts counts = loadModelLists(world, folder.string());
  EXPECT_EQ(counts.props, 2u);
  EXPECT_EQ(counts.vehicles, 2u);
  EXPECT_EQ(counts.peds, 2u);
  EXPECT_EQ(counts.added, 4u);
  ASSERT_NE(world.model(gameModelKey("ped_cr_two")), nullptr);
  EXPECT_EQ(world.model(gameModelKey("ped_cr_one"))->type, EntityType::ped);

  const ModelInfo* crate = world.model(gameModelKey("prop_new_crate"));
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->type, EntityType::object);
  EXPECT_EQ(text(crate->min), text((Vec4{-1, -1, 0, 0})));
  EXPECT_EQ(text(crate->max), text((Vec4{1, 1, 2, 0})));
  EXPECT_EQ(world.model(gameModelKey("prop_crate_slow"))->loadFrames, 180);
  EXPECT_EQ(world.model(gameModelKey("prop_crate_slow"))->max.x, 0.5f);
  EXPECT_EQ(world.model(gameModelKey("veh_bus"))->seats, before.seats);
  ASSERT_NE(world.model(0xDEADBEEF), nullptr);
  EXPECT_EQ(world.model(0xDEADBEEF)->type, EntityType::vehicle);
  EXPECT_EQ(world.model(gameModelKey("veh_keyed")), nullptr);
}

TEST_F(ModelListsFolder, NoListsAddNothing) {
  World& world = freshWorld();
  ModelListCounts counts = loadModelLists(world, (folder / "missing").string());
  EXPECT_EQ(counts.props + counts.vehicles + counts.peds + counts.added, 0u);
}

// A list the game can't read is a bad game file, said in words: reading a folder as a file would
// otherwise throw out of the stream and abort the run.
TEST_F(ModelListsFolder, AListThatIsAFolderIsNamedAsAnError) {
  write("props.txt", "Crates|prop_new_crate\n");
  std::filesystem::create_directories(folder / "vehicles.txt");
  World& world = freshWorld();
  ModelListCounts counts = loadModelLists(world, folder.string());
  EXPECT_NE(counts.error.find("vehicles.txt is not a file"), std::string::npos) << counts.error;
  EXPECT_EQ(counts.props, 1u) << "the lists before it are read";
  EXPECT_EQ(counts.vehicles, 0u);
  EXPECT_TRUE(loadModelLists(freshWorld(), (folder / "missing").string()).error.empty());
}

// The sample lists beside the build, as the game reads them. Two lines sharing a key would leave
// one of the two models unknown to the game; a model the world can't create would make its
// catalogue row fail in every scenario that places it.
TEST(SampleModelLists, EveryListedModelCanBeCreated) {
  World& world = freshWorld();
  ModelListCounts counts = loadModelLists(world, buildDataFolder());
  EXPECT_GE(counts.props, 15000u);
  EXPECT_GT(counts.vehicles, 100u);
  EXPECT_GT(counts.peds, 100u);

  world.setDefaultModelLoadDelay(0);
  std::set<ModelKey> keys;
  std::size_t lines = 0;
  const struct {
    const char* file;
    EntityType kind;
  } lists[] = {{"props.txt", EntityType::object},
               {"vehicles.txt", EntityType::vehicle},
               {"peds.txt", EntityType::ped}};
  for (const auto& list : lists) {
    std::ifstream in(fs::path(buildDataFolder()) / list.file, std::ios::binary);
    ASSERT_TRUE(in) << list.file;
    for (std::string line; std::getline(in, line);) {
      ModelInfo listed;
      if (!modelFromListLine(list.kind, line, listed)) continue;
      ++lines;
      SCOPED_TRACE(line);
      ASSERT_TRUE(keys.insert(listed.key).second) << "a second model with the key";
      const ModelInfo* known = world.model(listed.key);
      ASSERT_NE(known, nullptr);
      EXPECT_EQ(known->type, list.kind);
      EXPECT_EQ(known->name, listed.name);
      EXPECT_TRUE(plausible(*known));
      world.requestModel(listed.key);
      EXPECT_FALSE(world.spawn(list.kind, listed.key, Vec4{1, 2, 3, 0}).isZero());
    }
  }
  EXPECT_EQ(lines, counts.props + counts.vehicles + counts.peds);
}

// The world's own models that the lists name are listed with the world's boxes, so the size the
// model browser shows is the size the game reports.
TEST(SampleModelLists, ListTheWorldsOwnModelsWithTheirBoxes) {
  World& world = freshWorld();
  std::ifstream in(fs::path(buildDataFolder()) / "props.txt", std::ios::binary);
  ASSERT_TRUE(in);
  int found = 0;
  for (std::string line; std::getline(in, line);) {
    ModelInfo listed;
    if (!modelFromListLine(EntityType::object, line, listed)) continue;
    const ModelInfo* own = world.model(listed.key);
    if (!own) continue;
    SCOPED_TRACE(line);
    ++found;
    EXPECT_EQ(text(own->min), text(listed.min));
    EXPECT_EQ(text(own->max), text(listed.max));
  }
  EXPECT_GE(found, 5);
}

// The editor's catalogue and the game read the same lists with readers of their own: every entry
// the editor offers must be a model the game can create, of the entry's kind, and a prop's listed
// box must be the one the game reports. A disagreement here is a catalogue row that fails in play.
TEST(SampleModelLists, EveryCatalogueEntryIsAModelOfTheGame) {
  World& world = freshWorld();
  loadModelLists(world, buildDataFolder());
  world.setDefaultModelLoadDelay(0);
  qor::Catalogue lists = qor::readCatalogue(qor::toUtf16(buildDataFolder()));
  ASSERT_GE(lists.entries.size(), 15000u);
  EXPECT_GE(lists.propCategories.size(), 30u);
  EXPECT_EQ(lists.propCategories.back(), "Everything Else");
  EXPECT_GT(lists.vehicleClasses.size(), 10u);
  EXPECT_GT(lists.pedClasses.size(), 5u);

  const EntityType types[] = {EntityType::object, EntityType::vehicle, EntityType::ped};
  std::size_t bounded = 0;
  for (const qor::CatalogueEntry& entry : lists.entries) {
    SCOPED_TRACE(entry.category + "|" + entry.model);
    const ModelInfo* known = world.model(entry.key);
    ASSERT_NE(known, nullptr);
    EntityType type = types[static_cast<int>(entry.kind)];
    EXPECT_EQ(known->type, type);
    if (entry.hasBounds) {
      ++bounded;
      EXPECT_EQ(text(known->min), text(entry.boundsMin));
      EXPECT_EQ(text(known->max), text(entry.boundsMax));
    }
    world.requestModel(entry.key);
    EXPECT_FALSE(world.spawn(type, entry.key, Vec4{}).isZero());
  }
  EXPECT_GT(bounded, lists.entries.size() / 2);  // most props have bounds
}

}  // namespace
}  // namespace sim
