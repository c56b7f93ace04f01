// The map reader and writer together, on any text: readMapFile takes any file with a root line as
// a map, whatever else it holds, and no other; keeps no
// item or hide whose key is 0, gives kinds the writer can write and items with no id or entity.
// What the writer makes of what was read is a fixed point: a map file written from a read map
// reads back into the same file, whatever names and models the input held (the writer sanitizes
// the map's name and writes a model no map can hold as written by its key). And a standard XML
// parser reads every file the writer makes to the items and hides the editor reads.
// (map_attributes checks each attribute read.)

#include <string_view>

#include "document/map_document.h"
#include "fuzz_input.h"
#include "storage/map_file.h"
#include "xml_parser_check.h"

namespace {

using qor::fuzz::require;

qor::MapDocument documentOf(const qor::MapFileContents& map) {
  qor::MapDocument document;
  document.items = map.items;
  document.hiddenObjects = map.hides;
  document.mapName = map.name;
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = qor::fuzz::mapLinesOf(data, size);
  qor::MapFileContents map;
  qor::MapFileRead read = qor::readMapFile(qor::toUtf16(qor::fuzz::inputPath()), map);
  bool root = false;
  for (const std::string& line : lines) root = root || line.find("<QORMap") != std::string::npos;
  require(static_cast<bool>(read) == root, "readMapFile succeeds when a line holds the root, only then");
  require((read.fault == qor::MapFileFault::unreadable) == lines.empty(),
          "readMapFile calls a file unreadable exactly when it has no line");

  for (const qor::MapItem& item : map.items) {
    require(item.key != 0, "no item with key 0");
    require(item.kind == ItemKind::prop || item.kind == ItemKind::vehicle ||
                item.kind == ItemKind::ped,
            "an item's kind is prop, vehicle or ped");
    require(item.id == 0 && item.adopted == 0 && item.entity.isZero(),
            "read items have no id, no entity and are not adopted");
    require(item.model.find('"') == std::string::npos, "a model read holds no double quote");
  }
  for (const qor::HiddenObject& hide : map.hides) require(hide.key != 0, "no hide with key 0");

  std::string written = qor::writeMapXml(documentOf(map));
  qor::MapFileContents again;
  require(static_cast<bool>(qor::readMapText(written, again)), "a written map reads");
  require(again.items.size() == map.items.size() && again.hides.size() == map.hides.size(),
          "a written map reads back with as many items and hides");
  require(qor::writeMapXml(documentOf(again)) == written,
          "writing what was read back gives the same file");
  require(qor::testing::XmlParserCheck::difference(written).empty(),
          "an XML parser reads the written map as the editor does");
  return 0;
}
