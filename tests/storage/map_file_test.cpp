#include "storage/map_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/log.h"
#include "host/platform.h"
#include "storage/files.h"
#include "storage/model_key.h"
#include "storage/numbers.h"
#include "world/models.h"
#include "data_folder_fixture.h"
#include "xml_check.h"

namespace qor {
namespace {

// Flags the caller does not set keep MapItem's own defaults; the layout test relies on collision
// and visible coming out as 1 that way. The id is nonzero so that the round trip can show it is
// not read back.
MapItem item(std::string model, ItemKind kind, Vec4 position, Vec4 rotation = {}) {
  MapItem made;
  made.id = 1;
  made.kind = kind;
  // Taken before the name is moved on the next line; in the other order the key would be computed
  // from a moved-from string.
  made.key = modelKeyOf(model);
  made.model = std::move(model);
  made.position = position;
  made.rotation = rotation;
  return made;
}

// Home comes before position in the arguments. The distance between the two decides whether the
// writer adds a hide, so swapping them would still give a hide, but at the wrong place.
MapItem adopted(std::string model, ItemKind kind, Vec4 home, Vec4 position) {
  MapItem made = item(std::move(model), kind, position);
  made.adopted = 1;
  made.homePosition = home;
  return made;
}

// Text ending in a line feed can split into one empty piece at the end, which is dropped so that
// the size is the number of lines written. Only that one goes, so a stray blank line elsewhere
// still changes the count.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines = splitText(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// All lines add to the same result, and what readMapLine returns is ignored, so text without a
// root still yields its items here. Nothing strips a byte order mark or carriage returns as a file
// read must.
MapFileContents readText(std::string_view text) {
  MapFileContents out;
  for (const std::string& line : splitText(text, '\n')) readMapLine(line, out);
  return out;
}

TEST(MapWriter, AnEmptyMapIsThreeLines) {
  MapDocument document;
  EXPECT_EQ(writeMapXml(document),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<QORMap version=\"1\" name=\"untitled\" game=\"Kelvane 1.0.2.1\" items=\"0\">\n"
            "</QORMap>\n");
}

// The layout other scripts and older saves rely on: fixed decimals, the key in 16 upper-case
// digits, flags as 0 or 1, line feeds only, hides after every item.
TEST(MapWriter, WritesTheFixedLayout) {
  MapDocument document;
  document.mapName = "harbour";
  // These values are exact in binary, so the expected decimals show only the format and no
  // rounding. Rotation x, y and z come out as pitch, roll and yaw.
  MapItem van = item("veh_van", ItemKind::vehicle, {1.5f, -2.25f, 30}, {0, 0, -90.5f});
  // Replaces the key made from the name, so the test shows that the stored key is written and not
  // one worked out again. 0xABC has both letters and missing digits, which makes the upper case
  // and the zero padding visible.
  van.key = 0xABCull;
  van.invincible = 1;
  van.frozen = 0;
  document.items.push_back(van);
  document.hiddenObjects.push_back(HiddenObject{"prop_bin", 0x1Full, {4, 5, 6, 0}, 1.5f});
  EXPECT_EQ(writeMapXml(document),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<QORMap version=\"1\" name=\"harbour\" game=\"Kelvane 1.0.2.1\" items=\"1\">\n"
            "  <Item kind=\"vehicle\" model=\"veh_van\" key=\"0x0000000000000ABC\" x=\"1.5000\" "
            "y=\"-2.2500\" z=\"30.0000\" pitch=\"0.000\" roll=\"0.000\" yaw=\"-90.500\" "
            "frozen=\"0\" collision=\"1\" visible=\"1\" invincible=\"1\"/>\n"
            "  <Hide model=\"prop_bin\" key=\"0x000000000000001F\" x=\"4.0000\" y=\"5.0000\" "
            "z=\"6.0000\" radius=\"1.50\"/>\n"
            "</QORMap>\n");
}

// An adopted prop recreated elsewhere must leave its home hidden, or the game's own copy stands
// there beside it; within 0.3 m, or for vehicles and peds, no hide is written.
// Guards against a taken-over prop coming back twice in a fresh game, once as the game's own
// object at home and once as the map's new one: moved or not, its home is hidden, once.
TEST(MapWriter, AnAdoptedPropHidesItsHome) {
  struct Case {
    const char* what;
    MapItem item;
    bool hide;
  } cases[] = {
      {"prop moved 0.31 m", adopted("prop_bench", ItemKind::prop, {0, 0, 0}, {0.31f, 0, 0}), true},
      {"prop moved 0.3 m", adopted("prop_bench", ItemKind::prop, {0, 0, 0}, {0, 0.3f, 0}), true},
      {"prop moved up 2 m", adopted("prop_bench", ItemKind::prop, {1, 1, 1}, {1, 1, 3}), true},
      {"prop at home", adopted("prop_bench", ItemKind::prop, {7, 8, 9}, {7, 8, 9}), true},
      {"vehicle moved 10 m", adopted("veh_van", ItemKind::vehicle, {0, 0, 0}, {10, 0, 0}), false},
      {"ped moved 10 m", adopted("ped_worker", ItemKind::ped, {0, 0, 0}, {10, 0, 0}), false},
      {"placed prop far from zero", item("prop_bench", ItemKind::prop, {50, 0, 0}), false},
  };
  for (const Case& c : cases) {
    MapDocument document;
    document.items.push_back(c.item);
    std::vector<std::string> lines = linesOf(writeMapXml(document));
    ASSERT_EQ(lines.size(), c.hide ? 5u : 4u) << c.what;
    if (!c.hide) continue;
    // The map holding the stand-in already (the prop deleted and brought back) writes it once.
    MapDocument holding = document;
    holding.hiddenObjects.push_back(
        HiddenObject{c.item.model, c.item.key, c.item.homePosition, adoptedHideRadius});
    EXPECT_EQ(linesOf(writeMapXml(holding)).size(), 5u) << c.what;
    EXPECT_EQ(lines[3], formatText("  <Hide model=\"%s\" key=\"0x%016llX\" x=\"%.4f\" y=\"%.4f\" "
                                   "z=\"%.4f\" radius=\"0.30\"/>",
                                   c.item.model.c_str(), static_cast<unsigned long long>(c.item.key),
                                   double(c.item.homePosition.x), double(c.item.homePosition.y),
                                   double(c.item.homePosition.z)))
        << c.what;
  }
}

// A line is as long as its names make it: cut at a fixed size it would lose its end and swallow
// the line after it, and the next item with it.
// A model name that long is no model's (it goes in as its key), but a map's name may be.
TEST(MapWriter, ALongNameKeepsItsLineWholeAndTheNextItem) {
  MapDocument document;
  document.mapName = std::string(3000, 'n');
  document.items.push_back(item(std::string(3000, 'm'), ItemKind::prop, {1, 0, 0}));
  document.items.push_back(item("prop_crate_01", ItemKind::prop, {2, 0, 0}));
  document.hiddenObjects.push_back(HiddenObject{std::string(2500, 'h'), 9, {}, 1.5f});
  std::string text = writeMapXml(document);
  EXPECT_EQ(testing::XmlCheck::fault(text), "");
  EXPECT_EQ(linesOf(text).size(), 6u);
  MapFileContents read = readText(text);
  EXPECT_EQ(read.name, document.mapName);
  ASSERT_EQ(read.items.size(), 2u);
  EXPECT_EQ(read.items[0].model, keyText(document.items[0].key));
  EXPECT_EQ(read.items[0].key, document.items[0].key);
  EXPECT_EQ(read.items[1].position.x, 2.0f);
  ASSERT_EQ(read.hides.size(), 1u);
  EXPECT_EQ(read.hides[0].model, keyText(9));
}

class MapWriterLog : public testing::PluginTest {};

// Models read from a map written by hand, or any other way past the catalogue, may hold what no
// map file can hold as written. Each goes in as its key, so the file stays XML and the item comes
// back as the same model at the same place; the log says so once for the map.
TEST_F(MapWriterLog, WritesAModelNoMapCanHoldByItsKeyAndSaysSo) {
  const std::string unfit[] = {"fish&amp;chips", "a<Item model=", "say\"hi\"", "tab\there",
                               " pad ", "q x=", std::string(256, 'm'), "caf\xE9", "#hash"};
  for (const std::string& model : unfit) {
    MapDocument document;
    document.mapName = "by hand";
    document.items.push_back(item(model, ItemKind::vehicle, {1, 2, 3}, {0, 0, 90}));
    document.items.push_back(item("prop_crate_01", ItemKind::prop, {4, 5, 6}));
    document.hiddenObjects.push_back(HiddenObject{model, 0x77, {7, 8, 9}, 2.5f});
    std::size_t logged = sim::host().logLines().size();
    std::string text = writeMapXml(document);
    EXPECT_EQ(testing::XmlCheck::fault(text), "") << model;
    MapFileContents read;
    ASSERT_TRUE(readMapText(text, read)) << model;
    ASSERT_EQ(read.items.size(), 2u) << model;
    EXPECT_EQ(read.items[0].model, keyText(document.items[0].key)) << model;
    EXPECT_EQ(read.items[0].key, document.items[0].key) << model;
    EXPECT_EQ(read.items[0].kind, ItemKind::vehicle) << model;
    EXPECT_EQ(read.items[0].position.z, 3.0f) << model;
    EXPECT_EQ(read.items[0].rotation.z, 90.0f) << model;
    EXPECT_EQ(read.items[1].model, "prop_crate_01") << model;
    ASSERT_EQ(read.hides.size(), 1u) << model;
    EXPECT_EQ(read.hides[0].model, keyText(0x77)) << model;
    EXPECT_EQ(read.hides[0].position.x, 7.0f) << model;
    ASSERT_EQ(sim::host().logLines().size(), logged + 1) << model;
    EXPECT_TRUE(sim::host().logLines().back().starts_with(
        "[QOR] map by hand: 2 models written by their keys, as no map file can hold their names "
        "as written; the first, \""))
        << sim::host().logLines().back();
  }
  std::size_t logged = sim::host().logLines().size();
  MapDocument plain;
  plain.items.push_back(item("prop_crate_01", ItemKind::prop, {}));
  writeMapXml(plain);
  EXPECT_EQ(sim::host().logLines().size(), logged) << "a map of fit names says nothing";
}

// Only the editor's own sanitized names reach the root; any other is sanitized there too.
TEST(MapWriter, TheRootNameIsAlwaysSanitized) {
  MapDocument document;
  document.mapName = "a&b<c>\"d\" e";
  std::string text = writeMapXml(document);
  EXPECT_EQ(testing::XmlCheck::fault(text), "");
  EXPECT_EQ(readText(text).name, sanitizeMapName(document.mapName));
  EXPECT_EQ(readText(text).name, "abcd e");
}

// Writing and reading back keeps every item to the written precision and every hide, turns moved
// adopted props into an ordinary hide at home, and gives back no ids, adoptions or entities.
TEST(MapFile, ARoundTripKeepsTheMap) {
  MapDocument document;
  document.mapName = "round trip";
  MapItem crate = item("prop_crate_01", ItemKind::prop, {19999.99996f, -0.00004f, 2999.99996f},
                       {12.3456f, -179.9996f, 45.0004f});
  crate.frozen = 0;
  crate.visible = 0;
  MapItem van = item("veh_van", ItemKind::vehicle, {-5000.5f, 0.12345f, -3}, {0, 0, 180});
  van.invincible = 1;
  van.collision = 0;
  MapItem worker = item("ped_worker", ItemKind::ped, {1, 2, 3}, {0, 0, -0.0005f});
  worker.entity = EntityHandle{7, 7};
  worker.id = 42;
  MapItem bench = adopted("prop_bench", ItemKind::prop, {10, 10, 10}, {12, 10, 10});
  document.items = {crate, van, worker, bench};
  document.hiddenObjects = {HiddenObject{"prop_lamp", 0xFEDCBA9876543210ull, {1, 2, 3, 0}, 2.345f},
                            HiddenObject{"0x0000000000000005", 5, {-1, -2, -3, 0}, 0.3f}};

  MapFileContents read = readText(writeMapXml(document));
  EXPECT_EQ(read.name, "round trip");
  ASSERT_EQ(read.items.size(), document.items.size());
  for (std::size_t i = 0; i < read.items.size(); ++i) {
    const MapItem& a = document.items[i];
    const MapItem& b = read.items[i];
    SCOPED_TRACE(a.model);
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.model, a.model);
    EXPECT_EQ(b.key, a.key);
    // To 4 decimals for positions and 3 for angles, plus the float's own step at that size.
    for (auto [got, want] : {std::pair{b.position.x, a.position.x}, {b.position.y, a.position.y},
                             {b.position.z, a.position.z}}) {
      EXPECT_NEAR(got, want, 0.00005 + std::abs(want) * 1.2e-7);
    }
    for (auto [got, want] : {std::pair{b.rotation.x, a.rotation.x}, {b.rotation.y, a.rotation.y},
                             {b.rotation.z, a.rotation.z}}) {
      EXPECT_NEAR(got, want, 0.0005 + std::abs(want) * 1.2e-7);
    }
    EXPECT_EQ(b.frozen, a.frozen);
    EXPECT_EQ(b.collision, a.collision);
    EXPECT_EQ(b.visible, a.visible);
    EXPECT_EQ(b.invincible, a.invincible);
    EXPECT_EQ(b.adopted, 0);
    EXPECT_EQ(b.id, 0u);
    EXPECT_TRUE(b.entity.isZero());
    EXPECT_EQ(b.homePosition.x, 0.0f);
  }
  ASSERT_EQ(read.hides.size(), 3u);
  EXPECT_EQ(read.hides[0].model, "prop_bench") << "the moved adopted prop's home comes first";
  EXPECT_EQ(read.hides[0].key, bench.key);
  EXPECT_EQ(read.hides[0].position.x, 10.0f);
  EXPECT_EQ(read.hides[0].radius, 0.3f);
  EXPECT_EQ(read.hides[1].model, "prop_lamp");
  EXPECT_EQ(read.hides[1].key, 0xFEDCBA9876543210ull);
  EXPECT_EQ(read.hides[1].radius, 2.35f) << "radius to 2 decimals";
  EXPECT_EQ(read.hides[2].key, 5u);
  EXPECT_EQ(read.hides[2].position.z, -3.0f);
}

// The writer escapes nothing, so every name it may meet must make well-formed XML: the
// catalogue's model names and key-only names (map names: see sanitizeMapName's test).
TEST(MapWriter, WritesWellFormedXmlForEveryNameItMeets) {
  MapDocument document;
  for (const sim::ModelInfo& model : sim::sampleModels()) {
    // Models without a name are stood for by the key-only item added after the loop.
    if (model.name.empty()) continue;
    document.items.push_back(item(model.name, ItemKind::prop, {1, 2, 3}));
    document.hiddenObjects.push_back(HiddenObject{model.name, model.key, {}, 1.5f});
  }
  document.items.push_back(item("0x00000000DEADBEEF", ItemKind::prop, {}));
  // Moved 5 m, so the hide the writer makes by itself goes through the check as well.
  document.items.push_back(adopted("prop_bench", ItemKind::prop, {0, 0, 0}, {5, 0, 0}));
  document.mapName = "harbour yard v1.2-final_B";
  EXPECT_EQ(testing::XmlCheck::fault(writeMapXml(document)), "");
  // The check itself catches what an unescaped name would break.
  EXPECT_NE(testing::XmlCheck::fault("<a n=\"x&y\"/>"), "");
  // In turn: a quote that ends the value early, a bare angle bracket in a value, tags closed in
  // the wrong order, and two roots in one document.
  EXPECT_NE(testing::XmlCheck::fault("<a n=\"x\"y\"/>"), "");
  EXPECT_NE(testing::XmlCheck::fault("<a n=\"<\"/>"), "");
  EXPECT_NE(testing::XmlCheck::fault("<a><b></a>"), "");
  EXPECT_NE(testing::XmlCheck::fault("<a/><b/>"), "");
  // 0xC3 opens a two-byte UTF-8 sequence and the quote after it cannot continue one, so the check
  // has to look at the encoding as well as the markup.
  EXPECT_NE(testing::XmlCheck::fault("<a n=\"\xC3\"/>"), "");
}

// Each line of the reader's input and what it must make of it.
TEST(MapReader, ReadsEachLineAsDescribed) {
  const ModelKey crateKey = modelKeyOf("prop_crate_01");
  struct Case {
    const char* what;
    std::string line;
    std::size_t items;
    std::function<void(const MapItem&)> check;
  } cases[] = {
      {"other case in kind gives a prop", "<Item kind=\"Vehicle\" model=\"prop_crate_01\"/>", 1,
       [](const MapItem& i) { EXPECT_EQ(i.kind, ItemKind::prop); }},
      {"ped", "<Item kind=\"ped\" model=\"ped_worker\"/>", 1,
       [](const MapItem& i) { EXPECT_EQ(i.kind, ItemKind::ped); }},
      {"no key: the model name's key", "<Item model=\"prop_crate_01\"/>", 1,
       [&](const MapItem& i) { EXPECT_EQ(i.key, crateKey); }},
      {"upper-case X: the model name's key", "<Item model=\"prop_crate_01\" key=\"0X0000000000000001\"/>", 1,
       [&](const MapItem& i) { EXPECT_EQ(i.key, crateKey); }},
      {"a decimal key: the model name's key", "<Item model=\"prop_crate_01\" key=\"12345\"/>", 1,
       [&](const MapItem& i) { EXPECT_EQ(i.key, crateKey); }},
      {"lower-case hex digits", "<Item model=\"m\" key=\"0xabcdef\"/>", 1,
       [](const MapItem& i) { EXPECT_EQ(i.key, 0xABCDEFu); }},
      {"an overlong key saturates", "<Item model=\"m\" key=\"0x123456789ABCDEF01\"/>", 1,
       [](const MapItem& i) { EXPECT_EQ(i.key, ~0ull); }},
      {"key 0x alone is 0: dropped", "<Item model=\"prop_crate_01\" key=\"0x\"/>", 0, nullptr},
      {"key 0xZZ is 0: dropped", "<Item model=\"prop_crate_01\" key=\"0xZZ\"/>", 0, nullptr},
      {"no key and no model: dropped", "<Item kind=\"prop\" x=\"1\"/>", 0, nullptr},
      {"only frozen given", "<Item model=\"m\" key=\"0x1\" frozen=\"0\"/>", 1,
       [](const MapItem& i) {
         EXPECT_EQ(i.frozen, 0);
         EXPECT_EQ(i.collision, 1);
         EXPECT_EQ(i.visible, 1);
         EXPECT_EQ(i.invincible, 0);
       }},
      {"flags: 2, 0.5 and nan are true, the word no false",
       "<Item model=\"m\" key=\"0x1\" frozen=\"2\" collision=\"no\" visible=\"0.5\" invincible=\"nan\"/>", 1,
       [](const MapItem& i) {
         EXPECT_EQ(i.frozen, 1);
         EXPECT_EQ(i.collision, 0);
         EXPECT_EQ(i.visible, 1);
         EXPECT_EQ(i.invincible, 1);
       }},
      {"x is not found inside max or ax", "<Item model=\"m\" key=\"0x1\" max=\"5\" ax=\"6\" x=\"7\"/>", 1,
       [](const MapItem& i) { EXPECT_EQ(i.position.x, 7.0f); }},
      {"no closing quote gives the default", "<Item model=\"m\" key=\"0x1\" z=\"5", 1,
       [](const MapItem& i) { EXPECT_EQ(i.position.z, 0.0f); }},
      {"an empty value gives the default", "<Item model=\"m\" key=\"0x1\" visible=\"\"/>", 1,
       [](const MapItem& i) { EXPECT_EQ(i.visible, 1); }},
      {"two items on a line are one, first attributes winning",
       "<Item model=\"a\" key=\"0x1\" x=\"1\"/><Item model=\"b\" key=\"0x2\" x=\"2\"/>", 1,
       [](const MapItem& i) {
         EXPECT_EQ(i.model, "a");
         EXPECT_EQ(i.key, 1u);
         EXPECT_EQ(i.position.x, 1.0f);
       }},
      {"element names count their case", "<item model=\"prop_crate_01\"/>", 0, nullptr},
      {"the element anywhere on the line", "junk <Item model=\"m\" key=\"0x1\" yaw=\"-12.5\"", 1,
       [](const MapItem& i) { EXPECT_EQ(i.rotation.z, -12.5f); }},
      // No entity is decoded, and a name no map can hold as written reads as the model's key.
      {"no entity decoding", "<Item model=\"a&amp;b\" key=\"0x1\"/>", 1,
       [](const MapItem& i) { EXPECT_EQ(i.model, "0x0000000000000001"); }},
  };
  for (const Case& c : cases) {
    MapFileContents read = readText(c.line);
    ASSERT_EQ(read.items.size(), c.items) << c.what;
    if (c.items && c.check) {
      SCOPED_TRACE(c.what);
      c.check(read.items[0]);
    }
  }
}

TEST(MapReader, HidesNeedAKeyAndDefaultTheirRadius) {
  // Unlike an item, a hide never falls back to its name's key, so the line without a key and the
  // one with key 0 vanish, leaving three of five. The key is always taken as hex: ff is 255 and
  // 0X20 is 32, though an item would ignore both spellings.
  MapFileContents read = readText(
      "<Hide model=\"a\" key=\"0x10\" x=\"1\"/>\n"
      "<Hide model=\"no key\" x=\"1\"/>\n"
      "<Hide model=\"zero\" key=\"0x0\"/>\n"
      "<Hide model=\"bare hex\" key=\"ff\" radius=\"4\"/>\n"
      "<Hide model=\"upper prefix\" key=\"0X20\"/>\n");
  ASSERT_EQ(read.hides.size(), 3u);
  EXPECT_EQ(read.hides[0].key, 0x10u);
  // The reader's default for a missing radius; hides the writer makes for moved props state 0.30
  // themselves and do not depend on it.
  EXPECT_EQ(read.hides[0].radius, 1.5f);
  EXPECT_EQ(read.hides[0].position.x, 1.0f);
  EXPECT_EQ(read.hides[1].key, 0xFFu) << "the prefix is optional for a hide";
  EXPECT_EQ(read.hides[1].radius, 4.0f);
  EXPECT_EQ(read.hides[2].key, 0x20u);
}

TEST(MapReader, TheNameComesFromTheLastRootLine) {
  EXPECT_EQ(readText("<QORMap name=\"first\">\n<QORMap name=\"second\">").name, "second");
  EXPECT_EQ(readText("<QORMap name=\"first\">\n<QORMap version=\"1\">").name, "")
      << "a last root line without a name empties it";
  // The text name= also ends filename=, so an attribute must match from the start of its name, not
  // anywhere in the line.
  EXPECT_EQ(readText("<QORMap filename=\"x\">").name, "");
  EXPECT_EQ(readText("<Item name=\"x\" model=\"m\"/>").name, "") << "only the root names the map";
}

// Numbers are the C library's text-to-double in the C locale, narrowed to float: the reader's
// own fast path must agree with it on every form, odd ones included.
TEST(MapReader, NumbersReadAsTheCLibraryReadsThem) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"1.5", 1.5f},      {"-0.25", -0.25f}, {" 5", 5.0f},     {"+2.5", 2.5f},
      {"0x10", 16.0f},    {"-0x8", -8.0f},   {"1e3", 1000.0f}, {"1.5junk", 1.5f},
      {"abc", 0.0f},      {".5", 0.5f},      {"-.5", -0.5f},   {"5.", 5.0f},
      {"1e", 1.0f},       {"-", 0.0f},       {"12,5", 12.0f},  {"0.1", 0.1f},
      {"1e-50", 0.0f},    {"\t-3", -3.0f},   {"00012", 12.0f}, {"1E+2", 100.0f},
      {"-abc", 0.0f},     {"-.", 0.0f},      {"-0", -0.0f},    {"-0.0000", -0.0f},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"-3.4028235e38", -std::numeric_limits<float>::max()},
  };
  for (const Case& c : cases) {
    float read = mapFileNumber(c.text, 0);
    EXPECT_EQ(read, c.value) << c.text;
    EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.text;
    EXPECT_EQ(read, static_cast<float>(std::strtod(c.text, nullptr))) << c.text;
  }
  for (const char* text : {"1e400", "inf", "-Infinity", "1e39"}) {
    EXPECT_TRUE(std::isinf(mapFileNumber(text, 0))) << text;
    EXPECT_EQ(std::signbit(mapFileNumber(text, 0)), text[0] == '-') << text;
  }
  EXPECT_TRUE(std::isnan(mapFileNumber("nan", 0)));
  EXPECT_EQ(mapFileNumber("", 1.5f), 1.5f) << "absent: the fallback";
}

