#include "storage/catalogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>

#include "base/log.h"
#include "base/world_extent.h"
#include "platform/os.h"
#include "storage/favourites.h"
#include "storage/files.h"
#include "storage/model_key.h"
#include "storage/model_name.h"
#include "storage/numbers.h"

namespace qor {
namespace {

// The search's view of the catalogue: each entry's model and category joined by a blank and
// lower-cased, end to end with a line feed after each, so that one pass over `text` finds a word
// in every entry at once.
struct LoweredNames {
  std::string text;
  std::vector<std::size_t> ends;  // where each entry's line feed is
};

// Filled by loadCatalogue at start-up (or setCatalogue) and kept until resetCatalogue, at detach.
// The lowered names are made with the lists; the key index is built on the first lookup.
struct CatalogueState {
  Catalogue lists;
  LoweredNames lowered;
  std::vector<std::pair<ModelKey, std::int32_t>> keyIndex;  // by key, then catalogue order
};
CatalogueState state;


std::vector<std::string>& categoriesOf(Catalogue& lists, ItemKind kind) {
  switch (kind) {
    case ItemKind::vehicle:
      return lists.vehicleClasses;
    case ItemKind::ped:
      return lists.pedClasses;
    case ItemKind::prop:
      break;
  }
  return lists.propCategories;
}

// A model list line cut at its bars, as views into the line: the first five fields (all the lists
// read) and how many there are in all.
struct Fields {
  std::array<std::string_view, 5> field;
  std::size_t count = 0;
};

Fields fieldsOf(std::string_view line) {
  Fields out;
  for (;;) {
    std::size_t bar = line.find('|');
    if (out.count < out.field.size()) out.field[out.count] = line.substr(0, bar);
    ++out.count;
    if (bar == std::string_view::npos) return out;
    line.remove_prefix(bar + 1);
  }
}

ModelKey listedKey(const Fields& fields) {
  if (fields.count >= 3) {
    if (std::optional<ModelKey> written = prefixedHexKey(fields.field[2])) return *written;
  }
  return modelKeyOf(fields.field[1]);
}

// The bytes of `word` that are `c`, as the high bit of each.
constexpr std::uint64_t bytesEqual(std::uint64_t word, char c) {
  constexpr std::uint64_t ones = 0x0101010101010101, low = ones * 0x7F;
  std::uint64_t x = word ^ ones * static_cast<unsigned char>(c);
  // A byte's high bit after this is set unless the byte is 0, with no carry between bytes.
  return ~(((x & low) + low) | x) & ~low;
}

// At least as many as the lines a LineSplitter finds in `bytes`: one more than its line feeds and
// carriage returns, counted eight bytes at a time.
std::size_t lineCount(std::string_view bytes) {
  std::size_t lines = 1, at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    std::uint64_t breaks = (bytesEqual(word, '\n') | bytesEqual(word, '\r')) >> 7;
    lines += static_cast<std::size_t>(breaks * 0x0101010101010101 >> 56);  // the eight bytes summed
  }
  for (; at < bytes.size(); ++at) lines += bytes[at] == '\n' || bytes[at] == '\r';
  return lines;
}

// A bounds number, as textToDouble reads it narrowed to a float. The lists write plain decimals
// such as -0.53, tens of thousands of them: one of at most 15 digits is its digits as a whole
// number divided by a power of ten, both exact in a double, and one division rounds correctly, so
// the result is the one textToDouble gives. Anything else goes through textToDouble.
constexpr std::uint64_t digitOf(char c) { return static_cast<std::uint64_t>(c - '0'); }

float boundsNumber(std::string_view text) {
  constexpr double powersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* at = text.data();
  const char* end = at + text.size();
  bool negative = at != end && *at == '-';
  if (negative) ++at;
  std::uint64_t digits = 0;
  const char* whole = at;
  for (; at != end && *at >= '0' && *at <= '9'; ++at) digits = digits * 10 + digitOf(*at);
  std::ptrdiff_t wholeDigits = at - whole, decimals = 0;
  bool plain = wholeDigits > 0;
  if (plain && at != end && *at == '.') {
    const char* fraction = ++at;
    for (; at != end && *at >= '0' && *at <= '9'; ++at) digits = digits * 10 + digitOf(*at);
    decimals = at - fraction;
    plain = decimals > 0;  // "5." is left to the number reader
  }
  if (!plain || at != end || wholeDigits + decimals > 15) {
    return narrowToFloat(textToDouble(text));
  }
  double value = static_cast<double>(digits) / powersOfTen[decimals];
  return narrowToFloat(negative ? -value : value);
}

// Hashes a category given as a string or a view alike, so a line's category is looked up without
// making a string of it first.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// A list of names no map could hold says so for the first few; the rest are counted.
constexpr std::size_t namesLoggedPerList = 10;

std::string_view listFileOf(ItemKind kind) {
  switch (kind) {
    case ItemKind::vehicle:
      return "vehicles.txt";
    case ItemKind::ped:
      return "peds.txt";
    case ItemKind::prop:
      break;
  }
  return "props.txt";
}

// One model list read into `into`, line by line as `next` hands the lines out; each line stays
// where it is until the list is read. `source` names the list in the log.
template <typename NextLine>
void readModelLines(NextLine next, ItemKind kind, Catalogue& into, std::string_view source) {
  if (source.empty()) source = listFileOf(kind);
  std::vector<std::string>& categories = categoriesOf(into, kind);
  // Hashed, so a list of thousands of categories still reads in one pass.
  std::unordered_set<std::string, TextHash, std::equal_to<>> known(categories.begin(),
                                                                   categories.end());
  std::optional<std::string_view> previous;  // the category of the line before, known by then
  std::size_t number = 0, leftOut = 0;
  for (std::string_view line; next(line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    Fields fields = fieldsOf(line);
    if (fields.count < 2) continue;
    // A map saved with it would not read back as it was, nor would favourites.txt.
    if (std::string_view fault = modelNameFault(fields.field[1]); !fault.empty()) {
      if (++leftOut <= namesLoggedPerList) {
        log("%.*s:%zu: model \"%s\" left out: its name %.*s", static_cast<int>(source.size()),
            source.data(), number, shownName(fields.field[1]).c_str(),
            static_cast<int>(fault.size()), fault.data());
      }
      continue;
    }
    CatalogueEntry& entry = into.entries.emplace_back();
    entry.category = fields.field[0];
    entry.model = fields.field[1];
    entry.kind = kind;
    if (kind == ItemKind::prop) {
      entry.key = modelKeyOf(entry.model);
      if (fields.count >= 5) {
        entry.boundsMin = boundsOf(fields.field[3]);
        entry.boundsMax = boundsOf(fields.field[4]);
        entry.hasBounds = plausibleBox(entry.boundsMin, entry.boundsMax);
        if (!entry.hasBounds) entry.boundsMin = entry.boundsMax = Vec4{};
      }
    } else {
      entry.key = listedKey(fields);
    }
    // The lists run category by category: most lines have the one before's.
    if (fields.field[0] != previous && !known.contains(fields.field[0])) {
      known.emplace(fields.field[0]);
      categories.emplace_back(fields.field[0]);
    }
    previous = fields.field[0];
  }
  if (leftOut > namesLoggedPerList) {
    log("%.*s: %zu more models left out, their names as unfit as those above",
        static_cast<int>(source.size()), source.data(), leftOut - namesLoggedPerList);
  }
}

void buildKeyIndex() {
  const std::vector<CatalogueEntry>& entries = state.lists.entries;
  state.keyIndex.clear();
  state.keyIndex.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    state.keyIndex.emplace_back(entries[i].key, static_cast<std::int32_t>(i));
  }
  std::sort(state.keyIndex.begin(), state.keyIndex.end());
}

// foldAscii over the whole text, eight bytes at a time.
void foldInPlace(std::string& text) {
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    word = foldAsciiWord(word);
    std::memcpy(text.data() + at, &word, 8);
  }
  for (; at < text.size(); ++at) text[at] = foldAscii(text[at]);
}

