#include "storage/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>

#include "data_folder_fixture.h"
#include "utf16_bytes.h"
#include "storage/favourites.h"
#include "storage/files.h"
#include "storage/model_key.h"
#include "storage/numbers.h"

namespace qor {

void PrintTo(const CatalogueEntry& e, std::ostream* out) {
  *out << "{" << e.category << "|" << e.model << " key " << std::hex << e.key << std::dec << " kind "
       << static_cast<int>(e.kind) << (e.hasBounds ? " bounds " : " no bounds ") << e.boundsMin.x << ","
       << e.boundsMin.y << "," << e.boundsMin.z << " " << e.boundsMax.x << "," << e.boundsMax.y << ","
       << e.boundsMax.z << "}";
}

namespace {

using testing::DataFolderTest;

bool sameEntry(const CatalogueEntry& a, const CatalogueEntry& b) {
  auto same = [](const Vec4& p, const Vec4& q) { return p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w; };
  return a.model == b.model && a.category == b.category && a.key == b.key && a.kind == b.kind &&
         a.hasBounds == b.hasBounds && same(a.boundsMin, b.boundsMin) && same(a.boundsMax, b.boundsMax);
}

CatalogueEntry entry(std::string model, std::string category, ModelKey key, ItemKind kind) {
  CatalogueEntry e;
  e.model = model;
  e.category = category;
  e.key = key;
  e.kind = kind;
  return e;
}

CatalogueEntry prop(std::string category, std::string model) {
  return entry(model, category, modelKeyOf(model), ItemKind::prop);
}

CatalogueEntry boxed(std::string category, std::string model, Vec4 min, Vec4 max) {
  CatalogueEntry e = prop(category, model);
  e.boundsMin = min;
  e.boundsMax = max;
  e.hasBounds = true;
  return e;
}

// One line of a model list: what it becomes, or nothing when it is skipped.
struct LineCase {
  const char* line;
  ItemKind kind;
  std::vector<CatalogueEntry> entries;
};

TEST(ModelList, EachLineIsReadAsItsListSays) {
  CatalogueEntry comet = entry("comet", "Sports", modelKeyOf("comet"), ItemKind::vehicle);
  CatalogueEntry cometKeyed = comet;
  cometKeyed.key = 0xDEADBEEF;
  CatalogueEntry cop = entry("s_m_cop", "Service", 0x1234ABCD, ItemKind::ped);
  LineCase cases[] = {
      {"Walls|wall_01", ItemKind::prop, {prop("Walls", "wall_01")}},
      {"Walls|wall_01|x|1,2,3", ItemKind::prop, {prop("Walls", "wall_01")}},  // four fields: no bounds
      {"Walls|wall_01|x|-1,-2,-0.5|1,2,0.5", ItemKind::prop,
       {boxed("Walls", "wall_01", {-1, -2, -0.5f, 0}, {1, 2, 0.5f, 0})}},
      {"Walls|wall_01||1,2|1,2,3", ItemKind::prop,  // two numbers: a zero corner, bounds still set
       {boxed("Walls", "wall_01", {}, {1, 2, 3, 0})}},
      {"Walls|wall_01||1,2,3,4|", ItemKind::prop, {boxed("Walls", "wall_01", {}, {})}},
      {"Walls|wall_01|0xDEADBEEF", ItemKind::prop, {prop("Walls", "wall_01")}},  // props take no key
      {" Walls |Wall_01", ItemKind::prop, {prop(" Walls ", "Wall_01")}},  // a category untrimmed
      {" Walls | Wall_01 ", ItemKind::prop, {}},  // a name with blanks about it: left out
      {" #Walls|wall_01", ItemKind::prop, {prop(" #Walls", "wall_01")}},        // not a comment
      {"#Walls|wall_01|x|0,0,0|1,1,1", ItemKind::prop, {}},
      {" #", ItemKind::prop, {}},
      {"", ItemKind::prop, {}},
      {"wall_01", ItemKind::prop, {}},
      {"Sports|comet|0x00000000DEADBEEF", ItemKind::vehicle, {cometKeyed}},
      {"Sports|comet|0xdeadbeef trailing", ItemKind::vehicle, {cometKeyed}},
      {"Sports|comet|DEADBEEF", ItemKind::vehicle, {comet}},  // no prefix: the name's key
      {"Sports|comet|0XDEADBEEF", ItemKind::vehicle, {comet}},
      {"Sports|comet|", ItemKind::vehicle, {comet}},
      {"Sports|comet", ItemKind::vehicle, {comet}},
      {"Service|s_m_cop|0x1234abcd", ItemKind::ped, {cop}},
  };
  for (const LineCase& c : cases) {
    Catalogue lists;
    readModelList({c.line}, c.kind, lists);
    ASSERT_EQ(lists.entries.size(), c.entries.size()) << c.line;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_TRUE(sameEntry(lists.entries[i], c.entries[i]))
          << c.line << "\n  read " << ::testing::PrintToString(lists.entries[i]) << "\n  want "
          << ::testing::PrintToString(c.entries[i]);
    }
  }
}

// Bounds are read with a shortcut for plain decimals; it must give the very float the general
// number reader gives, to the bit, and leave every other form to it.
TEST(ModelList, BoundsNumbersReadAsTheNumberReaderReadsThem) {
  std::vector<std::string> pieces = {
      "-0.53", "0.00", "-0", "-0.0", "0.1", "0.3", "2.675", "1", "007.250", "123456789012345",
      "1234567890123456", "0.000000000000001", "9.99999999999999", "16777217",
      "0.30000001192092896",
      "1.", ".5", "-.5", "+1.5", "--1", "-", "", "1e3", "1.5e-2", " 1.5", "1.5 ", "1.5x", "1..5",
      "0x1p3", "nan", "-inf", "1e39", "-1e39", "1e-50", "3.4028235e38", "\xC3\x89"};
  std::mt19937 random(7);
  // Up to 15 digits, where a float's rounding of the result would show.
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    for (auto digits = 1 + random() % 15; digits > 0; --digits) {
      text += static_cast<char>('0' + random() % 10);
      if (random() % 6 == 0 && text.find('.') == std::string::npos && digits > 1) text += '.';
    }
    pieces.push_back(text);
  }
  for (const std::string& piece : pieces) {
    Vec4 read = boundsOf(piece + "," + piece + "," + piece);
    float want = narrowToFloat(textToDouble(piece));
    for (float got : {read.x, read.y, read.z}) {
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << piece << "\" read " << got
                                                         << ", the number reader " << want;
    }
  }
}

