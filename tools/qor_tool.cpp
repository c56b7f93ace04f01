// qor-tool: the editor's map and catalogue helpers on the command line, for players and script
// authors. It runs the editor's own code (its storage and document files) outside any game: keys
// come from modelKeyOf and maps are read by readMapText, exactly as the editor computes and reads
// them; check adds the linter's findings on what the editor reads otherwise than a line seems to
// say, and list writes model lists as the editor reads them.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "document/map_document.h"
#include "console.h"
#include "input_file.h"
#include "lint.h"
#include "model_list.h"
#include "platform/os.h"
#include "storage/catalogue.h"
#include "storage/export.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/model_key.h"
#include "storage/numbers.h"

namespace {

constexpr char usage[] =
    "usage: qor-tool key NAME...               the model key of each name\n"
    "       qor-tool check FILE [--data DIR]   what the editor reads of a map file; on stderr,\n"
    "                                          each line it reads otherwise than it seems to say\n"
    "                                          (--data: models not in DIR's model lists too)\n"
    "       qor-tool export FILE               the coordinate export of a map file\n"
    "       qor-tool list props|vehicles|peds FILE   a model list from a file of names\n"
    "           FILE: one NAME a line, or NAME|CATEGORY (NAME|CLASS for vehicles and peds), for\n"
    "           props also NAME|CATEGORY|MINX,MINY,MINZ|MAXX,MAXY,MAXZ; fields trimmed of blanks\n"
    "           and tabs, blank lines and # lines skipped; no category: Everything Else (props),\n"
    "           Other (vehicles, peds)\n"
    "exit codes: 0 done, 1 a file that can't be read, isn't a map or has problems, 2 bad usage\n";

int badUsage(const std::string& what) {
  std::fprintf(stderr, "qor-tool: %s\n", what.c_str());
  std::fputs(usage, stderr);
  return 2;
}

// Bytes as they are: a model name may hold a NUL, which a C string would end at.
bool writeAll(std::FILE* to, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), to) == text.size();
}

std::string numbers(std::initializer_list<float> values, int decimals) {
  std::string text;
  for (float value : values) text += " " + qor::fixedText(value, decimals);
  return text;
}

// One line per name: the key as map files write it, a blank, the name as given. An empty name
// has the key 0, which names no model: the whole call is refused before anything is printed.
int printKeys(const std::vector<std::string_view>& names) {
  if (names.empty()) return badUsage("key needs a NAME");
  for (std::string_view name : names) {
    if (name.empty()) {
      std::fputs(
          "qor-tool: key: an empty name has no key (the editor drops items whose key is 0)\n",
          stderr);
      return 2;
    }
  }
  for (std::string_view name : names) {
    std::string line = qor::keyText(qor::modelKeyOf(name)) + " " + std::string(name) + "\n";
    writeAll(stdout, line);
  }
  return 0;
}

// The map in `bytes` as the editor reads it; a line on stderr when the file can't be read or
// holds no map.
bool readMap(std::string_view file, std::string& bytes, qor::MapFileContents& map) {
  if (!qortool::readInputFile(file, bytes)) return false;
  if (bytes.empty()) {
    qortool::cannotRead(file, "it is empty");
    return false;
  }
  std::string why = qortool::binaryReason(bytes);
  if (why.empty()) {
    qor::MapFileRead read = qor::readMapText(bytes, map);
    if (read.fault == qor::MapFileFault::unreadable) {
      qortool::cannotRead(file, "it is empty");
      return false;
    }
    if (read.fault == qor::MapFileFault::notAMap) why = "it has no <QORMap root";
  }
  if (why.empty()) return true;
  std::fprintf(stderr, "qor-tool: %.*s is not a map file: %s\n", static_cast<int>(file.size()),
               file.data(), why.c_str());
  return false;
}

// The model lists of the data folder `folder`, as the editor reads them at start-up.
bool readLists(std::string_view folder, qor::Catalogue& lists) {
  std::u16string path = qor::toUtf16(folder);
  os::PathKind kind = os::pathKind(path);
  if (kind != os::PathKind::folder) {
    qortool::cannotRead(folder,
                        kind == os::PathKind::missing ? "no such folder" : "it is not a folder");
    return false;
  }
  if (!path.ends_with(u'/') && !path.ends_with(u'\\')) path += u'\\';
  bool anyList = false;
  for (std::u16string_view list : {u"props.txt", u"vehicles.txt", u"peds.txt"}) {
    anyList = anyList || qor::fileExists(path + std::u16string(list));
  }
  if (!anyList) {
    std::fprintf(stderr, "qor-tool: %.*s holds no model list (props.txt, vehicles.txt, peds.txt)\n",
                 static_cast<int>(folder.size()), folder.data());
    return false;
  }
  lists = qor::readCatalogue(path);
  return true;
}