void buildLoweredNames() {
  LoweredNames& lowered = state.lowered;
  lowered = LoweredNames{};
  std::size_t size = 0;
  for (const CatalogueEntry& entry : state.lists.entries) {
    size += entry.model.size() + entry.category.size() + 2;
  }
  lowered.text.reserve(size);
  lowered.ends.reserve(state.lists.entries.size());
  for (const CatalogueEntry& entry : state.lists.entries) {
    lowered.text.append(entry.model).append(1, ' ').append(entry.category);
    lowered.ends.push_back(lowered.text.size());
    lowered.text.push_back('\n');
  }
  foldInPlace(lowered.text);  // the blanks and line feeds between the names stay as they are
}

std::string_view loweredName(std::size_t index) {
  std::size_t start = index == 0 ? 0 : state.lowered.ends[index - 1] + 1;
  return std::string_view(state.lowered.text).substr(start, state.lowered.ends[index] - start);
}

// A query folded and cut up once: its alternatives' words, as views into `folded`.
struct SplitQuery {
  std::string folded;
  std::vector<std::string_view> words;       // alternative after alternative
  std::vector<std::size_t> alternativeEnds;  // one past each alternative's last word; none for
                                             // an alternative without words, which matches nothing
};

void splitQuery(std::string_view query, SplitQuery& into) {
  into.folded = toLowerAscii(query);
  std::string_view rest = into.folded;
  for (;;) {
    std::size_t bar = rest.find('|');
    std::string_view alternative = rest.substr(0, bar);
    std::size_t first = into.words.size();
    for (;;) {
      std::size_t blank = alternative.find(' ');
      std::string_view word = alternative.substr(0, blank);
      // The words are cut at blanks, so trimming leaves only the other blanks to take off.
      std::size_t begin = word.find_first_not_of(" \t\r\n");
      if (begin != std::string_view::npos) {
        std::size_t end = word.find_last_not_of(" \t\r\n");
        into.words.push_back(word.substr(begin, end - begin + 1));
      }
      if (blank == std::string_view::npos) break;
      alternative.remove_prefix(blank + 1);
    }
    if (into.words.size() > first) into.alternativeEnds.push_back(into.words.size());
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
}

bool holdsAll(std::string_view name, std::span<const std::string_view> words) {
  for (std::string_view word : words) {
    if (name.find(word) == std::string_view::npos) return false;
  }
  return true;
}

// Marks the entries of `kind` that hold every one of `words`. One word (the longest, which
// leaves the fewest entries to check) is looked for through the whole text; each entry it is found
// in is then checked for all the words in its own name, which also turns down a find that runs
// over into the next entry.
void markAlternative(std::span<const std::string_view> words, ItemKind kind,
                     std::vector<std::uint8_t>& marked) {
  const std::vector<CatalogueEntry>& entries = state.lists.entries;
  std::string_view lead = words[0];
  for (std::string_view word : words) {
    if (word.size() > lead.size()) lead = word;
  }
  std::string_view text = state.lowered.text;
  const std::vector<std::size_t>& ends = state.lowered.ends;
  std::size_t e = 0;
  for (std::size_t at = text.find(lead); at != std::string_view::npos;) {
    while (ends[e] < at) ++e;
    if (!marked[e] && entries[e].kind == kind && holdsAll(loweredName(e), words)) marked[e] = 1;
    at = text.find(lead, ends[e] + 1);
  }
}

}  // namespace