// Guards against a list's box that is no model's (3e38 made the copy tools lay copies at NaN):
// such bounds are not taken, and the game's own box stands instead.
TEST(ModelList, BoundsNoModelHasAreNotTaken) {
  struct Case {
    const char* line;
    bool kept;
  };
  const Case cases[] = {
      {"A|a||-1,-1,0|1,1,2", true},          {"A|b||-999,0,0|999,1,1", true},
      {"A|c||-3e38,0,0|3e38,1,1", false},    {"A|d||2,0,0|1,1,1", false},
      {"A|e||0,0,0|1,1,1001", false},        {"A|f||nan,0,0|1,1,1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Catalogue read;
    readModelText(c.line, ItemKind::prop, read);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].hasBounds, c.kept);
  }
}

// A model list read the plain way: each line a string, cut into strings, each number through the
// number reader.
void readByTheFormat(const std::u16string& file, ItemKind kind, Catalogue& into) {
  auto bounds = [](const std::string& field) {
    std::vector<std::string> n = splitText(field, ',');
    if (n.size() != 3) return Vec4{};
    return Vec4{narrowToFloat(textToDouble(n[0])), narrowToFloat(textToDouble(n[1])),
                narrowToFloat(textToDouble(n[2])), 0};
  };
  std::vector<std::string>& categories = kind == ItemKind::prop      ? into.propCategories
                                         : kind == ItemKind::vehicle ? into.vehicleClasses
                                                                     : into.pedClasses;
  for (const std::string& line : readLines(file)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = splitText(line, '|');
    if (fields.size() < 2) continue;
    CatalogueEntry e = entry(fields[1], fields[0], modelKeyOf(fields[1]), kind);
    if (kind == ItemKind::prop && fields.size() >= 5) {
      e.boundsMin = bounds(fields[3]);
      e.boundsMax = bounds(fields[4]);
      e.hasBounds = true;
    }
    if (kind != ItemKind::prop && fields.size() >= 3 && fields[2].starts_with("0x")) {
      e.key = *prefixedHexKey(fields[2]);
    }
    if (std::find(categories.begin(), categories.end(), e.category) == categories.end()) {
      categories.push_back(e.category);
    }
    into.entries.push_back(e);
  }
}

