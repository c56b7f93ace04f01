#pragma once
// Saving the map document to its file in Maps, replacing it with a map read from the Maps folder,
// and starting a new empty map.
//
// A map's name is the name of its file: loading "bridge - Copy.xml" edits "bridge - Copy",
// whatever name its root line was saved with (a copy made beside the editor keeps the old one).
// Only the autosave, whose file is nobody's name, takes the map's name from its root line. The
// map's own file (mapDocument().mapFile) is the one it was loaded from or last saved to; a save
// writes it, or, with none (a new map, the autosave loaded, a map renamed), the name's file.
// Replacing any other file there, letter case aside, takes a second Save within 3 seconds.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_types.h"

namespace qor {

// The file in Maps that Save writes: the map's own, else "<mapName>.xml".
std::string mapSaveFile();

// Whether the editor could load `text` again from a file (os::readLimit()); when not, `why`
// says so, for the message of the write refused.
bool mapTextLoadable(std::string_view text, std::string& why);

// Writes the map's file text to `path` through the safe write, unless the editor couldn't load
// it again: within the frame for a small map, else on the file worker from a snapshot of the map
// as it is now. Unless `quiet`, tells the user "saved NAME (N items)" or "couldn't save PATH" (or
// why it wouldn't) once done; when quiet, the log alone says "autosaved N items", "couldn't
// autosave to PATH" or why it wouldn't. Returns whether the file was written, or, on the
// worker, whether the write began.
bool saveMapTo(const std::u16string& path, bool quiet);

// Writes the map as it is now to its autoload copy at `path`, as saveMapTo does, and says "NAME
// will load on start", or names the copy it couldn't write, or says why it wouldn't. Refused,
// with a message, while the file worker is busy.
void saveLoadOnStartCopy(const std::u16string& path);

// Adds the map in Maps\`fileName` to the one being edited (its items with fresh ids, in the
// file's order, and its hides) as one undo step, the name and the file staying this map's; says
// how many items and hides joined, or why none could.
void addMapToCurrent(const std::string& fileName);

// Save: mapSaveFile(), then the autoload copy when there is one. An existing file in Maps that
// isn't the map's own (the same name in any letter case) is replaced only by a second Save of
// the same map within 3 seconds; the first says so and writes nothing. A file replaced keeps the
// spelling it has. A success makes the file the map's own and clears `dirty`, unless the map
// changed after Save was pressed. A big map is written on the file worker, as it stood when Save
// was pressed; a Save while the worker is busy is refused with a message saying so.
void saveMap();

// Load: `fileName` is a name inside the Maps folder with its extension ("Autosave.xml" too). An
// unreadable file, or one with no root line (no map), leaves the document untouched and says so.
// Otherwise the map is cleared, the file's items
// enter it at once with fresh ids in file order, their entities made by creation jobs over the
// next frames, and its hides are applied at once. An item whose entity can't be made stays in the
// map without one.
// A big file is read on the file worker and its map put in once read; a big map's old entities
// are deleted over the next frames (mapIoTick). Refused, with a message, while the worker is busy.
void loadMap(const std::string& fileName);

// Every frame: deletes the next of the old map's entities within the frame's share.
void mapIoTick(double now);
// The old map's entities still to delete, by count and themselves.
std::size_t entitiesToDelete();
const std::vector<EntityHandle>& entitiesBeingDeleted();

// New Map: the first press asks for a second one within 3 seconds, the second clears the map and
// names it "untitled", without a file. Autoloaded maps stay.
void newMap();

// Disarms the New Map and Save confirmations, as at load.
void resetMapIo();

}  // namespace qor