// Guards against numbers the game can't use reaching it from a file, and being saved back: a
// coordinate that is no finite number leaves its item or hide out; a place beyond the world is
// brought to its edge; an angle that is no number is 0 and one past a half turn wraps; a hide
// radius is positive and at most 100 m. Each is counted.
TEST(MapReader, NumbersTheGameCantUseAreSetRightOrLeftOut) {
  struct Case {
    const char* line;
    std::size_t items, hides, setRight;
    Vec4 place;  // of the item or hide kept
    float yawOrRadius;
  } cases[] = {
      {"<Item key=\"0x1\" x=\"nan\"/>", 0, 0, 0, {}, 0},
      {"<Item key=\"0x1\" y=\"inf\"/>", 0, 0, 0, {}, 0},
      {"<Item key=\"0x1\" z=\"1e39\"/>", 0, 0, 0, {}, 0},
      {"<Item key=\"0x1\" x=\"30000\" z=\"-900\"/>", 1, 0, 2, {20000, 0, -500, 0}, 0},
      {"<Item key=\"0x1\" x=\"-3e38\" y=\"5\" z=\"3001\"/>", 1, 0, 2, {-20000, 5, 3000, 0}, 0},
      {"<Item key=\"0x1\" yaw=\"nan\" pitch=\"1e39\"/>", 1, 0, 2, {}, 0},
      {"<Item key=\"0x1\" yaw=\"270\"/>", 1, 0, 1, {}, -90},
      {"<Hide key=\"0x1\" x=\"nan\"/>", 0, 0, 0, {}, 0},
      {"<Hide key=\"0x1\" radius=\"nan\"/>", 0, 0, 0, {}, 0},
      {"<Hide key=\"0x1\" radius=\"-1\"/>", 0, 0, 0, {}, 0},
      {"<Hide key=\"0x1\" radius=\"1e39\"/>", 0, 1, 1, {}, 100},
      {"<Hide key=\"0x1\" y=\"-1e9\" radius=\"2\"/>", 0, 1, 1, {0, -20000, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MapFileContents read = readText(c.line);
    ASSERT_EQ(read.items.size(), c.items);
    ASSERT_EQ(read.hides.size(), c.hides);
    EXPECT_EQ(read.numbersSetRight, c.setRight);
    bool isItem = std::string_view(c.line).starts_with("<Item");
    EXPECT_EQ(read.itemsLeftOut, isItem && c.items == 0 ? 1u : 0u);
    EXPECT_EQ(read.hidesLeftOut, !isItem && c.hides == 0 ? 1u : 0u);
    if (c.items == 1) {
      EXPECT_EQ(read.items[0].position.x, c.place.x);
      EXPECT_EQ(read.items[0].position.y, c.place.y);
      EXPECT_EQ(read.items[0].position.z, c.place.z);
      EXPECT_EQ(read.items[0].rotation.z, c.yawOrRadius);
      EXPECT_TRUE(std::isfinite(read.items[0].rotation.x));
    }
    if (c.hides == 1) {
      EXPECT_EQ(read.hides[0].position.y, c.place.y);
      EXPECT_EQ(read.hides[0].radius, c.yawOrRadius);
    }
  }
}

// The reader's shortcut for plain decimals must round exactly as strtod does: the writer's forms,
// and digit strings up to and past the length the shortcut takes.
TEST(MapReader, PlainDecimalsRoundAsTheCLibraryRoundsThem) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    switch (i % 3) {
      case 0:
        text = formatText("%.4f", wide(random));
        break;
      case 1:
        text = formatText("%.3f", wide(random) / 1000);
        break;
      default: {
        std::size_t digits = 1 + random() % 18;
        for (std::size_t d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        text.insert(random() % (digits + 1), ".");
        if (random() % 2) text.insert(0, "-");
      }
    }
    ASSERT_EQ(mapFileNumber(text, 0), static_cast<float>(std::strtod(text.c_str(), nullptr)))
        << text;
  }
}

// Cutting a written line anywhere (a file cut short by a full disk, an editor) may lose the item
// or some of its values, never more than the one item, and never takes a value from the wrong
// attribute.
TEST(MapReader, ALineCutAnywhereGivesAtMostItsOwnItem) {
  MapDocument document;
  // Multiples of 11, because a number cut short is not one: 11 cut to 1, or 22 to 2, shows up in
  // the check below, as would the 1 of a flag.
  document.items.push_back(item("prop_crate_01", ItemKind::vehicle, {11, 22, 33}, {44, 55, 66}));
  // Index 2 is the item, after the declaration and the root.
  std::string line = linesOf(writeMapXml(document))[2];
  for (std::size_t cut = 0; cut <= line.size(); ++cut) {
    MapFileContents read = readText(line.substr(0, cut));
    ASSERT_LE(read.items.size(), 1u) << cut;
    if (read.items.empty()) continue;
    const MapItem& got = read.items[0];
    // Holds at any cut that leaves an item. The model is written before the key, so a cut inside
    // the key falls back to the name, which gives the same key; a cut before the model is complete
    // leaves neither, and the item is dropped.
    EXPECT_EQ(got.key, modelKeyOf("prop_crate_01")) << cut;
    for (float v : {got.position.x, got.position.y, got.position.z, got.rotation.x, got.rotation.y,
                    got.rotation.z}) {
      // Zero is the default for a value that is missing or has lost its closing quote.
      EXPECT_TRUE(v == 0 || std::fmod(v, 11.0f) == 0) << "a value from another attribute at " << cut;
    }
  }
}

// The root's item count is only room made ahead: a file whose count lies reads all its items,
// and asks for no more room than its own text could fill.
TEST(MapReader, TheRootsItemCountIsOnlyAHint) {
  const std::string items = "  <Item model=\"a\"/>\n  <Item model=\"b\"/>\n  <Item model=\"c\"/>\n";
  // Too low, right, negative, not a number, empty, past a signed 32-bit integer, and past 64 bits.
  const char* counts[] = {"0", "1", "3", "-2", "x", "", "4000000000", "99999999999999999999999999"};
  for (const char* count : counts) {
    std::string text =
        std::string("<?xml?>\n<QORMap name=\"n\" items=\"") + count + "\">\n" + items;
    MapFileContents read;
    ASSERT_TRUE(readMapText(text, read)) << count;
    EXPECT_EQ(read.items.size(), 3u) << count;
    EXPECT_EQ(read.name, "n") << count;
    // A loose bound, items against characters, but the text is only around a hundred characters
    // long, so reserving room for the claimed four billion would break it.
    EXPECT_LE(read.items.capacity(), text.size()) << count;
  }
}

// The directory name holds the test's name and the process id, so tests run at the same time in
// several processes do not delete or overwrite each other's files.
class MapFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("qor-mapfile-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "-" + std::to_string(sim::currentProcessId()));
    // Clears what a run that ended before TearDown may have left under the same name.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::u16string write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps line breaks as given, which the line-break tests depend on. The stream is
    // a temporary that closes at the end of this statement, so the bytes are in the file before
    // the path is returned. Writing the same name again replaces the file.
    std::ofstream(root / name, std::ios::binary) << bytes;
    return toUtf16((root / name).string());
  }
  std::filesystem::path root;
};