// The sample catalogue read in place must give what reading it the plain way gives: every entry
// with its key and bounds, the categories and the classes.
TEST(ModelList, TheSampleListsReadInPlaceAsThePlainWay) {
  const std::u16string folder = toUtf16(QOR_SOURCE_DIR "/data/QORMapEditor/");
  Catalogue inPlace = readCatalogue(folder);
  Catalogue byLines;
  readByTheFormat(folder + u"props.txt", ItemKind::prop, byLines);
  readByTheFormat(folder + u"vehicles.txt", ItemKind::vehicle, byLines);
  readByTheFormat(folder + u"peds.txt", ItemKind::ped, byLines);
  std::sort(byLines.propCategories.begin(), byLines.propCategories.end(), categoryLess);
  ASSERT_GT(byLines.entries.size(), 15000u);
  ASSERT_EQ(inPlace.entries.size(), byLines.entries.size());
  for (std::size_t i = 0; i < byLines.entries.size(); ++i) {
    ASSERT_TRUE(sameEntry(inPlace.entries[i], byLines.entries[i]))
        << "entry " << i << "\n  in place " << ::testing::PrintToString(inPlace.entries[i])
        << "\n  by lines " << ::testing::PrintToString(byLines.entries[i]);
  }
  EXPECT_EQ(inPlace.propCategories, byLines.propCategories);
  EXPECT_EQ(inPlace.vehicleClasses, byLines.vehicleClasses);
  EXPECT_EQ(inPlace.pedClasses, byLines.pedClasses);
}

TEST(ModelList, PropCategoriesSortWithEverythingElseLastAndClassesKeepTheirOrder) {
  Catalogue lists;
  readModelList({"Walls|a", "Everything Else|b", "Barriers|c", "Walls|d", "walls|e", "Barrier|f"},
                ItemKind::prop, lists);
  readModelList({"Sports|v1", "Compacts|v2", "Sports|v3"}, ItemKind::vehicle, lists);
  readModelList({"Service|p1", "Ambient|p2", "Service|p3"}, ItemKind::ped, lists);
  sortCategories(lists);
  EXPECT_EQ(lists.propCategories,
            (std::vector<std::string>{"Barrier", "Barriers", "Walls", "walls", "Everything Else"}));
  EXPECT_EQ(lists.vehicleClasses, (std::vector<std::string>{"Sports", "Compacts"}));
  EXPECT_EQ(lists.pedClasses, (std::vector<std::string>{"Service", "Ambient"}));
  EXPECT_EQ(lists.entries.size(), 12u) << "duplicate categories still add their entries";
  EXPECT_TRUE(categoryLess("Z", "\xC3\x84")) << "bytes compare unsigned";

  // An empty class is a class too, also on the first line, and comes once.
  Catalogue unnamed;
  readModelText("|a\n|b\nX|c\n|d\n", ItemKind::vehicle, unnamed);
  EXPECT_EQ(unnamed.vehicleClasses, (std::vector<std::string>{"", "X"}));
}

class CatalogueLoading : public DataFolderTest {};

TEST_F(CatalogueLoading, ReadsTheThreeListsInOrderAndTheFavourites) {
  write("props.txt", "\xEF\xBB\xBF# category|model|note|min|max\r\nWalls|wall_01\r\n\r\nBarriers|cone|x|0,0,0|1,1,1\r\n");
  write("vehicles.txt", "Sports|comet|0x10\nSports|comet\n");
  write("peds.txt", "Service|cop");
  write("favourites.txt", "# mine\ncone\n\n  comet  \n");
  loadCatalogue();
  std::vector<std::string> models, categories;
  for (const CatalogueEntry& e : catalogue()) models.push_back(e.model);
  EXPECT_EQ(models, (std::vector<std::string>{"wall_01", "cone", "comet", "comet", "cop"}));
  EXPECT_EQ(catalogue()[2].key, 0x10u);
  EXPECT_EQ(catalogue()[4].kind, ItemKind::ped);
  EXPECT_EQ(propCategories(), (std::vector<std::string>{"Barriers", "Walls"}));
  EXPECT_EQ(vehicleClasses(), std::vector<std::string>{"Sports"});
  EXPECT_EQ(pedClasses(), std::vector<std::string>{"Service"});
  EXPECT_EQ(favourites(), (std::vector<std::string>{"cone", "comet"}));
  EXPECT_EQ(logLines(), std::vector<std::string>{"[QOR] catalogue: 5 models (2 prop categories), 2 favourites"});
  EXPECT_TRUE(notifications().empty());
}

