#pragma once
// The coordinate export: the map's items as plain lines that other scripts read without an XML
// parser. Hidden world objects are not exported.

#include <string>
#include <vector>

#include "document/map_document.h"

namespace qor {

// The export of `items`: the header line, then "kind model x y z pitch roll yaw" per item in
// their order, positions to 4 decimals and angles to 3. Model names are written as they are.
std::string exportText(const std::vector<MapItem>& items);

// Writes the export of the current map to Maps\<mapName>.txt, replacing an earlier one, and tells
// the user how that went. False when the file could not be written. The document itself is not
// touched.
bool exportCoordinates();

}  // namespace qor
