// Every scenario command: the groups' tables one after another.

#include <vector>

#include "scenario/commands_internal.h"

namespace sim::scenario {

std::span<const Command> commands() {
  // Built once, at the first call, by copying each group's table. Later calls return a view of the
  // same vector, which stays valid because it is static and isn't changed again.
  static const std::vector<Command> all = [] {
    std::vector<Command> out;
    for (auto group : {frameAndKeyCommands, optionCommands, fileCommands, mouseAndPadCommands,
                       expectationCommands, drawingExpectationCommands, printCommands,
                       drawingPrintCommands, pictureCommands}) {
      std::span<const Command> commands = group();
      out.insert(out.end(), commands.begin(), commands.end());
    }
    return out;
  }();
  return all;
}

}  // namespace sim::scenario
