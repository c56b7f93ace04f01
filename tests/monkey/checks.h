#pragma once
// What must hold of the editor after every frame, read straight from its state and the world's.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/map_document.h"
#include "history_checks.h"
#include "platform/game_types.h"
#include "storage/map_file.h"

namespace monkey {

class Checker {
 public:
  // The sample lists' models, for the faults and the start maps.
  void learnCatalogue(const std::string& folder);
  const std::vector<ModelKey>& catalogueKeys() const { return keys_; }
  const std::vector<std::string>& catalogueNames() const { return names_; }
  const std::vector<ItemKind>& catalogueKinds() const { return kinds_; }

  // A model the game was told to keep whatever the editor asks, named in a leak's report.
  void modelRefusesDelete(ModelKey key) { refusingModels_.insert(key); }

  // Told every notification and log line as it comes: a save is checked right there, while the
  // document is still the one that was written.
  void notified(const std::string& text);
  void logged(const std::string& text);

  // Empty when everything holds, else what broke.
  std::string check();
  // What the last save got wrong, once; empty when nothing.
  std::string takeSaveFault();
  // How much real work the run saw.
  std::string summary() const;

  // What the editor said of its history and of what else changes the map, counted over the run.
  struct Told {
    std::uint64_t undos = 0, redos = 0;
    std::uint64_t nothing = 0;        // "nothing to undo", "nothing to redo"
    std::uint64_t uncreated = 0;      // "couldn't create": a copy may have left the map
    std::uint64_t clears = 0;         // loads and new maps
  };
  const Told& told() const { return told_; }

 private:
  void checkSaved(const std::u16string& path, const std::string& what);
  // Where `file` reads back unlike `doc`; empty when it holds just that map.
  static std::string unlike(const qor::MapFileContents& file, const qor::MapDocument& doc,
                            const std::string& what);

  std::vector<ModelKey> keys_;
  std::vector<std::string> names_;
  std::vector<ItemKind> kinds_;
  std::set<ModelKey> refusingModels_;
  // Who held each entity at the last check, and each entity's owners over the run, for the report.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> owners_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> history_;
  std::uint64_t checks_ = 0;
  std::set<std::pair<std::uint64_t, std::uint64_t>> unkept_;    // at the last check
  std::set<std::pair<std::uint64_t, std::uint64_t>> gameMade_;  // never the editor's
  std::string saveFault_;
  // The map as the last frame with no file work under way left it: a save on the file worker
  // holds the map as it was asked for, and the editor may change it before the save ends.
  qor::MapDocument beforeWork_;
  std::uint64_t saves_ = 0, loads_ = 0, autoloads_ = 0, newMaps_ = 0;
  Told told_;
  Sightings seen_;
  std::size_t mostItems_ = 0;
  std::uint32_t lastNextId_ = 1;
};

}  // namespace monkey