// A name that a saved map or favourites.txt would not give back as it was stays out of the
// catalogue, so no map can be placed with it; the log says where it was.
TEST_F(CatalogueLoading, LeavesOutNamesNoMapCouldHoldAndSaysWhere) {
  write("props.txt", "# category|model\nCrates|prop_crate_01\nCrates|fish&chips\nCrates|say\"hi\"\n"
                     "Crates|a<QORMap name=\"elsewhere\"\nCrates| pad \nCrates|#hash\nCrates|" +
                         std::string(300, 'm') + "\nCrates|prop_bench_01\n");
  write("vehicles.txt", "Sports|comet\tx|0x10\nSports|caf\xE9\n");
  loadCatalogue();
  std::vector<std::string> models;
  for (const CatalogueEntry& e : catalogue()) models.push_back(e.model);
  EXPECT_EQ(models, (std::vector<std::string>{"prop_crate_01", "prop_bench_01"}));
  EXPECT_EQ(logLines(), (std::vector<std::string>{
      "[QOR] QORMapEditor\\props.txt:3: model \"fish&chips\" left out: its name holds \"&\"",
      "[QOR] QORMapEditor\\props.txt:4: model \"say\"hi\"\" left out: its name holds a double "
      "quote",
      "[QOR] QORMapEditor\\props.txt:5: model \"a<QORMap name=\"elsewhere\"\" left out: its name "
      "holds \"<\"",
      "[QOR] QORMapEditor\\props.txt:6: model \" pad \" left out: its name starts with a blank",
      "[QOR] QORMapEditor\\props.txt:7: model \"#hash\" left out: its name starts with \"#\"",
      "[QOR] QORMapEditor\\props.txt:8: model \"" + std::string(40, 'm') +
          "...\" left out: its name is longer than 255 bytes",
      "[QOR] QORMapEditor\\vehicles.txt:1: model \"comet?x\" left out: its name holds a control "
      "character",
      "[QOR] QORMapEditor\\vehicles.txt:2: model \"caf\xE9\" left out: its name is not UTF-8 text",
      "[QOR] catalogue: 2 models (1 prop categories), 0 favourites"}));
  EXPECT_TRUE(notifications().empty());
}

// A list of thousands of such names (one written in another encoding, say) must not flood the
// log: ten lines, and one for the rest of that list.
TEST_F(CatalogueLoading, SaysWhereTheFirstTenUnfitNamesAreAndCountsTheRest) {
  std::vector<std::string> lines;
  for (int i = 0; i < 13; ++i) lines.push_back("Crates|a&" + std::to_string(i));
  lines.push_back("Crates|kept");
  Catalogue lists;
  readModelList(lines, ItemKind::prop, lists, "mine.txt");
  ASSERT_EQ(lists.entries.size(), 1u);
  ASSERT_EQ(logLines().size(), 11u);
  EXPECT_EQ(logLines()[0], "[QOR] mine.txt:1: model \"a&0\" left out: its name holds \"&\"");
  EXPECT_EQ(logLines()[9], "[QOR] mine.txt:10: model \"a&9\" left out: its name holds \"&\"");
  EXPECT_EQ(logLines()[10],
            "[QOR] mine.txt: 3 more models left out, their names as unfit as those above");
  readModelList({"Crates|b&"}, ItemKind::ped, lists);
  ASSERT_EQ(logLines().size(), 12u);
  EXPECT_EQ(logLines()[11], "[QOR] peds.txt:1: model \"b&\" left out: its name holds \"&\"")
      << "named by its kind";
}

