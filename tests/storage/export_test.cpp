/*
 * Checks the text of a coordinate export and the file it ends up in. The text case passes items
 * straight to exportText, while the file cases fill the shared map document, call
 * exportCoordinates in a scratch data folder and look at the file, the notifications and the
 * document afterwards. Since that document outlives a single call, each file case sets the map
 * name before it exports.
 */
#include "storage/export.h"

#include <gtest/gtest.h>

#include "data_folder_fixture.h"

namespace qor {
namespace {

using testing::DataFolderTest;

const std::string header = "# QOR Map Editor export: kind model x y z pitch roll yaw (degrees)\n";

MapItem item(ItemKind kind, std::string model, Vec4 position, Vec4 rotation) {
  MapItem it;
  it.kind = kind;
  it.model = std::move(model);
  it.position = position;
  it.rotation = rotation;
  return it;
}

TEST(ExportText, OneLinePerItemInOrder) {
  EXPECT_EQ(exportText({}), header);
  EXPECT_EQ(exportText({item(ItemKind::prop, "prop_crate_01", {1, 2, 3, 0}, {0, 0, 90, 0})}),
            header + "prop prop_crate_01 1.0000 2.0000 3.0000 0.000 0.000 90.000\n");
  // Positions are rounded to four places and rotations to three: 0.00004 becomes 0.0000, 179.9996
  // becomes 180.000, and -0.00004 keeps its sign as -0.0000. The fourth components, 7 and 9, must
  // not show up in the line.
  EXPECT_EQ(exportText({item(ItemKind::vehicle, "comet", {-12.25f, 0.00004f, 1234.5f, 7}, {-0.5f, 179.9996f, -180, 9}),
                        item(ItemKind::ped, "two words", {0.123456f, -0.00004f, 0, 0}, {1.0f / 3, 0, -45.25f, 0}),
                        item(ItemKind::prop, "0x00000000DEADBEEF", {}, {})}),
            header +
                "vehicle comet -12.2500 0.0000 1234.5000 -0.500 180.000 -180.000\n"
                "ped two words 0.1235 -0.0000 0.0000 0.333 0.000 -45.250\n"
                "prop 0x00000000DEADBEEF 0.0000 0.0000 0.0000 0.000 0.000 0.000\n");
}

class ExportFile : public DataFolderTest {};

TEST_F(ExportFile, WritesMapsNameTxtAndTellsTheUserWithoutTouchingTheMap) {
  // A reference to the live document, so the checks below see what the export left behind.
  const MapDocument& map = mapDocument();
  setMapName("untitled");
  addItem(item(ItemKind::prop, "prop_crate_01", {1, 2, 3, 0}, {0, 0, 90, 0}));
  addItem(item(ItemKind::ped, "cop", {4, 5, 6, 0}, {}));
  // Hidden objects have no line in the expected text; only items are exported.
  addHiddenObject(HiddenObject{"lamp", 1, {9, 9, 9, 0}, 1.5f});
  markDirty();

  EXPECT_TRUE(exportCoordinates());
  EXPECT_EQ(read("Maps/untitled.txt"), header +
                                           "prop prop_crate_01 1.0000 2.0000 3.0000 0.000 0.000 90.000\n"
                                           "ped cop 4.0000 5.0000 6.0000 0.000 0.000 0.000\n");
  EXPECT_EQ(notifications(), std::vector<std::string>{"QOR Map Editor: exported coordinates to Maps\\untitled.txt"});
  EXPECT_TRUE(map.dirty);
  EXPECT_EQ(map.items.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(inData("Maps/untitled.xml")));

  // A second export replaces the first: nothing of the old content may remain.
  clearDocument();  // no items, not dirty
  // clearDocument keeps the map name, so this export goes to the same path with shorter text.
  EXPECT_TRUE(exportCoordinates());
  EXPECT_EQ(read("Maps/untitled.txt"), header) << "an empty map exports the header";
  EXPECT_FALSE(map.dirty);
  EXPECT_EQ(notifications().size(), 2u);
}

// A folder in place of the export stops root too; then the user is told where it failed.
TEST_F(ExportFile, AFailedWriteIsNamed) {
  setMapName("blocked");
  std::filesystem::create_directory(inData("Maps/blocked.txt"));
  EXPECT_FALSE(exportCoordinates());
  EXPECT_EQ(notifications(),
            std::vector<std::string>{
                "QOR Map Editor: couldn't export coordinates to QORMapEditor\\Maps\\blocked.txt"});
}

}  // namespace
}  // namespace qor
