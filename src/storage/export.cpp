/*
 * Builds the whole export in memory: a header, then one line for each item. Both overloads go
 * through appendLine, so a snapshot and a plain item list come out in the same format. The
 * snapshot overload also counts its lines as it goes and gives up early when told to stop.
 */
#include "storage/export.h"

#include "base/log.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "storage/numbers.h"

namespace qor {
namespace {

void appendLine(std::string& text, ItemKind kind, std::string_view model, Vec4 position,
                Vec4 rotation) {
  text += kindWord(kind);
  text += ' ';
  text += model;
  for (float metres : {position.x, position.y, position.z}) {
    text += ' ';
    text += fixedText(metres, 4);
  }
  for (float degrees : {rotation.x, rotation.y, rotation.z}) {
    text += ' ';
    text += fixedText(degrees, 3);
  }
  text += '\n';
}

constexpr std::string_view header =
    "# QOR Map Editor export: kind model x y z pitch roll yaw (degrees)\n";

}  // namespace

std::string exportText(const MapSnapshot& snapshot, std::atomic<std::size_t>& lines,
                       const std::atomic<bool>& stop) {
  std::string text(header);
  text.reserve(snapshot.items.size() * 96 + header.size());
  for (const MapSnapshot::Item& item : snapshot.items) {
    appendLine(text, static_cast<ItemKind>(item.kind), snapshot.modelOf(item).name,
               item.position.vec(), item.rotation.vec());
    std::size_t done = lines.fetch_add(1, std::memory_order_relaxed) + 1;
    if (done % 1024 == 0 && stop.load(std::memory_order_relaxed)) return {};
  }
  return text;
}

std::string exportText(const std::vector<MapItem>& items) {
  std::string text(header);
  for (const MapItem& item : items) {
    appendLine(text, item.kind, item.model, item.position, item.rotation);
  }
  return text;
}

}  // namespace qor