// PowerShell's ">" writes UTF-16 little-endian, other tools big-endian: each list reads as the
// text it holds, from a file and from its bytes alike.
TEST_F(CatalogueLoading, ReadsUtf16ListsAsTheirText) {
  const std::string props = "# made in PowerShell\r\n"
                            "Crates|prop_crate_01||-0.5,-0.5,0|0.5,0.5,1\r\n"
                            "Caf\xC3\xA9s|prop_caf\xC3\xA9_chair\r\n";
  write("props.txt", testing::utf16Bytes(props));
  write("vehicles.txt", testing::utf16Bytes("Sports|comet|0x10\r\n", true));
  write("peds.txt", "Service|cop\n");
  loadCatalogue();
  ASSERT_EQ(catalogue().size(), 4u);
  EXPECT_TRUE(sameEntry(catalogue()[0], boxed("Crates", "prop_crate_01", {-0.5f, -0.5f, 0, 0},
                                              {0.5f, 0.5f, 1, 0})));
  EXPECT_TRUE(sameEntry(catalogue()[1], prop("Caf\xC3\xA9s", "prop_caf\xC3\xA9_chair")));
  EXPECT_TRUE(sameEntry(catalogue()[2], entry("comet", "Sports", 0x10, ItemKind::vehicle)));
  EXPECT_EQ(catalogue()[3].model, "cop");
  EXPECT_EQ(propCategories(), (std::vector<std::string>{"Caf\xC3\xA9s", "Crates"}));
  for (bool bigEndian : {false, true}) {
    Catalogue fromBytes;
    readModelText(testing::utf16Bytes(props, bigEndian), ItemKind::prop, fromBytes);
    ASSERT_EQ(fromBytes.entries.size(), 2u) << "big-endian " << bigEndian;
    EXPECT_TRUE(sameEntry(fromBytes.entries[1], catalogue()[1])) << "big-endian " << bigEndian;
  }
}

