#pragma once
// The game's side of the model lists that go with the plug-in: the sample lists describe the
// game's models, so the simulated game learns its models from them. This reader is the game's own
// and shares nothing with the editor's catalogue code, so a fault in either shows as a mismatch.

#include <cstddef>
#include <string>

#include "world/models.h"

namespace sim {

class World;

struct ModelListCounts {
  std::size_t props = 0, vehicles = 0, peds = 0;  // lines that named a model
  std::size_t added = 0;                          // models the world didn't know before
  std::string error;  // why a list that is there couldn't be read; the lists after it aren't read
};

// Reads props.txt, vehicles.txt and peds.txt of `dataFolder` (UTF-8; with or without a trailing
// separator) and adds each model the world doesn't know yet. A model the world already knows keeps
// its own record: the world's built-in models carry what no list can say (seats, load delays).
// A missing file adds nothing; one that is there but can't be read (a folder, say) is a bad game
// file, named in `error`.
ModelListCounts loadModelLists(World& world, const std::string& dataFolder);

// The data folder beside the running executable (the build's bin/QORMapEditor/), where the
// in-process tests find the sample lists.
std::string buildDataFolder();

// What the world makes of one list line, for the tests: false when the line names no model.
// `kind` is the list: props, vehicles or peds.
bool modelFromListLine(EntityType kind, const std::string& line, ModelInfo& model);

}  // namespace sim
