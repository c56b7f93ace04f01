#include "storage/catalogue.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/log.h"
#include "storage/favourites.h"
#include "storage/files.h"
#include "storage/model_key.h"
#include "storage/numbers.h"

namespace qor {
namespace {

// Filled by loadCatalogue at start-up (or setCatalogue) and kept until resetCatalogue, at detach.
// The key index is built on the first lookup.
struct CatalogueState {
  Catalogue lists;
  std::vector<std::pair<ModelKey, std::int32_t>> keyIndex;  // by key, then catalogue order
};
CatalogueState state;

ModelKey listedKey(const std::vector<std::string>& fields) {
  if (fields.size() >= 3) {
    if (std::optional<ModelKey> written = prefixedHexKey(fields[2])) return *written;
  }
  return modelKeyOf(fields[1]);
}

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

void buildKeyIndex() {
  const std::vector<CatalogueEntry>& entries = state.lists.entries;
  state.keyIndex.clear();
  state.keyIndex.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    state.keyIndex.emplace_back(entries[i].key, static_cast<std::int32_t>(i));
  }
  std::sort(state.keyIndex.begin(), state.keyIndex.end());
}

}  // namespace

const std::vector<CatalogueEntry>& catalogue() { return state.lists.entries; }
const std::vector<std::string>& propCategories() { return state.lists.propCategories; }
const std::vector<std::string>& vehicleClasses() { return state.lists.vehicleClasses; }
const std::vector<std::string>& pedClasses() { return state.lists.pedClasses; }

Vec4 boundsOf(std::string_view field) {
  std::vector<std::string> pieces = splitText(field, ',');
  if (pieces.size() != 3) return Vec4{};
  return Vec4{narrowToFloat(textToDouble(pieces[0])), narrowToFloat(textToDouble(pieces[1])),
              narrowToFloat(textToDouble(pieces[2])), 0};
}

void readModelList(const std::vector<std::string>& lines, ItemKind kind, Catalogue& into) {
  std::vector<std::string>& categories = categoriesOf(into, kind);
  // Hashed, so a list of thousands of categories still reads in one pass.
  std::unordered_set<std::string> known(categories.begin(), categories.end());
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = splitText(line, '|');
    if (fields.size() < 2) continue;
    CatalogueEntry entry;
    entry.category = fields[0];
    entry.model = fields[1];
    entry.kind = kind;
    if (kind == ItemKind::prop) {
      entry.key = modelKeyOf(entry.model);
      if (fields.size() >= 5) {
        entry.boundsMin = boundsOf(fields[3]);
        entry.boundsMax = boundsOf(fields[4]);
        entry.hasBounds = true;
      }
    } else {
      entry.key = listedKey(fields);
    }
    if (known.insert(entry.category).second) categories.push_back(entry.category);
    into.entries.push_back(std::move(entry));
  }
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
  Catalogue lists;
  readModelList(readLines(folder + u"props.txt"), ItemKind::prop, lists);
  readModelList(readLines(folder + u"vehicles.txt"), ItemKind::vehicle, lists);
  readModelList(readLines(folder + u"peds.txt"), ItemKind::ped, lists);
  sortCategories(lists);
  return lists;
}

void setCatalogue(Catalogue lists) {
  state.lists = std::move(lists);
  state.keyIndex.clear();  // a new catalogue of the same size must not keep the old index
}

void resetCatalogue() { state = CatalogueState{}; }

void loadCatalogue() {
  setCatalogue(readCatalogue(dataFolder()));
  loadFavourites();
  log("catalogue: %zu models (%zu prop categories), %zu favourites", state.lists.entries.size(),
      state.lists.propCategories.size(), favourites().size());
  if (state.lists.entries.empty()) notify("no model lists found: copy the QORMapEditor folder next to QORMapEditor.asi");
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

}  // namespace qor
