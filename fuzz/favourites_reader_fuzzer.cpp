// The favourites reader on any text: names are trimmed, never empty, never from a comment line,
// and the file written from them reads back into the same names, except a name that itself begins
// with "#" (read from a line that began with a blank), which the file then holds as a comment.
// The recents take each name to the front, hold no name twice and never more than their limit.

#include <algorithm>

#include "fuzz_input.h"
#include "storage/favourites.h"

namespace {

using qor::fuzz::require;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = qor::fuzz::linesOf(data, size);
  std::vector<std::string> names = qor::readFavouriteLines(lines);

  std::size_t candidates = 0;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] != '#' && !qor::trimText(line).empty()) ++candidates;
  }
  require(names.size() == candidates, "one name per line that is neither blank nor a comment");
  for (const std::string& name : names) {
    require(!name.empty() && !isBlank(name.front()) && !isBlank(name.back()), "names are trimmed");
  }

  std::vector<std::string> kept;
  for (const std::string& name : names) {
    if (name[0] != '#') kept.push_back(name);
  }
  std::vector<std::string> written = qor::splitText(qor::favouritesText(kept), '\n');
  require(qor::readFavouriteLines(written) == kept, "the written file reads back into its names");

  for (const std::string& name : names) {
    qor::noteRecent(name);
    const std::vector<std::string>& recents = qor::recents();
    require(!recents.empty() && recents.front() == name, "the newest recent comes first");
    require(recents.size() <= qor::recentsLimit, "no more recents than the limit");
    require(std::count(recents.begin(), recents.end(), name) == 1, "no recent twice");
  }
  // Each input from a fresh start, so that it alone reproduces a failure, and so that no
  // allocation outlives the run: libFuzzer scans for leaks after every run that leaves one.
  qor::resetFavourites();
  return 0;
}
