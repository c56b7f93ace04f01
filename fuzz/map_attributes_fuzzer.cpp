// The map file reader on any text, the input read as a map file. Its one-pass attribute search and
// its shortcut for plain decimals are checked against the format written out the slow way: each
// line of readLines searched with find for " name=\"", numbers by the C library's strtod and
// strtoull. The file reader and the reader of text in memory must agree with it and with each other.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/world_extent.h"
#include "fuzz_input.h"
#include "storage/map_file.h"
#include "storage/model_key.h"
#include "storage/model_name.h"
#include "storage/numbers.h"

namespace {

using qor::fuzz::require;

// The blank in front of the name keeps a search for "x" from matching inside a longer attribute
// name that ends in x. In <Item key="0x1F"/> the needle for key is found at 5, the value starts at
// 11 and its quote stands at 15, which gives 0x1F. The result points into the line, so the line
// must outlive it.
std::string_view attributeText(std::string_view line, std::string_view name) {
  std::string needle = " " + std::string(name) + "=\"";
  std::size_t at = line.find(needle);
  if (at == std::string_view::npos) return {};
  std::size_t start = at + needle.size();
  std::size_t end = line.find('"', start);
  // A value whose closing quote is missing on this line counts as absent, so callers take their
  // default.
  return end == std::string_view::npos ? std::string_view() : line.substr(start, end - start);
}

// The default stands in only for an absent or empty value. Text that holds no number, such as
// "abc", gives 0, because strtod does. The copy into a string gives strtod the terminator a view
// lacks.
float number(std::string_view line, std::string_view name, float fallback) {
  std::string text(attributeText(line, name));
  return text.empty() ? fallback : qor::narrowToFloat(std::strtod(text.c_str(), nullptr));
}

// The default travels through number as 1 or 0. A value of "true" therefore reads as 0, since it
// holds no digits, while "2" reads as 1.
std::uint8_t flag(std::string_view line, std::string_view name, bool fallback) {
  return number(line, name, fallback ? 1.0f : 0.0f) != 0.0f ? 1 : 0;
}

// Base 16 takes the digits with or without 0x, so "0x1F" and "1F" both give 31. Empty text gives
// 0, which the callers treat as no key.
ModelKey hex(std::string_view text) { return std::strtoull(std::string(text).c_str(), nullptr, 16); }

// The format's reader, step by step.
qor::MapFileContents asFormatSays(const std::vector<std::string>& lines, bool& root) {
  qor::MapFileContents out;
  root = false;
  for (const std::string& line : lines) {
    if (line.find("<QORMap") != std::string::npos) {
      out.name = attributeText(line, "name");
      root = true;
    }
    if (line.find("<Item") != std::string::npos) {
      qor::MapItem item;
      std::string_view kind = attributeText(line, "kind");
      item.kind = kind == "vehicle" ? ItemKind::vehicle : kind == "ped" ? ItemKind::ped : ItemKind::prop;
      item.model = attributeText(line, "model");
      std::string_view key = attributeText(line, "key");
      item.key = key.size() >= 2 && key.starts_with("0x") ? hex(key) : qor::modelKeyOf(item.model);
      item.position = Vec4{number(line, "x", 0), number(line, "y", 0), number(line, "z", 0), 0};
      item.rotation = Vec4{number(line, "pitch", 0), number(line, "roll", 0), number(line, "yaw", 0), 0};
      item.frozen = flag(line, "frozen", true);
      item.collision = flag(line, "collision", true);
      item.visible = flag(line, "visible", true);
      item.invincible = flag(line, "invincible", false);
      // The world's rule: no place that is no number, none beyond the world, turns wrapped; a
      // name no map file can hold is the model's key.
      if (item.key != 0 && qor::finitePlace(item.position)) {
        if (!qor::modelNameFault(item.model).empty()) item.model = qor::keyText(item.key);
        item.position = qor::keptInsideWorld(item.position);
        item.rotation = qor::keptRotation(item.rotation);
        out.items.push_back(item);
      }
    }
    if (line.find("<Hide") != std::string::npos) {
      qor::HiddenObject hide;
      hide.model = attributeText(line, "model");
      hide.key = hex(attributeText(line, "key"));
      hide.position = Vec4{number(line, "x", 0), number(line, "y", 0), number(line, "z", 0), 0};
      hide.radius = number(line, "radius", 1.5f);
      if (hide.key != 0 && qor::finitePlace(hide.position) && hide.radius > 0) {
        if (!qor::modelNameFault(hide.model).empty()) hide.model = qor::keyText(hide.key);
        hide.position = qor::keptInsideWorld(hide.position);
        hide.radius = std::min(hide.radius, qor::widestHide);
        out.hides.push_back(hide);
      }
    }
  }
  return out;
}

// Bit for bit, so a zero of the wrong sign shows (it would save as -0.0000); NaNs of any payload
// are one.
bool same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool same(const Vec4& a, const Vec4& b) {
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w);
}

bool same(const qor::MapFileContents& a, const qor::MapFileContents& b) {
  if (a.name != b.name || a.items.size() != b.items.size() || a.hides.size() != b.hides.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const qor::MapItem& x = a.items[i];
    const qor::MapItem& y = b.items[i];
    // The last checks look at the first argument alone: fields the file format does not set must
    // keep their empty values. The result under test therefore goes first.
    if (x.kind != y.kind || x.model != y.model || x.key != y.key || !same(x.position, y.position) ||
        !same(x.rotation, y.rotation) || x.frozen != y.frozen || x.collision != y.collision ||
        x.visible != y.visible || x.invincible != y.invincible || x.id != 0 || x.adopted != 0 ||
        !x.entity.isZero() || !same(x.homePosition, Vec4{})) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.hides.size(); ++i) {
    const qor::HiddenObject& x = a.hides[i];
    const qor::HiddenObject& y = b.hides[i];
    if (x.model != y.model || x.key != y.key || !same(x.position, y.position) || !same(x.radius, y.radius)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = qor::fuzz::mapLinesOf(data, size);
  qor::MapFileContents fromFile, fromText;
  qor::MapFileRead fileRead = qor::readMapFile(qor::toUtf16(qor::fuzz::inputPath()), fromFile);
  qor::MapFileRead textRead =
      qor::readMapText(std::string_view(reinterpret_cast<const char*>(data), size), fromText);
  bool root = false;
  qor::MapFileContents expected = asFormatSays(lines, root);
  qor::MapFileFault fault = lines.empty() ? qor::MapFileFault::unreadable
                            : root        ? qor::MapFileFault::none
                                          : qor::MapFileFault::notAMap;
  require(fileRead.fault == fault, "readMapFile takes a file with a root line, and only that, as a map");
  require(textRead.fault == fileRead.fault, "readMapText says what readMapFile says");
  require(same(fromFile, expected), "readMapFile reads what the format says");
  require(same(fromText, fromFile), "readMapText reads what readMapFile reads");
  return 0;
}
