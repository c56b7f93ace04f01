// Saves killed at random moments: a child process saves maps of many sizes one after another
// through the safe write every save of the editor goes through, and is killed (SIGKILL,
// TerminateProcess) at a moment drawn from a seed. Whenever it dies, the map file must be the map
// it held before the save under way (or none) or the one that save wrote, whole; a temporary file
// left behind must neither show in the Load Map list nor stand in for the map loaded by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../ui/menu_tree_fixture.h"
#include "app/entry.h"
#include "app/map_io.h"
#include "child_process.h"
#include "document/map_document.h"
#include "storage/file_work.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "trial_map.h"
#include "ui/menu.h"
#include "ui/menu_tree.h"

namespace qor {
namespace {

using testing::MenuTreeTest;
using trials::ChildProcess;

// More saves than any trial lasts: the kill, not the end of the list, ends the child.
constexpr char savesPerChild[] = "100000";

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

// splitmix64: neighbouring trial numbers give unrelated seeds.
std::uint64_t trialSeed(std::uint64_t base, std::uint64_t trial) {
  std::uint64_t z = base + (trial + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// What the child said before it died: the last save it began and the last it finished.
struct SaveReport {
  std::optional<std::uint64_t> begun;
  std::optional<std::uint64_t> done;
  std::string fault;
};

SaveReport readReport(const std::string& output) {
  SaveReport report;
  std::size_t start = 0;
  // A line the kill cut has no line break yet: it is not said.
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = trimText(std::string_view(output).substr(start, end - start));
    std::size_t blank = line.find(' ');
    std::string word = line.substr(0, blank);
    std::uint64_t generation =
        blank == std::string::npos ? 0 : std::strtoull(line.c_str() + blank + 1, nullptr, 10);
    if (word == "begin") {
      report.begun = generation;
    } else if (word == "done" && report.begun == generation) {
      report.done = generation;
    } else {
      report.fault = "the child said \"" + line + "\"";
    }
  }
  return report;
}

// The figures of a run, printed at its end.
struct Tally {
  int trials = 0;
  int newMaps = 0;          // began with no map file, as the first save of a new map does
  int beforeFirstSave = 0;  // killed before its first save began
  int betweenSaves = 0;     // killed with every save it began told done
  int cutSaves = 0;         // killed with a save begun and not told done
  int cutKeptOld = 0;       // ... and the file still held the map before that save (or none)
  int cutTookNew = 0;       // ... and the file already held the new one
  int leftTemporary = 0;    // a trial.xml.tmp was there after the kill
  int foundOld = 0;         // the folder held the map it held before the trial (or none)
  int foundNew = 0;         // the file held a map the trial saved
  int endedByItself = 0;
};

using Generation = std::optional<std::uint64_t>;  // none: no map file

std::string named(Generation generation) {
  return generation ? "map " + std::to_string(*generation) : "no map";
}

class KillDuringSave : public MenuTreeTest {
 protected:
  std::string mapPath() const { return "Maps/" + std::string(trials::mapFileName); }
  std::string temporaryPath() const { return mapPath() + ".tmp"; }

  // What the folder shows after a kill: "" when the map file holds `settled` or, while a save was
  // under way, `inFlight`, whole, and the editor lists and loads that map; `found` is the one.
  std::string checkFolder(Generation settled, Generation inFlight, Generation& found) {
    const std::u16string path = mapsFolder() + toUtf16(trials::mapFileName);
    std::string bytes;
    found.reset();
    if (readFile(path, bytes)) {
      for (Generation generation : {settled, inFlight}) {
        if (generation && bytes == writeMapXml(trials::trialMap(*generation))) found = generation;
      }
      if (!found) {
        MapFileContents read;
        readMapFile(path, read);
        return "the map file is neither " + named(settled) + " nor " + named(inFlight) +
               " whole: " + std::to_string(bytes.size()) + " bytes, named \"" + read.name + "\", " +
               std::to_string(read.items.size()) + " items";
      }
    } else if (settled) {
      return "the map file is gone";
    }
    for (const auto& entry : std::filesystem::directory_iterator(inData("Maps"))) {
      std::string name = entry.path().filename().string();
      if (name != trials::mapFileName && name != std::string(trials::mapFileName) + ".tmp" &&
          name != "Autoload") {
        return "the save left " + name + " in Maps";
      }
    }
    std::vector<std::string> files, rows{"No maps yet"};
    if (found) {
      files = {trials::mapFileName};
      rows = {"trial", "Add To This Map"};
    }
    if (listFiles(mapsFolder(), u"*.xml") != files) return "the Maps folder lists another file";
    ui::resetMenu();
    ui::openPage(ui::mapFilePage);
    ui::openPage(ui::loadMapPage);
    if (labels(ui::loadMapPage) != rows) return "Load Map lists another row than " + rows.front();

    // By name: the map itself, or, with none, nothing loaded over the map being edited.
    setMapName("edited");
    loadMap(trials::mapFileName);
    // A big map is read on the worker: the frames go on until it is in.
    for (int i = 0; i < 100000 && fileWorkBusy(); ++i) {
      sim::host().runFrame();
      fileWorkTick();
    }
    MapDocument want;
    want.mapName = "edited";
    if (found) {
      want = trials::trialMap(*found);
      want.mapName = "trial";  // a map is named by its file; the root's name was read above
    }
    const MapDocument& got = mapDocument();
    bool same = got.mapName == want.mapName && got.items.size() == want.items.size() &&
                (got.items.empty() || got.items.back().position.y == want.items.back().position.y);
    std::string gotName = got.mapName;
    // The load queued the items' creations: the next trial starts from a fresh plug-in.
    resetPlugin();
    ui::buildMenu(recordingCommands());
    if (!same) return "loading " + std::string(trials::mapFileName) + " gave \"" + gotName + "\"";
    return "";
  }
};

TEST_F(KillDuringSave, TheMapIsTheOldOneOrTheNewOneWhole) {
  const std::uint64_t baseSeed = environmentNumber("QOR_KILL_SEED", 0x51A7E5AFEull);
  const std::uint64_t trialCount = environmentNumber("QOR_KILL_TRIALS", QOR_KILL_TRIALS);
  const std::uint32_t longestPause = QOR_KILL_LONGEST_PAUSE_US;

  // Generation 0 is there before the first trial; later trials find what the one before left.
  Generation held = 0;
  write(mapPath(), writeMapXml(trials::trialMap(*held)));
  std::uint64_t nextGeneration = 1;
  Tally tally;
  for (std::uint64_t trial = 0; trial < trialCount; ++trial) {
    const std::uint64_t seed = trialSeed(baseSeed, trial);
    std::mt19937_64 random(seed);
    const std::uint32_t pause = static_cast<std::uint32_t>(random() % (longestPause + 1));
    // Each child starts its run of saves at a different size; one in eight saves a new map,
    // over a temporary file a kill may have left.
    const std::uint64_t first = nextGeneration + random() % 12;
    if (random() % 8 == 0) {
      std::filesystem::remove(inData(mapPath()));
      held.reset();
      ++tally.newMaps;
    }
    auto where = [&] {
      return "trial " + std::to_string(trial) + " of " + std::to_string(trialCount) + ", seed " +
             std::to_string(seed) + " (QOR_KILL_SEED=" + std::to_string(baseSeed) + "), killed " +
             std::to_string(pause) + " us after it was ready: ";
    };

    ChildProcess child;
    std::string error, line;
    ASSERT_TRUE(child.start(QOR_SAVE_CHILD, {std::to_string(first), savesPerChild}, error))
        << where() << error;
    ASSERT_TRUE(child.readLine(line) && line == "ready") << where() << "the child didn't start";
    trials::pauseFor(pause);
    child.kill();

    SaveReport report = readReport(child.rest());
    ASSERT_EQ(report.fault, "") << where();
    if (child.endedByItself()) {
      ASSERT_EQ(child.exitCode(), 0) << where() << "the child ended of itself";
      ++tally.endedByItself;
    }
    const Generation settled = report.done ? report.done : held;
    Generation inFlight;
    if (report.begun && report.begun != report.done) inFlight = report.begun;
    const bool temporaryLeft = exists(temporaryPath());

    Generation found;
    std::string fault = checkFolder(settled, inFlight, found);
    ASSERT_EQ(fault, "") << where();

    ++tally.trials;
    if (!report.begun) {
      ++tally.beforeFirstSave;
    } else if (inFlight) {
      ++tally.cutSaves;
      ++(found == inFlight ? tally.cutTookNew : tally.cutKeptOld);
    } else {
      ++tally.betweenSaves;
    }
    tally.leftTemporary += temporaryLeft;
    ++(found == held ? tally.foundOld : tally.foundNew);
    held = found;
    if (report.begun) nextGeneration = *report.begun + 1;
    nextGeneration = std::max(nextGeneration, first);
  }
  std::printf(
      "kill trials: %d (%d of them the first save of a new map); killed before the first save %d, "
      "between saves %d, in a save %d (the old map or none kept %d, the new one there %d); a "
      "temporary file left %d; the map from before the trial (or none) %d, a map the trial saved "
      "%d; children that ended by themselves %d\n",
      tally.trials, tally.newMaps, tally.beforeFirstSave, tally.betweenSaves, tally.cutSaves,
      tally.cutKeptOld, tally.cutTookNew, tally.leftTemporary, tally.foundOld, tally.foundNew,
      tally.endedByItself);
}

}  // namespace
}  // namespace qor