// The map's name and counts, then every item and hide the editor would load, one a line, with
// the numbers in the map file's own formats; then, on stderr, the linter's findings.
int printCheck(std::string_view file, const std::string_view* dataFolder) {
  qor::Catalogue lists;
  if (dataFolder && !readLists(*dataFolder, lists)) return 1;
  std::string bytes;
  qor::MapFileContents map;
  if (!readMap(file, bytes, map)) return 1;
  std::string out = "name " + map.name + "\nitems " + std::to_string(map.items.size()) +
                    "\nhides " + std::to_string(map.hides.size()) + "\n";
  for (const qor::MapItem& item : map.items) {
    const Vec4& p = item.position;
    const Vec4& r = item.rotation;
    out += "item " + std::string(qor::kindWord(item.kind)) + " " + item.model + " " +
           qor::keyText(item.key) + numbers({p.x, p.y, p.z}, 4) + numbers({r.x, r.y, r.z}, 3);
    out += " frozen=" + std::to_string(item.frozen) +
           " collision=" + std::to_string(item.collision) +
           " visible=" + std::to_string(item.visible) +
           " invincible=" + std::to_string(item.invincible) + "\n";
  }
  for (const qor::HiddenObject& hide : map.hides) {
    const Vec4& p = hide.position;
    out += "hide " + hide.model + " " + qor::keyText(hide.key) + numbers({p.x, p.y, p.z}, 4) +
           numbers({hide.radius}, 2) + "\n";
  }
  if (!writeAll(stdout, out) || std::fflush(stdout) != 0) {
    std::fputs("qor-tool: couldn't write what the map holds\n", stderr);
    return 1;
  }
  std::vector<qortool::Finding> findings = qortool::lintMap(bytes, dataFolder ? &lists : nullptr);
  std::string report;
  for (const qortool::Finding& finding : findings) {
    report += std::string(file) + ":" + std::to_string(finding.line) + ": " + finding.text + "\n";
  }
  if (!findings.empty()) {
    report +=
        std::to_string(findings.size()) + (findings.size() == 1 ? " problem\n" : " problems\n");
  }
  writeAll(stderr, report);
  return findings.empty() ? 0 : 1;
}

int printExport(std::string_view file) {
  std::string bytes;
  qor::MapFileContents map;
  if (!readMap(file, bytes, map)) return 1;
  if (!writeAll(stdout, qor::exportText(map.items)) || std::fflush(stdout) != 0) {
    std::fputs("qor-tool: couldn't write the export\n", stderr);
    return 1;
  }
  return 0;
}

bool isHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

// check FILE [--data DIR] and export FILE: the one file, the options, or what was wrong.
int fileCommand(std::string_view command, const std::vector<std::string_view>& arguments) {
  std::vector<std::string_view> files;
  std::string_view data;
  bool hasData = false, optionsEnded = false;
  const bool takesData = command == "check";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (isHelp(argument)) {
      std::fputs(usage, stdout);
      return 0;
    } else if (takesData && (argument == "--data" || argument.starts_with("--data="))) {
      if (hasData) return badUsage("--data is given twice");
      hasData = true;
      if (argument == "--data") {
        if (i + 1 == arguments.size()) return badUsage("--data needs a DIR");
        data = arguments[++i];
      } else {
        data = argument.substr(7);
      }
      if (data.empty()) return badUsage("--data needs a DIR");
    } else {
      return badUsage(std::string(command) + ": unknown option '" + std::string(argument) + "'");
    }
  }
  if (files.empty()) return badUsage(std::string(command) + " needs a FILE");
  if (files.size() > 1) {
    return badUsage(std::string(command) + " takes one FILE, got " + std::to_string(files.size()));
  }
  if (command == "check") return printCheck(files[0], hasData ? &data : nullptr);
  return printExport(files[0]);
}

int listCommand(const std::vector<std::string_view>& arguments) {
  if (arguments.size() < 2) return badUsage("list needs a kind and a FILE");
  if (arguments.size() > 2) {
    return badUsage("list takes one FILE, got " + std::to_string(arguments.size() - 1));
  }
  return qortool::runListCommand(arguments[0], std::string(arguments[1]).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  qortool::startConsole(argc, argv);
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return badUsage("no command given");
  std::string_view command = arguments[0];
  arguments.erase(arguments.begin());
  if (isHelp(command)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (command == "key") return printKeys(arguments);
  if (command == "check" || command == "export") return fileCommand(command, arguments);
  if (command == "list") return listCommand(arguments);
  return badUsage("unknown command '" + std::string(command) + "'");
}
