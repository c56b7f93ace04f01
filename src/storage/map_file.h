#pragma once
// The map file: one element a line, written from the map document in a fixed layout with fixed
// number formats, and read back without parsing XML: each line is scanned for the three element
// names and its attributes are pulled out by text search. Files the writer made are the reference
// input; other text never makes the reader fail, it only yields defaults or nothing.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/map_document.h"
#include "storage/map_snapshot.h"
#include "platform/os.h"

namespace qor {

struct MapFileContents {
  std::vector<MapItem> items;  // in file order; id 0, not adopted, no home, no entity
  std::vector<HiddenObject> hides;
  std::string name;  // the name attribute of the last root line; empty when none
  // What the world's rule made of the numbers read: places brought inside the world, angles
  // that were no finite number set to 0 or wrapped, hide radii kept within bounds, and the items
  // and hides left out for a coordinate that was no finite number.
  std::size_t numbersSetRight = 0;
  std::size_t itemsLeftOut = 0;
  std::size_t hidesLeftOut = 0;
};

// The file text of the current map: declaration, root, an Item line per item, a Hide line per
// adopted prop whose home the hides don't cover yet, a Hide line per hidden object, closing line.
// Nothing is escaped: the root's name is the map's name as sanitizeMapName gives it, and a model
// whose name modelNameFault refuses is written as its key ("0x" and 16 hex digits), with one log
// line for the map that says how many and names the first. So every file it writes is XML that
// any parser reads to the items and hides the editor reads. Changes nothing.
std::string writeMapXml();
std::string writeMapXml(const MapDocument& document);


// What writing a snapshot has to tell, which the writer itself never does (it may run on a
// worker): how far it got, and the models written by their keys, for logMapWriteNote.
struct MapWriteNote {
  std::atomic<std::size_t> itemsWritten{0};
  std::string mapName;  // as the root line has it
  std::size_t keyedCount = 0;
  std::string firstKeyed;
};
// writeMapXml's text of the snapshot, touching nothing but `note`; any thread. Gives up, with
// an empty text, once `stop` is set.
std::string writeMapXml(const MapSnapshot& snapshot, MapWriteNote& note,
                        const std::atomic<bool>* stop = nullptr);
// The log line for the models written by their keys, if any.
void logMapWriteNote(const MapWriteNote& note);

// The attributes the reader takes of an Item line and of a Hide line, by their names; any other
// attribute is not read.
inline constexpr std::array<std::string_view, 13> mapItemAttributes = {
    "kind",  "model", "key",    "x",      "y",         "z",       "pitch",
    "roll",  "yaw",   "frozen", "collision", "visible", "invincible"};
inline constexpr std::array<std::string_view, 6> mapHideAttributes = {"model", "key", "x",
                                                                       "y",     "z",   "radius"};

// Why a file read as no map.
enum class MapFileFault {
  none,
  unreadable,  // it can't be opened, or holds no line
  notAMap,     // no line holds the root element: some other text, or another encoding
};

// The outcome of reading a map file: true only when it held a map.
struct MapFileRead {
  MapFileFault fault = MapFileFault::none;
  explicit operator bool() const { return fault == MapFileFault::none; }
};

// Reads the file's lines (as LineSplitter splits them) into `out`, emptied first. A map is a file
// with a line holding the root element; whatever else its lines hold, it reads. A file that isn't
// one still leaves in `out` what its lines held.
MapFileRead readMapFile(const std::u16string& path, MapFileContents& out);
// The same without a word to the log, for a worker; `result` is what reportRead then tells.
MapFileRead readMapFileQuietly(const std::u16string& path, MapFileContents& out,
                               os::ReadResult& result);

// The same for the bytes of a file already in memory.
MapFileRead readMapText(std::string_view text, MapFileContents& out);

// What the world's rule did to a map read, for its messages: "" when nothing; otherwise, as
// "3 numbers set right, 1 item and 0 hides left out".
std::string worldRuleReport(const MapFileContents& contents);

// An attribute's number as the reader takes it, before the world's rule: the C library's
// text-to-double in the C locale, narrowed to float; `fallback` for an empty text.
float mapFileNumber(std::string_view text, float fallback);

// The autosave's file in Maps. Its name, in any letter case, is never a map's: Windows folds
// "autosave.xml" onto it, and a map saved there would go with the next autosave.
inline constexpr std::string_view autosaveFileName = "Autosave.xml";
// Whether `fileName` (a name inside Maps, with extension) is the autosave's file, letter case
// aside.
bool isAutosaveFile(std::string_view fileName);

// Keeps ASCII letters, digits, the blank, "-", "." and "_" (every other byte goes, those of
// multi-byte characters too), trims blanks at both ends; "untitled" when nothing is left. So a
// map name never holds a path separator, a double quote or a character Windows refuses, and the
// root line, which writes the name unescaped, stays well-formed. A name that Windows would open
// as a device (con, prn, aux, nul, com1 to com9, lpt1 to lpt9, in any case, before a dot or
// alone) gets an underscore after that word, so "con" becomes "con_" and "Nul.old" "Nul_.old".
// What is left of the name that is the autosave's, in any letter case, gets " 2" after it, so
// "Autosave" becomes "Autosave 2".
std::string sanitizeMapName(std::string_view name);

// Whether sanitizeMapName(name) gave the name another because it was the autosave's: the user
// is told what it became.
bool namesTheAutosave(std::string_view name);
// Tells the user the map got `name` instead of the autosave's.
void notifyAutosaveNameTaken(std::string_view name);

// Adds what one line holds to `out`: the map's name, an item and a hide are looked for on every
// line. Items and hides whose key comes out 0 are dropped; their numbers go through the world's
// rule (base/world_extent.h), counted in `out`. True when the line holds the root.
bool readMapLine(std::string_view line, MapFileContents& out);

}  // namespace qor
