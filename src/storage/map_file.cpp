#include "storage/map_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/log.h"
#include "base/version.h"
#include "base/world_extent.h"
#include "storage/files.h"
#include "storage/model_key.h"
#include "storage/model_name.h"
#include "storage/numbers.h"

namespace qor {
namespace {

// --- writing ---------------------------------------------------------------------------------

// One attribute, a blank before it. Numbers go through fixedText, in the C locale's form whatever
// locale the game has set; texts are written byte for byte, escaped in no way.
void attribute(std::string& line, std::string_view name, std::string_view value) {
  line += ' ';
  line += name;
  line += "=\"";
  line += value;
  line += '"';
}
void attribute(std::string& line, std::string_view name, float value, int decimals) {
  line += ' ';
  line += name;
  line += "=\"";
  appendFixedText(line, static_cast<double>(value), decimals);
  line += '"';
}
void attribute(std::string& line, std::string_view name, std::uint8_t flag) {
  attribute(line, name, std::to_string(flag));
}

// The names of the models a map could not hold as written, which went in as their keys.
struct KeyedNames {
  std::size_t count = 0;
  std::string first;  // the first of them, as written in the document
};

// The model attribute's value: the name, or, for a name no map file can hold as written (one read
// from a file written by hand, say), the key in its 0x form, as a world object of no known name
// is written. The key attribute beside it is the same key, so the item reads back as it was.
std::string_view writtenModel(std::string_view model, ModelKey key, std::string& keyed,
                              KeyedNames& names) {
  if (modelNameFault(model).empty()) return model;
  if (names.count++ == 0) names.first = std::string(model);
  keyed = keyText(key);
  return keyed;
}

// The lines are as long as their names make them: a line cut at a fixed size would lose its end
// and swallow the line after it, and with it the next item.
// The world's rule on the way out too, so the file holds no number the editor would read
// otherwise: a coordinate that is no number is written as 0 (no edit ever leaves one), a place
// beyond the world at its edge, a turn within a half turn, a hide within its widths.
Vec4 writtenPlace(Vec4 p) {
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  return keptInsideWorld(Vec4{finite(p.x), finite(p.y), finite(p.z), 0});
}

float writtenRadius(float radius) {
  constexpr float narrowestWritten = 0.01f;  // what "%.2f" still writes as more than 0
  return std::isfinite(radius) ? std::clamp(radius, narrowestWritten, widestHide) : 1.5f;
}

void appendHide(std::string& text, std::string_view model, ModelKey key, Vec4 position,
                float radius, KeyedNames& names) {
  std::string keyed;
  position = writtenPlace(position);
  radius = writtenRadius(radius);
  text += "  <Hide";
  attribute(text, "model", writtenModel(model, key, keyed, names));
  attribute(text, "key", keyText(key));
  attribute(text, "x", position.x, 4);
  attribute(text, "y", position.y, 4);
  attribute(text, "z", position.z, 4);
  attribute(text, "radius", radius, 2);
  text += "/>\n";
}

void appendItem(std::string& text, const MapSnapshot::Item& item,
                const MapSnapshot::Model& model, KeyedNames& names) {
  const Vec4 place = writtenPlace(item.position.vec());
  const Vec4 turn = keptRotation(item.rotation.vec());
  std::string keyed;
  text += "  <Item";
  attribute(text, "kind", kindWord(static_cast<ItemKind>(item.kind)));
  attribute(text, "model", writtenModel(model.name, model.key, keyed, names));
  attribute(text, "key", keyText(model.key));
  attribute(text, "x", place.x, 4);
  attribute(text, "y", place.y, 4);
  attribute(text, "z", place.z, 4);
  attribute(text, "pitch", turn.x, 3);
  attribute(text, "roll", turn.y, 3);
  attribute(text, "yaw", turn.z, 3);
  attribute(text, "frozen", static_cast<std::uint8_t>(item.frozen));
  attribute(text, "collision", static_cast<std::uint8_t>(item.collision));
  attribute(text, "visible", static_cast<std::uint8_t>(item.visible));
  attribute(text, "invincible", static_cast<std::uint8_t>(item.invincible));
  text += "/>\n";
}

// --- reading ---------------------------------------------------------------------------------

// The attributes an element reads, and the longest of their names.
constexpr std::size_t longestName = 10;
constexpr const auto& itemNames = mapItemAttributes;
// Indexes into itemNames and hideNames.
enum ItemAttribute : std::size_t {
  itemKind, itemModel, itemKey, itemX, itemY, itemZ, itemPitch, itemRoll, itemYaw,
  itemFrozen, itemCollision, itemVisible, itemInvincible
};
constexpr const auto& hideNames = mapHideAttributes;
enum HideAttribute : std::size_t { hideModel, hideKey, hideX, hideY, hideZ, hideRadius };
constexpr std::array<std::string_view, 1> rootNames = {"name"};
constexpr std::array<std::string_view, 1> countNames = {"items"};

// The one-pass search below relies on this.
template <std::size_t count>
constexpr bool shortNamesWithoutBlanks(const std::array<std::string_view, count>& names) {
  for (std::string_view name : names) {
    if (name.empty() || name.size() > longestName || name.find(' ') != std::string_view::npos) return false;
  }
  return true;
}
static_assert(shortNamesWithoutBlanks(itemNames) && shortNamesWithoutBlanks(hideNames) &&
              shortNamesWithoutBlanks(rootNames) && shortNamesWithoutBlanks(countNames));

// values[i] = the text between the double quotes after the first " names[i]=\"" of the line,
// searched in one piece (so x is never found inside an attribute whose name merely ends in x);
// empty when absent or when the value has no closing quote on the line. One pass over the line's
// "=\"": the name searched for at each is the text back to the blank before it, since no name
// holds a blank, so the first "=\"" whose name matches is that name's first occurrence.
template <std::size_t count>
void findAttributes(std::string_view line, const std::array<std::string_view, count>& names,
                    std::array<std::string_view, count>& values) {
  values = {};
  std::array<bool, count> found{};
  std::size_t left = count;
  const char* data = line.data();
  const std::size_t size = line.size();
  for (std::size_t at = 0; left > 0 && at < size;) {
    const void* hit = std::memchr(data + at, '=', size - at);
    if (!hit) break;
    std::size_t equals = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    at = equals + 1;
    if (at >= size || data[at] != '"') continue;
    std::size_t start = equals;
    while (start > 0 && data[start - 1] != ' ' && equals - start < longestName) --start;
    if (start == 0 || data[start - 1] != ' ') continue;
    std::string_view name(data + start, equals - start);
    for (std::size_t i = 0; i < count; ++i) {
      if (found[i] || names[i] != name) continue;
      found[i] = true;
      --left;
      std::size_t open = at + 1;
      const void* close = open < size ? std::memchr(data + open, '"', size - open) : nullptr;
      if (close) values[i] = line.substr(open, static_cast<std::size_t>(static_cast<const char*>(close) - (data + open)));
      break;
    }
  }
}

// A text that is only a short decimal, such as the writer's -12.3456: at most 15 digits make a
// whole number below 2^53 and a power of ten below 1e23, both exact in a double, so their
// quotient is rounded once, exactly as strtod rounds the text. False for anything else.
bool shortDecimal(std::string_view text, double& value) {
  static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  std::uint64_t whole = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c >= '0' && c <= '9') {
      if (++digits > 15) return false;
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  value = static_cast<double>(whole) / powersOfTen[decimals];
  if (text[0] == '-') value = -value;
  return true;
}

// The C-locale text-to-double of the longest number the text starts with, 0 for none.
double textNumber(std::string_view text) {
  if (double value; shortDecimal(text, value)) return value;
  return textToDouble(text);
}

float number(std::string_view text, float fallback) { return mapFileNumber(text, fallback); }

// Any number but 0 is true; a NaN too.
std::uint8_t flag(std::string_view text, bool fallback) {
  return number(text, fallback ? 1.0f : 0.0f) != 0.0f ? 1 : 0;
}

ItemKind kindFromText(std::string_view text) {
  if (text == "vehicle") return ItemKind::vehicle;
  if (text == "ped") return ItemKind::ped;
  return ItemKind::prop;
}

// How many of x, y, z differ (a NaN differs from itself).
std::size_t changedLanes(Vec4 a, Vec4 b) {
  return std::size_t{!(a.x == b.x)} + std::size_t{!(a.y == b.y)} + std::size_t{!(a.z == b.z)};
}

// A place read: false when a coordinate is no finite number; else brought inside the world, each
// coordinate that moved counted.
bool keepPlace(Vec4& place, MapFileContents& out) {
  if (!finitePlace(place)) return false;
  Vec4 kept = keptInsideWorld(place);
  out.numbersSetRight += changedLanes(kept, place);
  place = kept;
  return true;
}

void readItem(std::string_view line, MapFileContents& out) {
  std::array<std::string_view, itemNames.size()> a;
  findAttributes(line, itemNames, a);
  MapItem item;
  item.kind = kindFromText(a[itemKind]);
  item.model = std::string(a[itemModel]);
  std::optional<ModelKey> written = prefixedHexKey(a[itemKey]);
  item.key = written ? *written : modelKeyOf(item.model);
  if (item.key == 0) return;
  // A name no map file can hold as written is the model's key, as the writer writes it.
  if (!modelNameFault(item.model).empty()) item.model = keyText(item.key);
  item.position = Vec4{number(a[itemX], 0), number(a[itemY], 0), number(a[itemZ], 0), 0};
  if (!keepPlace(item.position, out)) {
    ++out.itemsLeftOut;
    return;
  }
  item.rotation = Vec4{number(a[itemPitch], 0), number(a[itemRoll], 0), number(a[itemYaw], 0), 0};
  Vec4 kept = keptRotation(item.rotation);
  out.numbersSetRight += changedLanes(kept, item.rotation);
  item.rotation = kept;
  item.frozen = flag(a[itemFrozen], true);
  item.collision = flag(a[itemCollision], true);
  item.visible = flag(a[itemVisible], true);
  item.invincible = flag(a[itemInvincible], false);
  out.items.push_back(std::move(item));
}

void readHide(std::string_view line, MapFileContents& out) {
  std::array<std::string_view, hideNames.size()> a;
  findAttributes(line, hideNames, a);
  HiddenObject hide;
  hide.key = textToHexKey(a[hideKey]);
  if (hide.key == 0) return;
  hide.model = std::string(a[hideModel]);
  if (!modelNameFault(hide.model).empty()) hide.model = keyText(hide.key);
  hide.position = Vec4{number(a[hideX], 0), number(a[hideY], 0), number(a[hideZ], 0), 0};
  hide.radius = number(a[hideRadius], 1.5f);
  if (!keepPlace(hide.position, out) || !(hide.radius > 0)) {  // a NaN radius too
    ++out.hidesLeftOut;
    return;
  }
  if (hide.radius > widestHide) {
    hide.radius = widestHide;
    ++out.numbersSetRight;
  }
  out.hides.push_back(std::move(hide));
}

// The fewest bytes a line takes to yield an item, its line feed counted: " model=\"<Item\"" is 14.
constexpr std::size_t shortestItemLine = 15;

// The item count the root line announces, as room to reserve, so a big map's items are built in
// place instead of moved each time the list grows. The writer puts the root on the second line;
// a root further down, or a count that is not plain digits, gives no hint. Never trusted beyond
// what the text can hold, so a file that lies asks for no more than its size allows.
std::size_t announcedItems(std::string_view text) {
  const std::size_t most = text.size() / shortestItemLine + 1;
  LineSplitter lines(text);
  std::string_view line;
  for (int i = 0; i < 3 && lines.next(line); ++i) {
    if (line.find("<QORMap") == std::string_view::npos) continue;
    std::array<std::string_view, 1> count;
    findAttributes(line, countNames, count);
    std::size_t items = 0;
    for (char c : count[0]) {
      if (c < '0' || c > '9') return 0;
      items = items * 10 + static_cast<std::size_t>(c - '0');
      if (items >= most) return most;
    }
    return items;
  }
  return 0;
}

}  // namespace

std::string worldRuleReport(const MapFileContents& contents) {
  if (contents.numbersSetRight == 0 && contents.itemsLeftOut == 0 && contents.hidesLeftOut == 0) {
    return {};
  }
  auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return count(contents.numbersSetRight, "number", "numbers") + " set right, " +
         count(contents.itemsLeftOut, "item", "items") + " and " +
         count(contents.hidesLeftOut, "hide", "hides") + " left out";
}

float mapFileNumber(std::string_view text, float fallback) {
  return text.empty() ? fallback : narrowToFloat(textNumber(text));
}

std::string writeMapXml(const MapSnapshot& snapshot, MapWriteNote& note,
                        const std::atomic<bool>* stop) {
  // The editor's map names are sanitized already; this keeps the root well-formed for any other.
  note.mapName = sanitizeMapName(snapshot.mapName);
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QORMap version=\"1\"";
  attribute(text, "name", note.mapName);
  attribute(text, "game", std::string("Kelvane ") + knownGameBuildName);
  attribute(text, "items", std::to_string(snapshot.items.size()));
  text += ">\n";
  // Close to the final size, so a big map's text is not copied each time it grows.
  text.reserve(text.size() + snapshot.items.size() * 230 + snapshot.hides.size() * 130 + 16);
  KeyedNames keyed;
  std::size_t done = 0;
  for (const MapSnapshot::Item& item : snapshot.items) {
    appendItem(text, item, snapshot.modelOf(item), keyed);
    if (++done % 1024 == 0) {
      note.itemsWritten.store(done, std::memory_order_relaxed);
      if (stop && stop->load(std::memory_order_relaxed)) return {};
    }
  }
  note.itemsWritten.store(done, std::memory_order_relaxed);
  for (const MapSnapshot::Hide& hide : snapshot.hides) {
    const MapSnapshot::Model& model = snapshot.modelOf(hide);
    appendHide(text, model.name, model.key, hide.position.vec(), hide.radius, keyed);
  }
  text += "</QORMap>\n";
  note.keyedCount = keyed.count;
  note.firstKeyed = keyed.first;
  return text;
}

void logMapWriteNote(const MapWriteNote& note) {
  if (note.keyedCount == 0) return;
  log("map %s: %zu models written by their keys, as no map file can hold their names as "
      "written; the first, \"%s\", %s", note.mapName.c_str(), note.keyedCount,
      shownName(note.firstKeyed).c_str(), std::string(modelNameFault(note.firstKeyed)).c_str());
}

std::string writeMapXml(const MapDocument& document) {
  MapWriteNote note;
  MapSnapshot snapshot = snapshotMap(document);
  std::string text = writeMapXml(snapshot, note);
  recycleSnapshot(std::move(snapshot));
  logMapWriteNote(note);
  return text;
}

std::string writeMapXml() { return writeMapXml(mapDocument()); }

namespace {

// Windows opens these names as devices in any folder, whatever the letter case and whatever
// follows the first dot, trailing blanks and dots included: a map saved as con.xml would go to
// the console. The length of the device word at the front of `name`, 0 when there is none.
std::size_t deviceWordLength(std::string_view name) {
  std::string_view word = name.substr(0, name.find('.'));
  while (word.ends_with(' ')) word.remove_suffix(1);
  std::string folded = toLowerAscii(word);
  for (std::string_view device : {"con", "prn", "aux", "nul"}) {
    if (folded == device) return word.size();
  }
  bool numbered = folded.size() == 4 && (folded.starts_with("com") || folded.starts_with("lpt"));
  return numbered && folded[3] >= '1' && folded[3] <= '9' ? word.size() : 0;
}

// The name's bytes a file name may hold, trimmed.
std::string keptCharacters(std::string_view name) {
  std::string kept;
  for (char c : name) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == ' ' || c == '-' || c == '.' || c == '_';
    if (allowed) kept += c;
  }
  return trimText(kept);
}

}  // namespace

