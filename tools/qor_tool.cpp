// qor-tool: the editor's map and catalogue helpers on the command line, for players and script
// authors. It runs the editor's own code (qor_core) outside any game: keys come from modelKeyOf,
// exactly as the editor computes them.

#include <cstdio>
#include <string>
#include <string_view>

#include "storage/model_key.h"

namespace {

constexpr char usage[] =
    "usage: qor-tool key NAME...    the model key of each name\n";

int badUsage() {
  std::fputs(usage, stderr);
  return 2;
}

// One line per name: the key as map files write it, a blank, the name as given.
int printKeys(int count, char** names) {
  for (int i = 0; i < count; ++i) {
    std::printf("0x%016llX %s\n", static_cast<unsigned long long>(qor::modelKeyOf(names[i])),
                names[i]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (command == "key" && argc > 2) return printKeys(argc - 2, argv + 2);
  return badUsage();
}
