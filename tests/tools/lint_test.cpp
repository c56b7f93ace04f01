#include "lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/model_key.h"
#include "storage/numbers.h"

namespace qortool {
namespace {

// The findings' texts on line 2 of a map whose first line is a clean root.
std::vector<std::string> findingsOn(std::string_view line, const qor::Catalogue* lists = nullptr) {
  std::string text = "<QORMap version=\"1\" name=\"m\">\n";
  text += line;
  text += "\n</QORMap>\n";
  std::vector<std::string> texts;
  for (const Finding& finding : lintMap(text, lists)) {
    EXPECT_EQ(finding.line, 2u) << finding.text;
    texts.push_back(finding.text);
  }
  return texts;
}

struct LineCase {
  const char* line;
  std::vector<std::string> findings;
};

void expectFindings(const std::vector<LineCase>& cases, const qor::Catalogue* lists = nullptr) {
  for (const LineCase& c : cases) EXPECT_EQ(findingsOn(c.line, lists), c.findings) << c.line;
}

TEST(MapLint, LeavesWhatTheWriterWritesAlone) {
  expectFindings({
      {"  <Item kind=\"prop\" model=\"prop_crate_01\" key=\"0x98E47176583B16B1\" x=\"1.0000\" "
       "y=\"-2.0000\" z=\"3.0000\" pitch=\"0.000\" roll=\"0.000\" yaw=\"90.000\" frozen=\"1\" "
       "collision=\"1\" visible=\"1\" invincible=\"0\"/>",
       {}},
      {"  <Hide model=\"prop_bench_01\" key=\"0xC98AEE2DE18E495E\" x=\"5.0000\" y=\"6.0000\" "
       "z=\"7.0000\" radius=\"0.30\"/>",
       {}},
      // Markup the reader passes over quietly, and numbers it reads as they say.
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", {}},
      {"  <!-- crates by the gate -->", {}},
      {"", {}},
      {"<Item model=\"a\" x=\" 2.5\" y=\"0x1p4\" z=\"-1e2\"></Item>", {}},
  });
}

// Elements the reader skips or takes otherwise: it looks for "<" and a word anywhere on a line.
TEST(MapLint, NamesElementsTheEditorReadsOtherwise) {
  expectFindings({
      {"<Itme model=\"a\"/>", {"<Itme is not an element the editor reads: it is ignored"}},
      {"<item model=\"a\"/>", {"<item is ignored: element names are case-sensitive (<Item)"}},
      {"<Items model=\"a\"/>", {"the editor reads <Items as <Item"}},
      {"crates here", {"text outside an element is ignored: \"crates here\""}},
      {"<!-- <Item model=\"a\"/> -->", {"the editor reads the <Item in this comment all the same"}},
      {"<Item model=\"a<Hide\" key=\"0x1\"/>",
       {"the editor reads the \"<Hide\" inside a quoted value as a Hide",
        "an Item and a Hide on one line: the editor reads both from all of the line's attributes",
        "model=\"a<Hide\" is not XML: a raw \"<\" in a value, which XML writes as &lt;"}},
      {"<Item model=\"a\"/><Item model=\"b\" x=\"1\"/>",
       {"a second <Item on the line is not read: the editor reads one a line",
        "the Item has no x, but the editor reads x=\"1\" from elsewhere on the line"}},
      {"<Item model=\"a\"",
       {"the <Item does not end on this line: the editor reads only this line of it"}},
  });
}

// The reader finds an attribute only as a blank, its exact name, = and a double quote.
TEST(MapLint, NamesAttributesTheEditorDoesNotSee) {
  expectFindings({
      {"<Item model=\"a\" X=\"5\"/>",
       {"X=\"5\" is ignored: attribute names are case-sensitive (x)"}},
      {"<Item model=\"a\" colour=\"red\"/>",
       {"colour=\"red\" is ignored: the Item has no attribute colour"}},
      {"<Item model=\"a\" x='5'/>",
       {"x='5' is ignored: the editor reads only values in double quotes"}},
      {"<Item model=\"a\" x=5/>",
       {"x=5 is ignored: the editor reads only values in double quotes"}},
      {"<Item model=\"a\" x = \"5\"/>",
       {"x = \"5\" is ignored: the editor reads no blanks around the ="}},
      {"<Item model=\"a\"\tx=\"5\"/>",
       {"x=\"5\" is ignored: the editor needs a blank, not a tab, before the name"}},
      {"<Item model=\"a\" frozen/>", {"frozen has no value: it is ignored"}},
      {"<Item x=\"1\" model=\"a",
       {"the <Item does not end on this line: the editor reads only this line of it",
        "the value of model has no closing quote on this line: it reads as empty",
        "the Item has no model and no key: the editor drops it"}},
      {"<Item model=\"a\" x=\"1\" x=\"2\"/>", {"x=\"2\" is given twice: the editor reads \"1\""}},
      {"<Item model=\"fish&amp;chips\"/>",
       {"model=\"fish&amp;chips\": the editor decodes no entities, so it reads \"fish&amp;chips\" "
        "as it stands"}},
      // A value holding " x=" ends where x's value seems to start, so x is read from inside it.
      {"<Item model=\"a\" kind=\"prop x=\" x=\"5\"/>",
       {"the editor reads x as \" x=\", from elsewhere on the line, not \"5\"",
        "kind \"prop x=\" reads as prop", "x \" x=\" is not a number: it reads as 0"}},
  });
}

// The editor reads a raw "&" or "<" in a value as it stands; an XML parser refuses the file.
TEST(MapLint, NamesValuesNoXmlParserReads) {
  const std::string amp = " is not XML: a raw \"&\" in a value, which XML writes as &amp;";
  expectFindings({
      {"<Item model=\"fish & chips; salt\"/>", {"model=\"fish & chips; salt\"" + amp}},
      {"<Item model=\"a<b\" key=\"0x1\"/>",
       {"model=\"a<b\" is not XML: a raw \"<\" in a value, which XML writes as &lt;"}},
      {"<Item model=\"fish&amp;chips&\"/>",
       {"model=\"fish&amp;chips&\"" + amp,
        "model=\"fish&amp;chips&\": the editor decodes no entities, so it reads "
        "\"fish&amp;chips&\" as it stands"}},
      {"<Item model=\"a\" x='1&2'/>",
       {"x='1&2'" + amp, "x='1&2' is ignored: the editor reads only values in double quotes"}},
      {"<Item model=\"a\" colour=\"r&b\"/>",
       {"colour=\"r&b\"" + amp, "colour=\"r&b\" is ignored: the Item has no attribute colour"}},
      {"<Item model=\"a>b\"/>", {}},
  });
  EXPECT_EQ(findingsOn("<Item model=\"a&#38;b\"/>").size(), 1u) << "a reference is XML";
}

TEST(MapLint, NamesValuesTheEditorReadsOtherwise) {
  expectFindings({
      {"<Item kind=\"Vehicle\" model=\"a\"/>", {"kind \"Vehicle\" reads as prop"}},
      {"<Item kind=\"\" model=\"a\"/>", {"kind \"\" reads as prop"}},
      {"<Item model=\"a\" z=\"nan\"/>",
       {"z \"nan\" is not a number the editor can use: the editor leaves the Item out"}},
      {"<Item model=\"a\" x=\"-inf\"/>", {"x \"-inf\" is infinite: the editor leaves the Item out"}},
      // Past a float but within a double, and past a double: both read as infinity.
      {"<Item model=\"a\" x=\"1e39\"/>", {"x \"1e39\" is too large: the editor leaves the Item out"}},
      {"<Item model=\"a\" x=\"1e400\"/>", {"x \"1e400\" is too large: the editor leaves the Item out"}},
      {"<Item model=\"a\" x=\"1e-50\"/>", {"x \"1e-50\" is too small: it reads as 0"}},
      {"<Item model=\"a\" x=\"abc\"/>", {"x \"abc\" is not a number: it reads as 0"}},
      {"<Item model=\"a\" x=\"-\"/>", {"x \"-\" is not a number: it reads as 0"}},
      {"<Item model=\"a\" x=\"+\"/>", {"x \"+\" is not a number: it reads as 0"}},
      {"<Item model=\"a\" x=\"--1\"/>", {"x \"--1\" is not a number: it reads as 0"}},
      {"<Item model=\"a\" yaw=\"2.5junk\"/>",
       {"yaw \"2.5junk\": the editor reads \"2.5\" and ignores \"junk\""}},
      {"<Item model=\"a\" roll=\"1,5\"/>",
       {"roll \"1,5\": the editor reads \"1\" and ignores \",5\""}},
      {"<Item model=\"a\" visible=\"no\"/>", {"visible \"no\" is not a number: it reads as 0"}},
      {"<Hide key=\"0x1\" radius=\"nan\"/>",
       {"radius \"nan\" is not a number the editor can use: the editor leaves the Hide out"}},
      // The world's rule: places to its edge, angles within a half turn, hides of one object.
      {"<Item model=\"a\" y=\"-30000\"/>",
       {"y \"-30000\" is outside the world: the editor reads it as -20000.0000, at the world's "
        "edge"}},
      {"<Item model=\"a\" z=\"3500\"/>",
       {"z \"3500\" is outside the world: the editor reads it as 3000.0000, at the world's edge"}},
      {"<Item model=\"a\" yaw=\"270\"/>",
       {"yaw \"270\" is more than a half turn: the editor reads it as -90.000"}},
      {"<Item model=\"a\" pitch=\"nan\"/>",
       {"pitch \"nan\" is not a number the editor can use: the editor reads it as 0.000"}},
      {"<Hide key=\"0x1\" radius=\"-2\"/>",
       {"radius \"-2\" is no width: the editor leaves the Hide out"}},
      {"<Hide key=\"0x1\" radius=\"500\"/>",
       {"radius \"500\" is wider than a hide of one object: the editor reads it as 100.00"}},
  });
}

TEST(MapLint, NamesKeysThatDropALineOrReadOtherwise) {
  expectFindings({
      {"<Item model=\"a\" key=\"0x\"/>", {"key \"0x\" reads as 0: the editor drops the Item"}},
      {"<Item model=\"a\" key=\"0x0\"/>", {"key \"0x0\" reads as 0: the editor drops the Item"}},
      {"<Item model=\"a\" key=\"0xg1\"/>", {"key \"0xg1\" reads as 0: the editor drops the Item"}},
      {"<Item kind=\"prop\"/>", {"the Item has no model and no key: the editor drops it"}},
      {"<Item model=\"a\" key=\"0X12\"/>",
       {"key \"0X12\" is not read as a key (that takes a lower-case 0x): the Item takes the key of "
        "its model"}},
      {"<Item key=\"12\"/>",
       {"key \"12\" is not read as a key (that takes a lower-case 0x): with no model, the editor "
        "drops the Item"}},
      {"<Item model=\"a\" key=\"0x12zz\"/>",
       {"key \"0x12zz\": the editor ignores \"zz\" after the digits"}},
      {"<Item model=\"a\" key=\"0x1FFFFFFFFFFFFFFFF\"/>",
       {"key \"0x1FFFFFFFFFFFFFFFF\" is longer than 64 bits: it reads as all ones"}},
      // Leading zeros don't make a key longer.
      {"<Item model=\"a\" key=\"0x00000000000000000001\"/>", {}},
      {"<Hide model=\"a\" x=\"1\"/>", {"the Hide has no key: the editor drops it"}},
      {"<Hide model=\"a\" key=\"zz\"/>", {"key \"zz\" reads as 0: the editor drops the Hide"}},
      // A Hide's key needs no prefix and takes either case of it.
      {"<Hide model=\"a\" key=\"0X1F\"/>", {}},
      {"<Hide model=\"a\" key=\"1F\"/>", {}},
  });
}

qor::CatalogueEntry entry(std::string model, ItemKind kind, ModelKey key = 0) {
  qor::CatalogueEntry made;
  made.key = key ? key : qor::modelKeyOf(model);
  made.model = std::move(model);
  made.kind = kind;
  return made;
}

TEST(MapLint, NamesModelsTheCatalogueDoesNotHoldAsRead) {
  qor::Catalogue lists;
  lists.entries = {entry("crate", ItemKind::prop), entry("van", ItemKind::vehicle, 0x77),
                   entry("worker", ItemKind::ped)};
  expectFindings(
      {
          {"<Item model=\"crate\"/>", {}},
          // Names compare as the keys do, without regard to ASCII case.
          {"<Item model=\"CRATE\"/>", {}},
          {"<Item kind=\"vehicle\" model=\"van\" key=\"0x77\"/>", {}},
          {"<Item model=\"barrel\"/>", {"model \"barrel\" is not in the catalogue"}},
          {"<Item key=\"0x99\"/>", {"key 0x0000000000000099 is not in the catalogue"}},
          // The list's own key is the one the game knows van by, not its name's hash.
          {"<Item kind=\"vehicle\" model=\"van\"/>",
           {"key " + qor::keyText(qor::modelKeyOf("van")) +
            " is not the catalogue's key of \"van\" (0x0000000000000077)"}},
          {"<Item model=\"crate\" key=\"0x77\"/>",
           {"key 0x0000000000000077 is the catalogue's \"van\", not \"crate\"",
            "\"van\" is a vehicle in the catalogue, but the Item reads as a prop"}},
          {"<Item kind=\"Ped\" model=\"worker\"/>",
           {"kind \"Ped\" reads as prop",
            "\"worker\" is a ped in the catalogue, but the Item reads as a prop"}},
          // A dropped item is created from nothing, so it is not looked up.
          {"<Item model=\"barrel\" key=\"0x\"/>",
           {"key \"0x\" reads as 0: the editor drops the Item"}},
      },
      &lists);
}

TEST(MapLint, ComparesTheRootWithWhatTheEditorReads) {
  struct Case {
    const char* text;
    std::vector<Finding> findings;
  };
  const Case cases[] = {
      // A dropped item is not counted.
      {"<QORMap name=\"m\" items=\"1\">\n<Item model=\"a\"/>\n<Item model=\"b\" key=\"0x\"/>\n",
       {{3, "key \"0x\" reads as 0: the editor drops the Item"}}},
      {"<QORMap name=\"m\" items=\"2\">\n<Item model=\"a\"/>\n",
       {{1, "items \"2\", but the editor reads 1 item"}}},
      {"<QORMap name=\"m\" items=\"some\">\n", {{1, "items \"some\" is not a count"}}},
      {"<QORMap name=\"m\" size=\"4\">\n",
       {{1, "size=\"4\" is ignored: the QORMap has no attribute size"}}},
      {"<QORMap name=\"m\">\n<QORMap name=\"n\">\n",
       {{2, "another <QORMap root: the editor takes the map's name from the last, \"n\""}}},
      // Lines end at LF, CRLF and a lone CR, as the editor splits them.
      {"<QORMap name=\"m\">\r\n<Itme/>\r<item/>\n<Hide/>",
       {{2, "<Itme is not an element the editor reads: it is ignored"},
        {3, "<item is ignored: element names are case-sensitive (<Item)"},
        {4, "the Hide has no key: the editor drops it"}}},
      // An element split over lines: the editor reads the first line alone.
      {"<QORMap name=\"m\">\n<Item model=\"a\"\n  x=\"1\"/>\n",
       {{2, "the <Item does not end on this line: the editor reads only this line of it"},
        {3, "text outside an element is ignored: \"x=\"1\"/>\""}}},
      // Nor does the root's end: the editor reads every line of the file.
      {"<Item model=\"a\"/>\n<QORMap name=\"m\">\n</QORMap>\n<Hide key=\"0x1\"/>\n",
       {{1, "the editor reads this Item though it stands before the <QORMap root"},
        {4, "the editor reads this Hide though it stands after </QORMap>"}}},
      // A comment over several lines hides nothing from the editor.
      {"<QORMap name=\"m\">\n<!-- old:\n<Item model=\"a\"/>\n-->\n",
       {{3, "the editor reads the <Item in this comment all the same"}}},
  };
  for (const Case& c : cases) {
    std::vector<Finding> found = lintMap(c.text);
    ASSERT_EQ(found.size(), c.findings.size()) << c.text;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].line, c.findings[i].line) << c.text;
      EXPECT_EQ(found[i].text, c.findings[i].text) << c.text;
    }
  }
}

