#include "storage/favourites.h"

#include <gtest/gtest.h>

#include "data_folder_fixture.h"
#include "utf16_bytes.h"

namespace qor {
namespace {

using testing::DataFolderTest;
using Names = std::vector<std::string>;

const std::string header = "# QOR Map Editor favourites: one model name a line\n";

TEST(FavouriteLines, BlanksAndCommentsAreSkippedAndNamesTrimmed) {
  EXPECT_EQ(readFavouriteLines({"# header", "", "   ", "\t", "chair_01", "  #not_a_comment", " two words ",
                                "chair_01", "#chair_02"}),
            (Names{"chair_01", "#not_a_comment", "two words", "chair_01"}));
  EXPECT_EQ(favouritesText({}), header);
  EXPECT_EQ(favouritesText({"a", "two words"}), header + "a\ntwo words\n");
}

class Favourites : public DataFolderTest {};

// Toggling twice must give back the list and the file; the others keep their order.
TEST_F(Favourites, ToggleAddsRemovesTellsAndRewritesTheFile) {
  write("favourites.txt", "# hand-edited\n\na\r\nb\n");
  loadFavourites();
  ASSERT_EQ(favourites(), (Names{"a", "b"}));

  toggleFavourite("c");
  EXPECT_EQ(favourites(), (Names{"a", "b", "c"}));
  EXPECT_TRUE(isFavourite("c"));
  EXPECT_EQ(read("favourites.txt"), header + "a\nb\nc\n");
  toggleFavourite("c");
  EXPECT_EQ(favourites(), (Names{"a", "b"}));
  EXPECT_FALSE(isFavourite("c"));
  EXPECT_EQ(read("favourites.txt"), header + "a\nb\n");

  toggleFavourite("a");
  EXPECT_EQ(favourites(), Names{"b"});
  toggleFavourite("a");
  EXPECT_EQ(favourites(), (Names{"b", "a"}));
  EXPECT_EQ(read("favourites.txt"), header + "b\na\n");

  EXPECT_EQ(notifications(), (Names{"QOR Map Editor: c added to favourites", "QOR Map Editor: c removed from favourites",
                                    "QOR Map Editor: a removed from favourites", "QOR Map Editor: a added to favourites"}));
  loadFavourites();
  EXPECT_EQ(favourites(), (Names{"b", "a"})) << "the file reads back as the list";
}

// A list saved by PowerShell's ">" (UTF-16) reads as its names; the next save writes UTF-8.
TEST_F(Favourites, AUtf16FileReadsAsItsNamesAndIsWrittenBackInUtf8) {
  for (bool bigEndian : {false, true}) {
    write("favourites.txt", testing::utf16Bytes("# mine\r\nchair_01\r\ncaf\xC3\xA9 table\r\n",
                                                bigEndian));
    loadFavourites();
    EXPECT_EQ(favourites(), (Names{"chair_01", "caf\xC3\xA9 table"})) << "big-endian " << bigEndian;
    toggleFavourite("lamp");
    EXPECT_EQ(read("favourites.txt"), header + "chair_01\ncaf\xC3\xA9 table\nlamp\n");
  }
}

// A name the file would not give back at the next start is refused, with the reason, and the
// list and the file stay as they were; the map's own models reach here from the Selection page.
TEST_F(Favourites, ANameTheFileCannotHoldIsNotAdded) {
  write("favourites.txt", header + "a\n");
  loadFavourites();
  const struct {
    std::string name;
    std::string told;
  } cases[] = {
      {"#hash", "QOR Map Editor: couldn't add #hash to favourites: its name starts with \"#\""},
      {" pad ", "QOR Map Editor: couldn't add  pad  to favourites: its name starts with a blank"},
      {"tab\t",
       "QOR Map Editor: couldn't add tab? to favourites: its name holds a control character"},
      {"", "QOR Map Editor: couldn't add  to favourites: its name is empty"},
  };
  for (const auto& c : cases) {
    toggleFavourite(c.name);
    EXPECT_EQ(notifications().back(), c.told);
    EXPECT_EQ(favourites(), Names{"a"});
    EXPECT_EQ(read("favourites.txt"), header + "a\n");
  }
}

TEST_F(Favourites, NamesCompareWithCase) {
  loadFavourites();
  EXPECT_TRUE(favourites().empty()) << "no file, no favourites";
  toggleFavourite("chair_01");
  toggleFavourite("Chair_01");
  EXPECT_EQ(favourites(), (Names{"chair_01", "Chair_01"}));
  EXPECT_FALSE(isFavourite("CHAIR_01"));
}

// A folder where the file goes stops root too: the list keeps the change for the session, and the
// user is told that, once, instead of hearing it was saved.
TEST_F(Favourites, AFailedWriteKeepsTheChangeInMemory) {
  loadFavourites();  // none yet
  std::filesystem::create_directory(inData("favourites.txt"));
  toggleFavourite("a");
  EXPECT_EQ(favourites(), Names{"a"});
  EXPECT_TRUE(std::filesystem::is_directory(inData("favourites.txt")));
  EXPECT_EQ(notifications(), Names{"QOR Map Editor: couldn't save QORMapEditor\\favourites.txt: a "
                                   "added to favourites for this session only"});
}

// A second load of the plug-in starts with neither list; the file stays for loadFavourites.
TEST_F(Favourites, AResetEmptiesBothListsAndKeepsTheFile) {
  write("favourites.txt", "a\n");
  loadFavourites();
  noteRecent("b");
  resetFavourites();
  EXPECT_TRUE(favourites().empty());
  EXPECT_TRUE(recents().empty());
  EXPECT_FALSE(isFavourite("a"));
  EXPECT_EQ(read("favourites.txt"), "a\n");
  loadFavourites();
  EXPECT_EQ(favourites(), Names{"a"});
}

TEST(Recents, NewestFirstWithoutRepeatsAndAtMostForty) {
  resetFavourites();  // whatever an earlier test in this process noted
  noteRecent("a");
  noteRecent("b");
  noteRecent("a");
  EXPECT_EQ(recents(), (Names{"a", "b"}));
  noteRecent("A");
  EXPECT_EQ(recents(), (Names{"A", "a", "b"})) << "names compare with case";

  for (int i = 1; i <= 41; ++i) noteRecent("m" + std::to_string(i));
  ASSERT_EQ(recents().size(), 40u);
  EXPECT_EQ(recents().front(), "m41");
  EXPECT_EQ(recents().back(), "m2");
  noteRecent("m20");  // already there: moves up, the list doesn't grow or lose the last
  EXPECT_EQ(recents().size(), 40u);
  EXPECT_EQ(recents()[0], "m20");
  EXPECT_EQ(recents()[1], "m41");
  EXPECT_EQ(recents().back(), "m2");
}

}  // namespace
}  // namespace qor