TEST_F(MapFileOnDisk, ReadsAFileAndSaysWhenThereIsNone) {
  MapFileContents out;
  // Old content, to show that a read replaces the result and does not add to it. The same variable
  // is reused below for that reason.
  out.name = "left over";
  EXPECT_TRUE(readMapFile(write("crlf.xml", "\xEF\xBB\xBF<QORMap name=\"win\">\r\n"
                                            "  <Item model=\"m\" key=\"0x1\" x=\"2\"/>\r\n"),
                          out));
  EXPECT_EQ(out.name, "win");
  ASSERT_EQ(out.items.size(), 1u);
  EXPECT_EQ(out.items[0].position.x, 2.0f);

  EXPECT_EQ(readMapFile(write("word.xml", "hello"), out).fault, MapFileFault::notAMap)
      << "a line without the root is no map";
  EXPECT_EQ(out.name, "");
  EXPECT_TRUE(out.items.empty()) << "the result is emptied first";

  // Empty, holding only a byte order mark, or missing: all three report the same fault, so a
  // caller cannot tell them apart by it.
  EXPECT_EQ(readMapFile(write("empty.xml", ""), out).fault, MapFileFault::unreadable);
  EXPECT_EQ(readMapFile(write("bom.xml", "\xEF\xBB\xBF"), out).fault, MapFileFault::unreadable);
  EXPECT_EQ(readMapFile(toUtf16((root / "missing.xml").string()), out).fault,
            MapFileFault::unreadable);
}

