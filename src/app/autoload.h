#pragma once
// Maps in Maps\Autoload become part of the world every time the game starts: their items are
// created and their hides applied, but they never enter the map document. The "Load This Map On
// Start" copy of the current map lives there too. And the autosave: while the document has
// unsaved changes it is written every few minutes to Maps\Autosave.xml.

#include <cstdint>
#include <string>
#include <vector>

#include "document/map_document.h"
#include "platform/game_types.h"

namespace qor {

// What the autoloaded maps put into the world. Empty at plug-in load; never saved.
struct AutoloadState {
  std::vector<std::string> names;  // the Autoload files read, in load order
  std::vector<EntityHandle> entities;  // appended as each creation job finishes
  std::vector<HiddenObject> hides;
  // Advanced by every unload: creation jobs of the maps unloaded then leave nothing behind.
  std::uint32_t generation = 0;
};
const AutoloadState& autoloadState();

// Forgets the autoloaded maps (the world keeps what they made) and the autosave deadline, as at
// load.
void resetAutoload();

// Loads every *.xml of the Autoload folder, in lessNoCase order, into the world: items through
// "autoload" creation jobs, a few hundred queued at a time, hides at once. Unreadable files are
// skipped silently; files with no root line are no maps, skipped with a log line, and not
// counted. Files of over inFrameBytes together are read on the file worker and put into the world
// once read; asked for while the worker is busy, the load starts once it is free. An unload
// meanwhile drops what was being read.
void autoloadMaps();

// Every frame: starts an autoload asked for while the worker was busy, and queues the creations
// of the maps' items waiting for room.
void autoloadTick();

// Deletes every autoloaded entity and shows every autoloaded hide again; the files stay. Autoload
// jobs still waiting then create nothing.
void unloadAutoloadedMaps();

// Whether the autoload copy of the current map, the Autoload folder's file of mapSaveFile()'s
// name, exists.
bool isLoadOnStart();

// Deletes the autoload copy, or writes the map as it is now to it (a big map on the file worker,
// from a snapshot), and says which once done; a copy that can't be deleted or written (or, past
// the size the editor loads, isn't) is named, and the row stays as it was. Refused, with a
// message, while the file worker is busy. The world is not touched.
void toggleLoadOnStart();

// Sets the first autosave deadline when the start-up maps are loaded at `now`: one interval on, or
// a minute on while autosave is off.
void startAutosave(double now);

// The autosave rule, every frame with the frame's clock time: when `autosave_minutes` is above 0,
// the map is dirty and the deadline has come, moves the deadline one interval on and writes
// Maps\Autosave.xml quietly (as saveMapTo, so never past what loads): the log alone says
// whether that worked. `dirty` stays set.
void autosaveTick(double now);

// When the next autosave is due, in clockSeconds time; 0 until startAutosave.
double autosaveDeadline();

}  // namespace qor