bool isAutosaveFile(std::string_view fileName) { return sameNoCase(fileName, autosaveFileName); }

bool namesTheAutosave(std::string_view name) {
  return isAutosaveFile(keptCharacters(name) + ".xml");
}

void notifyAutosaveNameTaken(std::string_view name) {
  notify("Autosave is the autosave's file name: the map is named %.*s",
         static_cast<int>(name.size()), name.data());
}

std::string sanitizeMapName(std::string_view name) {
  std::string kept = keptCharacters(name);
  if (std::size_t device = deviceWordLength(kept)) kept.insert(device, 1, '_');
  if (isAutosaveFile(kept + ".xml")) kept += " 2";
  return kept.empty() ? "untitled" : kept;
}

bool readMapLine(std::string_view line, MapFileContents& out) {
  bool root = false, item = false, hide = false;
  const char* data = line.data();
  for (std::size_t at = 0; at < line.size();) {
    const void* hit = std::memchr(data + at, '<', line.size() - at);
    if (!hit) break;
    at = static_cast<std::size_t>(static_cast<const char*>(hit) - data) + 1;
    std::string_view rest = line.substr(at);
    root = root || rest.starts_with("QORMap");
    item = item || rest.starts_with("Item");
    hide = hide || rest.starts_with("Hide");
  }
  if (root) {
    std::array<std::string_view, 1> name;
    findAttributes(line, rootNames, name);
    out.name = std::string(name[0]);
  }
  if (item) readItem(line, out);
  if (hide) readHide(line, out);
  return root;
}

// The lines are views into the text, so a big map is read without a string per line.
MapFileRead readMapText(std::string_view text, MapFileContents& out) {
  out = MapFileContents{};
  out.items.reserve(announcedItems(text));
  bool anyLine = false, root = false;
  LineSplitter lines(text);
  for (std::string_view line; lines.next(line);) {
    anyLine = true;
    root = readMapLine(line, out) || root;
  }
  if (!anyLine) return {MapFileFault::unreadable};
  return {root ? MapFileFault::none : MapFileFault::notAMap};
}

MapFileRead readMapFile(const std::u16string& path, MapFileContents& out) {
  os::ReadResult result;
  MapFileRead read = readMapFileQuietly(path, out, result);
  reportRead(path, result);
  return read;
}

MapFileRead readMapFileQuietly(const std::u16string& path, MapFileContents& out,
                               os::ReadResult& result) {
  std::string bytes;
  result = os::readFile(path, bytes);
  if (result != os::ReadResult::ok) {
    out = MapFileContents{};
    return {MapFileFault::unreadable};
  }
  return readMapText(bytes, out);
}

}  // namespace qor
