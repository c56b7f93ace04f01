/*
 * Formats the current map's items into one string in memory, then hands the whole text to a single
 * write and reports the outcome to the user.
 */
#include "storage/export.h"

#include "base/log.h"
#include "storage/files.h"
#include "storage/numbers.h"

namespace qor {

std::string exportText(const std::vector<MapItem>& items) {
  std::string text = "# QOR Map Editor export: kind model x y z pitch roll yaw (degrees)\n";
  // With no items the loop adds nothing and the result is the header line alone.
  for (const MapItem& item : items) {
    text += kindWord(item.kind);
    text += ' ';
    text += item.model;
    for (float metres : {item.position.x, item.position.y, item.position.z}) {
      text += ' ';
      text += fixedText(metres, 4);
    }
    for (float degrees : {item.rotation.x, item.rotation.y, item.rotation.z}) {
      text += ' ';
      text += fixedText(degrees, 3);
    }
    text += '\n';
  }
  return text;
}

bool exportCoordinates() {
  const MapDocument& map = mapDocument();
  // The path is UTF-16 while mapName is a byte string, so the name is converted here; the notices
  // take byte strings, so the failure one converts the path back.
  std::u16string path = mapsFolder() + toUtf16(map.mapName) + u".txt";
  if (!safeWrite(path, exportText(map.items))) {
    notify("couldn't export coordinates to %s", toUtf8(path).c_str());
    return false;
  }
  notify("exported coordinates to Maps\\%s.txt", map.mapName.c_str());
  return true;
}

}  // namespace qor