const std::vector<CatalogueEntry>& catalogue() { return state.lists.entries; }
const std::vector<std::string>& propCategories() { return state.lists.propCategories; }
const std::vector<std::string>& vehicleClasses() { return state.lists.vehicleClasses; }
const std::vector<std::string>& pedClasses() { return state.lists.pedClasses; }

Vec4 boundsOf(std::string_view field) {
  constexpr std::size_t none = std::string_view::npos;
  std::size_t first = field.find(',');
  std::size_t second = first == none ? none : field.find(',', first + 1);
  if (second == none || field.find(',', second + 1) != none) return Vec4{};
  return Vec4{boundsNumber(field.substr(0, first)),
              boundsNumber(field.substr(first + 1, second - first - 1)),
              boundsNumber(field.substr(second + 1)), 0};
}

void readModelList(const std::vector<std::string>& lines, ItemKind kind, Catalogue& into,
                   std::string_view source) {
  auto line = lines.begin();
  readModelLines(
      [&](std::string_view& out) {
        if (line == lines.end()) return false;
        out = *line++;
        return true;
      },
      kind, into, source);
}

namespace {

// readModelText into entries with room for every line of `bytes` already; the bytes are text,
// UTF-16 decoded.
void readModelTextInRoom(std::string_view bytes, ItemKind kind, Catalogue& into,
                         std::string_view source) {
  LineSplitter split(bytes);
  readModelLines([&](std::string_view& out) { return split.next(out); }, kind, into, source);
}

}  // namespace