// The writer's two-item map in each form a file may come in. Text in another encoding holds no
// root line the reader can see, so it is no map; old line endings still give every line, so a
// save never writes the first item alone over the file.
TEST_F(MapFileOnDisk, OnlyAFileWithTheRootIsAMapAndEveryLineBreakCounts) {
  const std::string lf = "<?xml version=\"1.0\"?>\n<QORMap version=\"1\" name=\"yard\">\n"
                         "  <Item model=\"a\" key=\"0x1\" x=\"1\"/>\n"
                         "  <Item model=\"b\" key=\"0x2\" x=\"2\"/>\n"
                         "  <Hide model=\"c\" key=\"0x3\"/>\n</QORMap>\n";
  // Puts the given breaks in place of the line feeds, in turn. The text has six, so the mixed case
  // uses each of its three kinds twice.
  auto withBreaks = [&](const std::vector<std::string>& breaks) {
    std::string text;
    std::size_t next = 0;
    for (char c : lf) {
      text += c == '\n' ? breaks[next++ % breaks.size()] : std::string(1, c);
    }
    return text;
  };
  auto utf16 = [&](bool bigEndian, bool mark) {
    std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : lf) {
      // Built from a list of two characters because a zero byte in a plain C string would end it.
      // The text is all ASCII, so each character is itself plus a zero byte.
      bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
  };
  // The counts hold for failed reads too. Text with no root still leaves its one item in the
  // result, so callers must go by the fault and not by whether items came back.
  struct Case {
    const char* what;
    std::string bytes;
    MapFileFault fault;
    std::size_t items, hides;
  } cases[] = {
      {"line feeds", lf, MapFileFault::none, 2, 1},
      {"carriage returns alone", withBreaks({"\r"}), MapFileFault::none, 2, 1},
      {"CR, LF and CR LF mixed", withBreaks({"\r", "\n", "\r\n"}), MapFileFault::none, 2, 1},
      {"CR alone after a byte order mark", "\xEF\xBB\xBF" + withBreaks({"\r"}), MapFileFault::none,
       2, 1},
      {"UTF-16 LE with its mark", utf16(false, true), MapFileFault::notAMap, 0, 0},
      {"UTF-16 BE with its mark", utf16(true, true), MapFileFault::notAMap, 0, 0},
      {"UTF-16 LE without a mark", utf16(false, false), MapFileFault::notAMap, 0, 0},
      {"UTF-16 BE without a mark", utf16(true, false), MapFileFault::notAMap, 0, 0},
      {"text with no root", "shopping list\r\n<Item model=\"a\" key=\"0x1\"/>\n",
       MapFileFault::notAMap, 1, 0},
      {"only the closing line", "</QORMap>\n", MapFileFault::notAMap, 0, 0},
      {"an empty file", "", MapFileFault::unreadable, 0, 0},
      {"a root and nothing else", "<QORMap name=\"bare\">", MapFileFault::none, 0, 0},
  };
  for (const Case& c : cases) {
    MapFileContents out;
    MapFileRead read = readMapFile(write("map.xml", c.bytes), out);
    EXPECT_EQ(read.fault, c.fault) << c.what;
    EXPECT_EQ(static_cast<bool>(read), c.fault == MapFileFault::none) << c.what;
    EXPECT_EQ(out.items.size(), c.items) << c.what;
    EXPECT_EQ(out.hides.size(), c.hides) << c.what;
    // Only the full two-item map has a name and a second item to look at.
    if (c.items == 2) {
      EXPECT_EQ(out.name, "yard") << c.what;
      EXPECT_EQ(out.items[1].position.x, 2.0f) << c.what;
    }
  }
}

