#pragma once
// Closing the window as a player closes the game: the editor's autosave, which keeps what the map
// holds unsaved, gets its time to run first.

#include <string>

namespace sim {
class Host;
}

namespace qor::sandbox {

struct ClosingSave {
  enum class Outcome { nothingUnsaved, autosaved, failed } outcome = Outcome::nothingUnsaved;
  std::string file;  // the autosave's file, for autosaved
};

// Lets the game's clock run on, an hour a frame, until the editor's autosave writes or says it
// can't, for a day at most: the editor autosaves a map with unsaved changes once its interval (an
// hour at the longest) has passed, and only then. Nothing is drawn; held keys should be let go
// first. The autosave's file is looked for in `gameFolder`'s data folder.
ClosingSave autosaveBeforeClosing(sim::Host& host, const std::string& gameFolder);

// The line to print for it, "" when there was nothing to keep.
std::string closingLine(const ClosingSave& save);

}  // namespace qor::sandbox
