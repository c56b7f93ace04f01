#pragma once
// Saving the map document to Maps\<name>.xml, replacing it with a map read from the Maps folder,
// and starting a new empty map. The map's name is at once its title and its file name.

#include <string>
#include <string_view>

namespace qor {

// Writes the map's file text to `path` through the safe write. Unless `quiet`, tells the user
// "saved NAME (N items)" or "couldn't save PATH". Returns whether the file was written.
bool saveMapTo(const std::u16string& path, bool quiet);

// Save: Maps\<mapName>.xml, then the autoload copy when there is one. A success clears `dirty`.
void saveMap();

// Load: `fileName` is a name inside the Maps folder with its extension ("Autosave.xml" too). An
// unreadable file, or one with no root line (no map), leaves the document untouched and says so.
// Otherwise the map is cleared, the file's items
// enter it at once with fresh ids in file order, their entities made by creation jobs over the
// next frames, and its hides are applied at once. An item whose entity can't be made stays in the
// map without one.
void loadMap(const std::string& fileName);

// New Map: the first press asks for a second one within 3 seconds, the second clears the map and
// names it "untitled". Autoloaded maps stay.
void newMap();

// Disarms the New Map confirmation, as at load.
void resetMapIo();

}  // namespace qor
