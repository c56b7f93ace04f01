#pragma once
// The coordinate export: the map's items as plain lines that other scripts read without an XML
// parser. Hidden world objects are not exported.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "document/map_document.h"
#include "storage/map_file.h"

namespace qor {

// The export of `items`: the header line, then "kind model x y z pitch roll yaw" per item in
// their order, positions to 4 decimals and angles to 3. Model names are written as they are.
std::string exportText(const std::vector<MapItem>& items);

// The same of a snapshot, for the file worker: `lines` counts the lines written, and the text
// comes back empty once `stop` is set.
std::string exportText(const MapSnapshot& snapshot, std::atomic<std::size_t>& lines,
                       const std::atomic<bool>& stop);

// Writes the export of the current map to Maps\<mapName>.txt, replacing an earlier one, and tells
// the user how that went: within the frame for a small map, else from a snapshot on the file
// worker, the message once it is done. False when the file could not be written, or the worker
// is busy (which the user is told). The document itself is not touched.
bool exportCoordinates();

}  // namespace qor
