/*
 * Runs simulated frames an hour apart and watches the host's log for the editor's autosave
 * message, then words the result for printing. The log tells only whether a save happened; the
 * path is worked out from the game folder, so closingLine looks on disk before it reports that
 * file as saved.
 */
#include "closing.h"

#include <filesystem>
#include <string_view>

#include "host/host.h"

namespace qor::sandbox {
namespace {

constexpr double hour = 60 * 60;
constexpr int mostHours = 24;
constexpr std::string_view autosavedLine = "[QOR] autosaved ";
constexpr std::string_view failedLine = "[QOR] couldn't autosave";

}  // namespace

ClosingSave autosaveBeforeClosing(sim::Host& host, const std::string& gameFolder) {
  ClosingSave save;
  if (!host.pluginLoaded()) return save;
  // Starts past the lines already logged, so an autosave from earlier in the session isn't taken
  // for this one.
  std::size_t seen = host.logLines().size();
  for (int i = 0; i < mostHours && save.outcome == ClosingSave::Outcome::nothingUnsaved; ++i) {
    host.stallNextFrame(hour);
    host.runFrame();
    const std::vector<std::string>& lines = host.logLines();
    for (; seen < lines.size(); ++seen) {
      std::string_view line = lines[seen];
      if (line.starts_with(autosavedLine)) save.outcome = ClosingSave::Outcome::autosaved;
      if (line.starts_with(failedLine)) save.outcome = ClosingSave::Outcome::failed;
    }
  }
  if (save.outcome == ClosingSave::Outcome::autosaved) {
    std::error_code error;
    // With an error code, absolute returns an empty path on failure instead of throwing, which
    // leaves a relative path here.
    std::filesystem::path file =
        std::filesystem::absolute(gameFolder, error) / "QORMapEditor" / "Maps" / "Autosave.xml";
    save.file = file.lexically_normal().string();
  }
  return save;
}

std::string closingLine(const ClosingSave& save) {
  switch (save.outcome) {
    case ClosingSave::Outcome::autosaved:
      // A lookup that fails counts as a missing file.
      if (std::error_code error; !std::filesystem::is_regular_file(save.file, error)) {
        return "closed with unsaved changes: the editor autosaved them, but not to " + save.file;
      }
      return "closed with unsaved changes: autosaved to " + save.file +
             " (Map File > Load > Autosave)";
    case ClosingSave::Outcome::failed:
      return "closed with unsaved changes: the editor couldn't autosave them (see above)";
    case ClosingSave::Outcome::nothingUnsaved:
      break;
  }
  return {};
}

}  // namespace qor::sandbox
