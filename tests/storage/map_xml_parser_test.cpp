// The maps the editor writes, read by a standard XML parser: every item and hide must mean to it
// what it means to the editor's own reader, which reads no XML. Linux only (Debian's pugixml).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data_folder_fixture.h"
#include "document/map_document.h"
#include "storage/map_file.h"
#include "storage/model_key.h"
#include "world/models.h"
#include "xml_parser_check.h"

namespace qor {
namespace {

using testing::XmlParserCheck;

MapItem item(std::string model, ItemKind kind, Vec4 position, Vec4 rotation = {}) {
  MapItem made;
  made.kind = kind;
  made.key = modelKeyOf(model);
  made.model = std::move(model);
  made.position = position;
  made.rotation = rotation;
  return made;
}

class MapXmlParser : public testing::PluginTest {};

// The check itself tells a map the parser reads otherwise, and text that is no XML.
TEST_F(MapXmlParser, TheCheckSeesWhatAParserReadsOtherwise) {
  const std::string root = "<?xml version=\"1.0\"?>\n<QORMap version=\"1\" name=\"m\">\n";
  const std::string line = "  <Item kind=\"prop\" model=\"a\" key=\"0x0000000000000001\" x=\"1.0000\" "
                           "y=\"0.0000\" z=\"0.0000\" pitch=\"0.000\" roll=\"0.000\" yaw=\"0.000\" "
                           "frozen=\"1\" collision=\"1\" visible=\"1\" invincible=\"0\"/>\n";
  EXPECT_EQ(XmlParserCheck::difference(root + line + "</QORMap>\n"), "");
  // The line with its model's value, or the text after it, replaced.
  auto with = [&](std::string_view model, std::string_view after = "") {
    std::string changed = line;
    changed.replace(changed.find("\"a\""), 3, "\"" + std::string(model) + "\"");
    if (!after.empty()) changed.insert(changed.find(" x="), after);
    return root + changed + "</QORMap>\n";
  };
  const struct {
    std::string text;
    std::string difference;
  } cases[] = {
      {with("a&b"), "not well-formed: a bare \"&\""},
      {with("a<b"), "not well-formed: \"<\" in character data"},
      // A name no map can hold as written the editor reads as the model's key.
      {with("fish&amp;chips"), "item 0: model \"fish&chips\", the editor \"0x0000000000000001\""},
      {with("tab\there"), "item 0: model \"tab here\", the editor \"0x0000000000000001\""},
      {with("q", " y=\"2\""), "not well-formed: attribute y twice"},
      {with("q x="), "item 0: model \"q x=\", the editor \"0x0000000000000001\""},
      {root + line.substr(0, line.find("0x")) + "0x0" + line.substr(line.find("0x") + 18) +
           "</QORMap>\n",
       "item 0: more items than the editor reads"},  // it drops an item of key 0
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(XmlParserCheck::difference(c.text).starts_with(c.difference))
        << c.text << "\n  gives " << XmlParserCheck::difference(c.text);
  }
}

// Maps as users make them: the simulated game's models of every kind, turned and flagged every
// way, adopted props moved from home (a hide left behind) and hidden world objects.
TEST_F(MapXmlParser, ReadsTypicalMapsAsTheEditorDoes) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> place(-5000, 5000), turn(-180, 180);
  MapDocument document;
  document.mapName = "harbour yard v1.2-final_B";
  const ItemKind kinds[] = {ItemKind::prop, ItemKind::vehicle, ItemKind::ped};
  std::size_t n = 0;
  for (const sim::ModelInfo& model : sim::sampleModels()) {
    if (model.name.empty()) continue;
    MapItem made = item(model.name, kinds[n % 3], {place(random), place(random), place(random)},
                        {turn(random), turn(random), turn(random)});
    made.frozen = n & 1;
    made.collision = (n >> 1) & 1;
    made.visible = (n >> 2) & 1;
    made.invincible = (n >> 3) & 1;
    if (n % 5 == 0) {
      made.kind = ItemKind::prop;
      made.adopted = 1;
      made.homePosition = Vec4{made.position.x + 1, made.position.y, made.position.z, 0};
    }
    document.items.push_back(made);
    if (n % 4 == 0) {
      document.hiddenObjects.push_back(HiddenObject{model.name, model.key, made.position, 2.5f});
    }
    ++n;
  }
  ASSERT_GT(document.items.size(), 10u);
  EXPECT_EQ(XmlParserCheck::difference(writeMapXml(document)), "");
  EXPECT_EQ(XmlParserCheck::difference(writeMapXml(MapDocument{})), "") << "an empty map";
}

// Names at the edges of what a model may be, names no map file can hold as written (which go in
// as their keys), map names that need sanitizing, and numbers at the ends of a float.
TEST_F(MapXmlParser, ReadsTheEdgeCasesAsTheEditorDoes) {
  const std::string models[] = {
      "it's", "a=b", "a#", "caf\xC3\xA9 \xE2\x82\xAC", "a|b", std::string(255, 'm'),
      "0x00000000DEADBEEF",
      // Refused by the name rule:
      "fish&chips", "fish&amp;chips", "a<QORMap name=\"elsewhere\"", "a>b", "say\"hi\"",
      "tab\there", " pad ", "#hash", "q x=", std::string(300, 'm'), "caf\xE9",
      std::string("nul\0x", 5)};
  const float numbers[] = {0.0f, -0.0f, 1e-10f, -0.00004f, 123.45678f, 9999.99996f,
                           std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
  for (const std::string& name : {std::string("untitled"), std::string("a&b<c>\"d\""),
                                  std::string("con"), std::string(3000, 'n'), std::string()}) {
    MapDocument document;
    document.mapName = name;
    std::size_t n = 0;
    for (const std::string& model : models) {
      float number = numbers[n++ % std::size(numbers)];
      document.items.push_back(item(model, ItemKind::vehicle, {number, -number, 1},
                                    {number, 0, -number}));
      document.hiddenObjects.push_back(HiddenObject{model, 0xFFFFFFFFFFFFFFFF, {number, 0, 0},
                                                    number});
    }
    EXPECT_EQ(XmlParserCheck::difference(writeMapXml(document)), "") << name;
  }
}

TEST_F(MapXmlParser, ReadsAMapOfManyItemsAsTheEditorDoes) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> place(-8000, 8000);
  MapDocument document;
  for (int i = 0; i < 10000; ++i) {
    document.items.push_back(item("prop_crate_" + std::to_string(i % 97), ItemKind::prop,
                                  {place(random), place(random), place(random)}));
  }
  for (int i = 0; i < 500; ++i) {
    document.hiddenObjects.push_back(
        HiddenObject{"prop_bin_05a", modelKeyOf("prop_bin_05a"), {place(random), 0, 0}, 1.5f});
  }
  EXPECT_EQ(XmlParserCheck::difference(writeMapXml(document)), "");
}

}  // namespace
}  // namespace qor
