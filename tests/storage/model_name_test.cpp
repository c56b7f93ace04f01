/*
 * Checks which model names can be stored in a map or in favourites and come back unchanged, and
 * how a name is shortened for display. One table pairs names with the exact fault text expected;
 * the names it marks as accepted, and random ones that pass the same rule, then go through the map
 * and favourites writers and readers. So a rule that grows too lenient fails on the round trip
 * even where the table has no entry.
 */
#include "storage/model_name.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/map_document.h"
#include "storage/favourites.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/model_key.h"

namespace qor {
namespace {

struct NameCase {
  std::string name;
  std::string_view fault;  // empty for a name the rule takes
};

// Where two faults apply, the table fixes which is reported: "a<QORMap name=" also ends with "=",
// yet the "<" is named. Of the last entries, "\xED\xA0\x80" encodes a surrogate, which UTF-8
// forbids, and "\xC3" is a lead byte with nothing after it.
const NameCase nameCases[] = {
    {"prop_crate_01", ""},
    {"Prop Crate 01", ""},
    {"caf\xC3\xA9 \xE2\x82\xAC", ""},
    {"a=b", ""},
    {"a#", ""},
    {"it's", ""},
    {"a|b", ""},  // no list can hold it, but a map and favourites.txt can
    {"0x98E47176583B16B1", ""},
    {std::string(255, 'm'), ""},
    {"", "is empty"},
    {std::string(256, 'm'), "is longer than 255 bytes"},
    {"fish&chips", "holds \"&\""},
    {"fish&amp;chips", "holds \"&\""},
    {"a<QORMap name=", "holds \"<\""},
    {"a>b", "holds \">\""},
    {"say\"hi\"", "holds a double quote"},
    {"tab\there", "holds a control character"},
    {std::string("nul\0x", 5), "holds a control character"},
    {"line\r", "holds a control character"},
    {"del\x7F", "holds a control character"},
    {" pad", "starts with a blank"},
    {"pad ", "ends with a blank"},
    {"#hash", "starts with \"#\""},
    {"x=", "ends with \"=\""},
    {"q x=", "ends with \"=\""},
    {"caf\xE9", "is not UTF-8 text"},
    {"\xED\xA0\x80", "is not UTF-8 text"},
    {"\xC3", "is not UTF-8 text"},
};

TEST(ModelName, RefusesWhatAMapOrFavouritesCannotHoldAsWritten) {
  for (const NameCase& c : nameCases) {
    EXPECT_EQ(modelNameFault(c.name), c.fault) << ::testing::PrintToString(c.name);
  }
}

// Written as the map writer and the favourites writer write it, and read back.
void expectReadsBack(const std::string& name) {
  MapDocument document;
  MapItem item;
  item.model = name;
  item.key = modelKeyOf(name);
  item.position = Vec4{1, 2, 3, 0};
  document.items.push_back(item);
  // The hide's position differs from the item's, so a reader that mixed the two up would fail
  // below.
  document.hiddenObjects.push_back(HiddenObject{name, item.key, {4, 5, 6, 0}, 1.5f});
  MapFileContents read;
  // A failed ASSERT leaves only this helper; the caller's loop goes on unless it checks for
  // failure itself.
  ASSERT_TRUE(readMapText(writeMapXml(document), read));
  ASSERT_EQ(read.items.size(), 1u) << name;
  EXPECT_EQ(read.items[0].model, name);
  EXPECT_EQ(read.items[0].key, item.key) << name;
  EXPECT_EQ(read.items[0].position.x, 1.0f) << name;
  EXPECT_EQ(read.items[0].position.y, 2.0f) << name;
  ASSERT_EQ(read.hides.size(), 1u) << name;
  EXPECT_EQ(read.hides[0].model, name);
  EXPECT_EQ(read.hides[0].position.x, 4.0f) << name;

  std::vector<std::string> lines;
  std::string text = favouritesText({name});
  LineSplitter split(text);
  for (std::string_view line; split.next(line);) lines.emplace_back(line);
  EXPECT_EQ(readFavouriteLines(lines), std::vector<std::string>{name});
}

// The rule must take no name that the map reader or favourites.txt gives back otherwise: the
// table's names, and random ones made of the characters that matter to the readers.
TEST(ModelName, EveryNameItTakesReadsBackFromAMapAndFromFavourites) {
  for (const NameCase& c : nameCases) {
    if (c.fault.empty()) expectReadsBack(c.name);
  }
  const std::string alphabet = "ab xy=#&<>\"'/\t|";
  // The fixed seed and plain remainders, with no library distribution, give the same names on
  // every platform, so a failure can be repeated.
  std::mt19937 random(11);
  std::size_t taken = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    for (auto length = 1 + random() % 8; length > 0; --length) {
      name += alphabet[random() % alphabet.size()];
    }
    if (!modelNameFault(name).empty()) continue;
    ++taken;
    expectReadsBack(name);
    // One broken name is enough; without this, thousands more could repeat the same failure.
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(taken, 1000u) << "the random names must try the rule";
}

// The limit counts 40 bytes, not characters: 38 letters and a two-byte character just fit, while
// 39 letters and the same character make 41, so the cut falls back to 39.
TEST(ModelName, IsShownCutAndWithoutControlCharacters) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"prop_crate_01", "prop_crate_01"},
      {"tab\there\x7F", "tab?here?"},
      {std::string(40, 'm'), std::string(40, 'm')},
      {std::string(41, 'm'), std::string(40, 'm') + "..."},
      // A character across the cut is left out whole.
      {std::string(39, 'm') + "\xC3\xA9z", std::string(39, 'm') + "..."},
      {std::string(38, 'm') + "\xC3\xA9z", std::string(38, 'm') + "\xC3\xA9..."},
  };
  for (const auto& c : cases) EXPECT_EQ(shownName(c.name), c.shown);
}

}  // namespace
}  // namespace qor