// readMapFile splits the file itself, to read a big map without a string per line; it must see
// exactly the lines readLines gives, and say "no line" exactly when readLines does.
TEST_F(MapFileOnDisk, SplitsLinesAsReadLinesDoes) {
  // One item and one hide, so the two counts show which of the lines was seen.
  const std::string a = "<Item model=\"a\" key=\"0x1\"/>";
  const std::string b = "<Hide model=\"b\" key=\"0x2\"/>";
  const std::string cases[] = {
      "",          "\xEF\xBB\xBF",     "\r",          "\r\r",           "\n",
      "\r\n",      a,                "a\r",         a + "\n" + b,      a + "\r\n\r\n" + b,
      a + "\r\r\n", "\xEF\xBB\xBF" + a, a + "\n\r",    "\xEF\xBB" + a,    a + b,
      a + "\r" + b, "\n\n\n" + b + "\r",  "\xEF\xBB\xBF\n", "<QORMap>\r" + a, a + "\r<QORMap>",
  };
  for (const std::string& bytes : cases) {
    std::u16string path = write("lines.xml", bytes);
    std::vector<std::string> lines = readLines(path);
    MapFileContents expected;
    bool hasRoot = false;
    // The call stands on the left so that it runs for each line. With hasRoot first, the rest of
    // the lines would be skipped once a root was found, and the expected counts would be too low.
    for (const std::string& line : lines) hasRoot = readMapLine(line, expected) || hasRoot;
    MapFileContents got;
    MapFileRead read = readMapFile(path, got);
    EXPECT_EQ(static_cast<bool>(read), hasRoot) << ::testing::PrintToString(bytes);
    // No lines at all is the one condition for unreadable here; lines without a root must give the
    // other fault.
    EXPECT_EQ(read.fault == MapFileFault::unreadable, lines.empty())
        << ::testing::PrintToString(bytes);
    EXPECT_EQ(got.items.size(), expected.items.size()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(got.hides.size(), expected.hides.size()) << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace qor
