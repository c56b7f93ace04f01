#include "model_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "storage/catalogue.h"
#include "storage/files.h"
#include "storage/model_key.h"

namespace qortool {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string model;
  std::string category;
  bool hasBounds = false;
  Vec4 boundsMin{};
  Vec4 boundsMax{};
};

struct RoundTrip {
  const char* name;
  ItemKind kind;
  const char* file;  // as the editor names it in its data folder
  const char* names;
  std::vector<Entry> entries;
};

// Each list written into a data folder of its own and read back with the editor's catalogue
// reader: what it reads must be the names file's names, categories and bounds, with each name's
// key. Guards against a list the reader takes differently from what the tool meant: bounds in a
// field the reader skips, a number it reads otherwise, a key it computes otherwise.
const RoundTrip roundTrips[] = {
    {"PropsWithAndWithoutBounds", ItemKind::prop, "props.txt",
     "Prop Crate 01|Crates|-0.45,-0.45,0|0.45,0.45,0.9\n"
     "prop_cone\n"
     "  prop_sign |Signs| +1e-1, -.05,0|0.1,0.05,2.\n"
     "# seen at the docks\n"
     "prop_huge|Odd|-999.5,0,0|999.5,1e-3,1\n"
     "prop_wall||-2,-0.1,0|2,0.1,3\n",
     {{"Prop Crate 01", "Crates", true, {-0.45f, -0.45f, 0, 0}, {0.45f, 0.45f, 0.9f, 0}},
      {"prop_cone", "Everything Else"},
      {"prop_sign", "Signs", true, {0.1f, -0.05f, 0, 0}, {0.1f, 0.05f, 2, 0}},
      {"prop_huge", "Odd", true, {-999.5f, 0, 0, 0}, {999.5f, 1e-3f, 1, 0}},
      {"prop_wall", "Everything Else", true, {-2, -0.1f, 0, 0}, {2, 0.1f, 3, 0}}}},
    {"VehiclesWithTheirKeys", ItemKind::vehicle, "vehicles.txt",
     "veh_compact_marxo|Compacts\r\nVeh Odd\r\n\r\nveh_van_b | Vans\r\n",
     {{"veh_compact_marxo", "Compacts"}, {"Veh Odd", "Other"}, {"veh_van_b", "Vans"}}},
    {"PedsWithTheirKeys", ItemKind::ped, "peds.txt",
     "\xEF\xBB\xBFped_dockworker_01|Workers\rped_c\rped_caf\xC3\xA9|Caf\xC3\xA9s\r",
     {{"ped_dockworker_01", "Workers"}, {"ped_c", "Other"},
      {"ped_caf\xC3\xA9", "Caf\xC3\xA9s"}}},
};

class ModelListRoundTrip : public ::testing::TestWithParam<RoundTrip> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    folder = fs::temp_directory_path() /
             ("qor-model-list-" + name + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

TEST_P(ModelListRoundTrip, ReadsBackAsTheNamesSaid) {
  const RoundTrip& trip = GetParam();
  ModelList list = makeModelList(trip.kind, trip.names, "names.txt");
  ASSERT_TRUE(list.problems.empty()) << list.problems[0].line << ": " << list.problems[0].text;
  std::ofstream(folder / trip.file, std::ios::binary) << list.text;

  qor::Catalogue read = qor::readCatalogue(qor::toUtf16(folder.generic_string() + "/"));
  ASSERT_EQ(read.entries.size(), trip.entries.size()) << list.text;
  for (std::size_t i = 0; i < trip.entries.size(); ++i) {
    const Entry& want = trip.entries[i];
    const qor::CatalogueEntry& got = read.entries[i];
    SCOPED_TRACE(want.model);
    EXPECT_EQ(got.model, want.model);
    EXPECT_EQ(got.category, want.category);
    EXPECT_EQ(got.kind, trip.kind);
    EXPECT_EQ(got.key, qor::modelKeyOf(want.model));
    EXPECT_EQ(got.hasBounds, want.hasBounds);
    for (auto [gotCorner, wantCorner] : {std::pair{got.boundsMin, want.boundsMin},
                                         std::pair{got.boundsMax, want.boundsMax}}) {
      EXPECT_EQ(gotCorner.x, wantCorner.x);
      EXPECT_EQ(gotCorner.y, wantCorner.y);
      EXPECT_EQ(gotCorner.z, wantCorner.z);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, ModelListRoundTrip, ::testing::ValuesIn(roundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace qortool