TEST(MapLint, TellsBinaryAndUtf16FromText) {
  std::string nulInName = "<QORMap name=\"m\">\n<Item model=\"a";
  nulInName += '\0';
  nulInName += "b\"/>\n";
  std::string nulOutside = "<QORMap name=\"m\">";
  nulOutside += '\0';
  std::string lateNul = "<QORMap name=\"m\">\n" + std::string(1100, ' ');
  lateNul += '\0';
  const struct {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"<QORMap name=\"m\">\n", ""},
      {"\xEF\xBB\xBF<QORMap name=\"caf\xC3\xA9\">\n", ""},
      // Names are kept byte for byte: a NUL or a Latin-1 byte inside quotes is a name's own.
      {nulInName, ""},
      {"<QORMap name=\"caf\xE9\">\n", ""},
      {nulOutside, "it holds binary data"},
      {lateNul, ""},
      {"<QORMap>\xE9</QORMap>", "it holds binary data"},
      {"<QORMap>\xC0\xAF", "it holds binary data"},          // an overlong "/"
      {"<QORMap>\xED\xA0\x80", "it holds binary data"},      // a surrogate
      {"<QORMap>\xF4\x90\x80\x80", "it holds binary data"},  // past U+10FFFF
      // A character cut by the end of the first KiB is not held against the file.
      {std::string(1023, 'a') + "\xE2\x82\xAC", ""},
      // A quote closes at the line's end, as the editor's values do.
      {"a=\"x\n\x01\xFF", "it holds binary data"},
      {"\xFF\xFE<\0Q\0", "it is UTF-16"},
      {"\xFE\xFF\0<\0Q", "it is UTF-16"},
  };
  for (const auto& c : cases) EXPECT_EQ(binaryReason(c.bytes), c.reason) << c.bytes;
}

}  // namespace
}  // namespace qortool