void readModelText(std::string_view bytes, ItemKind kind, Catalogue& into,
                   std::string_view source) {
  std::string decoded;
  if (startsUtf16(bytes)) {
    decoded = bytes;
    decodeUtf16File(decoded);
    bytes = decoded;
  }
  // One entry per line at most: room for them all, so the entries are never moved while reading.
  into.entries.reserve(into.entries.size() + lineCount(bytes));
  readModelTextInRoom(bytes, kind, into, source);
}

bool categoryLess(std::string_view a, std::string_view b) {
  constexpr std::string_view last = "Everything Else";
  if (a == last) return false;
  if (b == last) return true;
  return a < b;  // char_traits<char> compares as unsigned bytes
}

void sortCategories(Catalogue& lists) {
  std::sort(lists.propCategories.begin(), lists.propCategories.end(),
            [](const std::string& a, const std::string& b) { return categoryLess(a, b); });
}

Catalogue readCatalogue(const std::u16string& folder) {
  const std::pair<const char16_t*, ItemKind> files[] = {
      {u"props.txt", ItemKind::prop},
      {u"vehicles.txt", ItemKind::vehicle},
      {u"peds.txt", ItemKind::ped}};
  std::string bytes[3];
  std::size_t lines = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!readTextFile(folder + files[i].first, bytes[i])) bytes[i].clear();  // no lines
    lines += lineCount(bytes[i]);
  }
  // Room for all three lists at once, so the props are not moved when the vehicles come.
  Catalogue lists;
  lists.entries.reserve(lines);
  for (std::size_t i = 0; i < 3; ++i) {
    std::string path = toUtf8(folder + files[i].first);
    readModelTextInRoom(bytes[i], files[i].second, lists, path);
  }
  sortCategories(lists);
  return lists;
}

void setCatalogue(Catalogue lists) {
  state.lists = std::move(lists);
  buildLoweredNames();
  state.keyIndex.clear();  // a new catalogue of the same size must not keep the old index
}

void resetCatalogue() { state = CatalogueState{}; }

void loadCatalogue() {
  setCatalogue(readCatalogue(dataFolder()));
  loadFavourites();
  log("catalogue: %zu models (%zu prop categories), %zu favourites", state.lists.entries.size(),
      state.lists.propCategories.size(), favourites().size());
  if (!state.lists.entries.empty()) return;
  // Which of the two is missing decides what the user is to do.
  std::u16string folder = dataFolder();
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  if (os::pathKind(folder) == os::PathKind::folder) {
    notify("no model lists found: QORMapEditor\\ has no props.txt, vehicles.txt or peds.txt "
           "(qor-tool list makes them, see INSTALL.txt)");
  } else {
    notify("no model lists found: copy the QORMapEditor folder next to QORMapEditor.asi");
  }
}

std::int32_t findCatalogueIndex(ModelKey key) {
  if (state.keyIndex.size() != state.lists.entries.size()) buildKeyIndex();
  auto found = std::lower_bound(state.keyIndex.begin(), state.keyIndex.end(), key,
                                [](const std::pair<ModelKey, std::int32_t>& pair, ModelKey wanted) {
                                  return pair.first < wanted;
                                });
  return found != state.keyIndex.end() && found->first == key ? found->second : -1;
}

bool entryMatches(const CatalogueEntry& entry, std::string_view query) {
  std::string haystack = toLowerAscii(entry.model + " " + entry.category);
  for (const std::string& alternative : splitText(toLowerAscii(query), '|')) {
    bool anyWord = false, allFound = true;
    for (const std::string& piece : splitText(alternative, ' ')) {
      std::string word = trimText(piece);
      if (word.empty()) continue;
      anyWord = true;
      if (haystack.find(word) == std::string::npos) {
        allFound = false;
        break;
      }
    }
    if (anyWord && allFound) return true;
  }
  return false;
}

std::vector<std::int32_t> searchCatalogue(std::string_view query, ItemKind kind,
                                          std::size_t limit) {
  std::vector<std::int32_t> found;
  SplitQuery split;
  splitQuery(query, split);
  if (split.alternativeEnds.empty() || limit == 0) return found;
  std::vector<std::uint8_t> marked(state.lists.entries.size(), 0);
  std::size_t first = 0;
  for (std::size_t end : split.alternativeEnds) {
    markAlternative(std::span(split.words).subspan(first, end - first), kind, marked);
    first = end;
  }
  for (std::size_t e = 0; e < marked.size() && found.size() < limit; ++e) {
    if (marked[e]) found.push_back(static_cast<std::int32_t>(e));
  }
  return found;
}

}  // namespace qor