// Without lists the user hears what to do: make the lists when only they are missing, or copy
// the whole folder when it isn't there.
TEST_F(CatalogueLoading, NoListsTellsTheUserWhatIsMissing) {
  struct Case {
    bool folder;
    const char* told;
  };
  const Case cases[] = {
      {true,
       "no model lists found: QORMapEditor\\ has no props.txt, vehicles.txt or peds.txt (qor-tool "
       "list makes them, see INSTALL.txt)"},
      {false, "no model lists found: copy the QORMapEditor folder next to QORMapEditor.asi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    if (!c.folder) std::filesystem::remove_all(root / "QORMapEditor");
    const std::size_t logged = logLines().size(), told = notifications().size();
    loadCatalogue();
    EXPECT_TRUE(catalogue().empty());
    ASSERT_EQ(logLines().size(), logged + 2);
    EXPECT_EQ(logLines()[logged], "[QOR] catalogue: 0 models (0 prop categories), 0 favourites");
    EXPECT_EQ(logLines()[logged + 1], std::string("[QOR] ") + c.told);
    ASSERT_EQ(notifications().size(), told + 1);
    EXPECT_EQ(notifications().back(), std::string("QOR Map Editor: ") + c.told);
    EXPECT_EQ(findCatalogueIndex(modelKeyOf("anything")), -1);
  }
}

Catalogue withKeys(std::vector<ModelKey> keys) {
  Catalogue lists;
  for (ModelKey key : keys) lists.entries.push_back(entry("m", "c", key, ItemKind::prop));
  return lists;
}

// The first of equal keys, and keys at both ends of the unsigned 64-bit range.
TEST(FindCatalogueIndex, FindsTheFirstEntryOfAKeyOrNone) {
  setCatalogue(withKeys({0x8000000000000000, 5, 0xFFFFFFFFFFFFFFFF, 5, 1, 0x8000000000000000, 5}));
  struct Case {
    ModelKey key;
    std::int32_t index;
  } cases[] = {
      {5, 1}, {1, 4}, {0x8000000000000000, 0}, {0xFFFFFFFFFFFFFFFF, 2},
      {0, -1}, {2, -1}, {6, -1}, {0x7FFFFFFFFFFFFFFF, -1}, {0xFFFFFFFFFFFFFFFE, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(findCatalogueIndex(c.key), c.index) << std::hex << c.key;
}

// A new catalogue of the same size must not be searched with the old one's index.
TEST(FindCatalogueIndex, ANewCatalogueIsNotSearchedWithTheOldIndex) {
  setCatalogue(withKeys({10, 20, 30}));
  EXPECT_EQ(findCatalogueIndex(20), 1);
  setCatalogue(withKeys({40, 50, 20}));
  EXPECT_EQ(findCatalogueIndex(20), 2);
  EXPECT_EQ(findCatalogueIndex(10), -1);
}

// Against the plain first-match scan over a large catalogue with many repeated keys.
TEST(FindCatalogueIndex, AgreesWithAScanOfTheWholeCatalogue) {
  std::mt19937_64 random(7);
  std::vector<ModelKey> keys;
  for (int i = 0; i < 20000; ++i) keys.push_back(i % 3 == 0 ? random() % 500 : random());
  setCatalogue(withKeys(keys));
  auto scan = [&](ModelKey key) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return static_cast<std::int32_t>(i);
    }
    return std::int32_t{-1};
  };
  for (int i = 0; i < 600; ++i) {
    ModelKey key = i < 500 ? static_cast<ModelKey>(i) : keys[random() % keys.size()];
    ASSERT_EQ(findCatalogueIndex(key), scan(key)) << std::hex << key;
  }
  EXPECT_EQ(findCatalogueIndex(random()), -1);
}

// A second load of the plug-in starts with no catalogue, its key index gone with it.
TEST_F(CatalogueLoading, AResetForgetsTheListsAndTheirIndexButNotTheFavourites) {
  write("props.txt", "Walls|wall_01\n");
  write("vehicles.txt", "Sports|comet\n");
  write("peds.txt", "Service|cop\n");
  write("favourites.txt", "cone\n");
  loadCatalogue();
  ASSERT_EQ(findCatalogueIndex(modelKeyOf("comet")), 1);
  resetCatalogue();
  EXPECT_TRUE(catalogue().empty());
  EXPECT_TRUE(propCategories().empty());
  EXPECT_TRUE(vehicleClasses().empty());
  EXPECT_TRUE(pedClasses().empty());
  EXPECT_EQ(findCatalogueIndex(modelKeyOf("comet")), -1);
  EXPECT_EQ(favourites(), std::vector<std::string>{"cone"});
  setCatalogue(withKeys({modelKeyOf("comet")}));
  EXPECT_EQ(findCatalogueIndex(modelKeyOf("comet")), 0) << "the index is built anew";
}

TEST(EntryMatches, EveryWordOfAnyAlternative) {
  CatalogueEntry chair = entry("Chair_01_red", "Furniture", 0, ItemKind::prop);
  struct Case {
    const char* query;
    bool matches;
  } cases[] = {
      {"chair", true},
      {"CHAIR", true},             // the query is folded too
      {"furniture", true},         // the category counts
      {"red chair", true},         // words in any order
      {"chair blue", false},       // every word must occur
      {"bench|chair", true},
      {"bench | chair", true},     // blanks around the bar
      {"bench|sofa", false},
      {"  ", false},               // no word at all
      {"|", false},
      {" | |", false},
      {"", false},
      {"chair|", true},            // an empty alternative matches nothing, the other does
      {"01_red furn", true},
      {"red_furniture", false},    // name and category are joined by a blank
      {"red furniture", true},
      {"\tchair\t", true},         // each word is trimmed
  };
  for (const Case& c : cases) EXPECT_EQ(entryMatches(chair, c.query), c.matches) << '"' << c.query << '"';
}

// The search's answer for one kind, worked out with the rule entry by entry.
std::vector<std::int32_t> byTheRule(std::string_view query, ItemKind kind, std::size_t limit) {
  std::vector<std::int32_t> rows;
  const std::vector<CatalogueEntry>& entries = catalogue();
  for (std::size_t i = 0; i < entries.size() && rows.size() < limit; ++i) {
    if (entries[i].kind == kind && entryMatches(entries[i], query)) {
      rows.push_back(static_cast<std::int32_t>(i));
    }
  }
  return rows;
}

constexpr ItemKind everyKind[] = {ItemKind::prop, ItemKind::vehicle, ItemKind::ped};

class SearchCatalogue : public testing::PluginTest {};

// The search over the lowered names must give what the rule gives, over the whole sample
// catalogue: the folding, the cutting at bars and blanks and the trimming are done differently.
TEST_F(SearchCatalogue, FindsWhatTheRuleFindsInTheSampleCatalogue) {
  setCatalogue(readCatalogue(toUtf16(QOR_SOURCE_DIR "/data/QORMapEditor/")));
  ASSERT_GT(catalogue().size(), 15000u);
  const char* queries[] = {
      "wall red", "fence | gate", "fence|gate", "WALL Red", "wall  red", " wall red ",
      "\twall\t red", "fence|", "|gate", " | fence | ", "fence||gate", "||", "|", "  ", "",
      "\t", "e", "prop_", "_01 construction", "construction", "zzzz", "wall|wall",
      "chair|bench|table", "sports", "workers ped", "a b c", "01", "blue_01 constr", "\xC3\x89",
  };
  for (const char* query : queries) {
    for (ItemKind kind : everyKind) {
      std::vector<std::int32_t> expected = byTheRule(query, kind, SIZE_MAX);
      ASSERT_EQ(searchCatalogue(query, kind, SIZE_MAX), expected)
          << '"' << query << "\" kind " << static_cast<int>(kind);
    }
  }
  EXPECT_EQ(searchCatalogue("e", ItemKind::prop, 2000), byTheRule("e", ItemKind::prop, 2000))
      << "the first 2000 in catalogue order";
  EXPECT_EQ(searchCatalogue("e", ItemKind::prop, 2000).size(), 2000u);
  EXPECT_TRUE(searchCatalogue("wall", ItemKind::prop, 0).empty());
}

// Entries side by side in the joined text: a word never matches across two of them, nor across
// the end of one, even when it holds the line feed the joined text puts between them.
TEST_F(SearchCatalogue, AWordIsFoundOnlyInsideOneEntry) {
  Catalogue lists;
  lists.entries = {entry("Red", "Walls", 1, ItemKind::prop), entry("wall", "X", 2, ItemKind::prop),
                   entry("a\nb", "C", 3, ItemKind::prop),
                   entry("big", "Gate", 4, ItemKind::vehicle), entry("fence", "", 5, ItemKind::prop)};
  setCatalogue(lists);
  struct Case {
    const char* query;
    std::vector<std::int32_t> props;
  } cases[] = {
      {"walls\nwall", {}}, {"s\nw", {}}, {"a\nb", {2}}, {"x\na", {}}, {"walls", {0}},
      {"wall", {0, 1}},     {"gate", {}},  {"fence ", {4}}, {"ce\n", {4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(searchCatalogue(c.query, ItemKind::prop, SIZE_MAX), c.props) << '"' << c.query << '"';
    EXPECT_EQ(byTheRule(c.query, ItemKind::prop, SIZE_MAX), c.props) << '"' << c.query << '"';
  }
  EXPECT_EQ(searchCatalogue("GATE", ItemKind::vehicle, SIZE_MAX), std::vector<std::int32_t>{3});
}

// The names are folded eight bytes at a time: only A to Z change, wherever they fall in a word,
// and never "@", "[", "`", "{" beside them or the bytes of UTF-8 sequences.
TEST_F(SearchCatalogue, OnlyAToZAreFoldedInTheNames) {
  Catalogue lists;
  lists.entries = {entry("@AZ[`az{", "ZZZZZZZA", 1, ItemKind::prop),
                   entry("x\xC3\x80\xC3\x9A\xE2\x80\x9AQ", "\xC3\xA0Mixed", 2, ItemKind::prop),
                   entry("SEVEN77", "a", 3, ItemKind::prop)};
  setCatalogue(lists);
  const char* queries[] = {"@az[`az{", "zzzzzzza", "\xC3\x80\xC3\x9A", "\xC3\xA0\xC3\x9A",
                           "\xE2\x80\x9Aq", "\xC3\xA0mixed", "seven77 a", "@", "[", "`", "{"};
  for (const char* query : queries) {
    EXPECT_EQ(searchCatalogue(query, ItemKind::prop, SIZE_MAX),
              byTheRule(query, ItemKind::prop, SIZE_MAX))
        << '"' << query << '"';
  }
  EXPECT_EQ(searchCatalogue("@az[", ItemKind::prop, SIZE_MAX), std::vector<std::int32_t>{0});
}

// The lowered names go with the catalogue they were made from.
TEST_F(SearchCatalogue, SearchesTheCatalogueInPlaceNow) {
  Catalogue first;
  first.entries = {entry("wall_01", "Walls", 1, ItemKind::prop)};
  setCatalogue(first);
  ASSERT_EQ(searchCatalogue("wall", ItemKind::prop, SIZE_MAX), std::vector<std::int32_t>{0});
  Catalogue second;
  second.entries = {entry("cone", "Barriers", 2, ItemKind::prop),
                    entry("Wall_02", "Walls", 3, ItemKind::prop)};
  setCatalogue(second);
  EXPECT_EQ(searchCatalogue("wall", ItemKind::prop, SIZE_MAX), std::vector<std::int32_t>{1});
  EXPECT_EQ(searchCatalogue("cone", ItemKind::prop, SIZE_MAX), std::vector<std::int32_t>{0});
  resetCatalogue();
  EXPECT_TRUE(searchCatalogue("wall", ItemKind::prop, SIZE_MAX).empty());
}

}  // namespace
}  // namespace qor
