// qor-tool: the editor's map and catalogue helpers on the command line, for players and script
// authors. It runs the editor's own code (its storage and document files) outside any game: keys
// come from modelKeyOf and maps are read by readMapFile, exactly as the editor computes and reads
// them.

#include <cstdio>
#include <string>
#include <string_view>

#include "console.h"
#include "document/map_document.h"
#include "model_list.h"
#include "storage/export.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/model_key.h"
#include "storage/numbers.h"

namespace {

constexpr char usage[] =
    "usage: qor-tool key NAME...    the model key of each name\n"
    "       qor-tool check FILE     what the editor reads of a map file\n"
    "       qor-tool export FILE    the coordinate export of a map file\n"
    "       qor-tool list props|vehicles|peds FILE   a model list from a file of names\n"
    "           FILE: one NAME a line, or NAME|CATEGORY (NAME|CLASS for vehicles and peds), for\n"
    "           props also NAME|CATEGORY|MINX,MINY,MINZ|MAXX,MAXY,MAXZ; fields trimmed of blanks\n"
    "           and tabs, blank lines and # lines skipped; no category: Everything Else (props),\n"
    "           Other (vehicles, peds)\n";

int badUsage() {
  std::fputs(usage, stderr);
  return 2;
}

std::string numbers(std::initializer_list<float> values, int decimals) {
  std::string text;
  for (float value : values) text += " " + qor::fixedText(value, decimals);
  return text;
}

// One line per name: the key as map files write it, a blank, the name as given.
int printKeys(int count, char** names) {
  for (int i = 0; i < count; ++i) {
    std::printf("%s %s\n", qor::keyText(qor::modelKeyOf(names[i])).c_str(), names[i]);
  }
  return 0;
}

bool readMap(const char* file, qor::MapFileContents& map) {
  qor::MapFileRead read = qor::readMapFile(qor::toUtf16(file), map);
  if (read) return true;
  if (read.fault == qor::MapFileFault::notAMap) {
    std::fprintf(stderr, "qor-tool: %s is not a map file\n", file);
  } else {
    std::fprintf(stderr, "qor-tool: couldn't read %s\n", file);
  }
  return false;
}

// The map's name and counts, then every item and hide the editor would load, one a line, with
// the numbers in the map file's own formats.
int printCheck(const char* file) {
  qor::MapFileContents map;
  if (!readMap(file, map)) return 1;
  std::printf("name %s\nitems %zu\nhides %zu\n", map.name.c_str(), map.items.size(),
              map.hides.size());
  for (const qor::MapItem& item : map.items) {
    const Vec4& p = item.position;
    const Vec4& r = item.rotation;
    std::printf("item %s %s %s%s%s frozen=%d collision=%d visible=%d invincible=%d\n",
                qor::kindWord(item.kind), item.model.c_str(), qor::keyText(item.key).c_str(),
                numbers({p.x, p.y, p.z}, 4).c_str(), numbers({r.x, r.y, r.z}, 3).c_str(),
                item.frozen, item.collision, item.visible, item.invincible);
  }
  for (const qor::HiddenObject& hide : map.hides) {
    const Vec4& p = hide.position;
    std::printf("hide %s %s%s%s\n", hide.model.c_str(), qor::keyText(hide.key).c_str(),
                numbers({p.x, p.y, p.z}, 4).c_str(), numbers({hide.radius}, 2).c_str());
  }
  return 0;
}

int printExport(const char* file) {
  qor::MapFileContents map;
  if (!readMap(file, map)) return 1;
  // Byte for byte: a model name may hold a NUL, which a C string would end at.
  std::string text = qor::exportText(map.items);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "qor-tool: couldn't write the export\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qortool::startConsole(argc, argv);
  std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (command == "key" && argc > 2) return printKeys(argc - 2, argv + 2);
  if (command == "check" && argc == 3) return printCheck(argv[2]);
  if (command == "export" && argc == 3) return printExport(argv[2]);
  if (command == "list" && argc == 4) return qortool::runListCommand(argv[2], argv[3]);
  return badUsage();
}
