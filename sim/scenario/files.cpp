// Files of the game folder.

#include <string>
#include <string_view>
#include <utility>

#include "scenario/commands_internal.h"
#include "scenario/game_folder.h"

namespace sim::scenario {

bool gamePath(Arguments& a, std::size_t i) {
  const std::string& path = a.text(i);
  bool absolute = path.starts_with('/') || path.starts_with('\\') ||
                  (path.size() >= 2 && path[1] == ':');
  std::string outside = quoted(path) + " is not a path inside the game folder";
  if (path.empty() || absolute) return a.fail(outside);
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find_first_of("/\\", at);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + at, end - at);
    if (part.empty() || part == "." || part == "..") return a.fail(outside);
    at = end + 1;
  }
  return true;
}

namespace {

bool file(Arguments& a, Step& step) {
  if (!gamePath(a, 0)) return false;
  step = [path = a.text(0), text = a.text(1)](Player& p) {
    if (!writeGameFile(p.gameFolder, path, text)) {
      p.fail("cannot write " + quoted(path) + " in the game folder");
    }
  };
  return true;
}

bool keepFile(Arguments& a, Step& step) {
  if (!gamePath(a, 0)) return false;
  if (a.text(1).empty()) return a.fail("the label is empty");
  a.state().keptLabels.insert(a.text(1));
  step = [path = a.text(0), label = a.text(1)](Player& p) {
    std::string content;
    if (!readGameFile(p.gameFolder, path, content)) {
      p.fail("cannot keep the file " + quoted(path) + ": there is none");
      p.keptFiles.erase(label);  // a later comparison must not pass against an older keep
      return;
    }
    p.keptFiles[label] = std::move(content);
  };
  return true;
}

constexpr Command table[] = {
    {"file", {"PATH", "TEXT"}, file},
    {"keep file", {"PATH", "LABEL"}, keepFile},
};

}  // namespace

std::span<const Command> fileCommands() { return table; }

}  // namespace sim::scenario
