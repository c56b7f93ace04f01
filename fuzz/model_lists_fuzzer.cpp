// The three model list readers on any text, the input read as props.txt, vehicles.txt and
// peds.txt in turn. Each line of a name the name rule takes becomes one entry, in order, with the
// fields the list gives;
// keys and bounds are checked against the C library's own conversions (strtoull in base 16,
// strtod), which the lists' format names. Categories come out distinct and sorted with "Everything
// Else" last, and the key index finds each entry's key at its first entry. The input's bytes read
// in place, as the editor reads its lists, give the same entries and categories.

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "base/world_extent.h"
#include "fuzz_input.h"
#include "storage/catalogue.h"
#include "storage/model_key.h"
#include "storage/model_name.h"

namespace {

using qor::fuzz::require;

float cFloat(const std::string& text) {
  double value = std::strtod(text.c_str(), nullptr);
  if (std::isnan(value)) return NAN;
  if (value > FLT_MAX) return INFINITY;
  if (value < -FLT_MAX) return -INFINITY;
  return static_cast<float>(value);
}

bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Bounds as the format describes them: exactly three comma-separated numbers, else zero. Text
// holding a NUL is left out, since strtod stops there and the reader does not.
// The box the format gives a field, as the C library reads its numbers; zeros when it is no three.
Vec4 boxCorner(const std::string& field) {
  std::vector<std::string> pieces = qor::splitText(field, ',');
  if (pieces.size() != 3) return Vec4{};
  return Vec4{cFloat(pieces[0]), cFloat(pieces[1]), cFloat(pieces[2]), 0};
}

bool boundsAsFormatSays(const std::string& field, const Vec4& got) {
  if (field.find('\0') != std::string::npos) return true;
  std::vector<std::string> pieces = qor::splitText(field, ',');
  if (pieces.size() != 3) return got.x == 0 && got.y == 0 && got.z == 0 && got.w == 0;
  return same(got.x, cFloat(pieces[0])) && same(got.y, cFloat(pieces[1])) &&
         same(got.z, cFloat(pieces[2])) && got.w == 0;
}

ModelKey keyAsFormatSays(const std::vector<std::string>& fields, ItemKind kind) {
  if (kind != ItemKind::prop && fields.size() >= 3 && fields[2].starts_with("0x")) {
    return std::strtoull(fields[2].c_str(), nullptr, 16);
  }
  return qor::modelKeyOf(fields[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = qor::fuzz::linesOf(data, size);
  qor::Catalogue lists;
  std::vector<std::pair<ItemKind, std::vector<std::string>>> accepted;
  for (ItemKind kind : {ItemKind::prop, ItemKind::vehicle, ItemKind::ped}) {
    qor::readModelList(lines, kind, lists);
    for (const std::string& line : lines) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields = qor::splitText(line, '|');
      if (fields.size() >= 2 && qor::modelNameFault(fields[1]).empty()) {
        accepted.emplace_back(kind, fields);
      }
    }
  }
  require(lists.entries.size() == accepted.size(),
          "one entry per line of two fields or more whose name the rule takes");
  qor::Catalogue inPlace;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (ItemKind kind : {ItemKind::prop, ItemKind::vehicle, ItemKind::ped}) {
    qor::readModelText(bytes, kind, inPlace);
  }
  require(inPlace.entries.size() == lists.entries.size(),
          "the bytes read in place give as many entries as their lines");
  for (std::size_t i = 0; i < inPlace.entries.size(); ++i) {
    const qor::CatalogueEntry& a = inPlace.entries[i];
    const qor::CatalogueEntry& b = lists.entries[i];
    require(a.model == b.model && a.category == b.category && a.key == b.key &&
                a.kind == b.kind && a.hasBounds == b.hasBounds &&
                std::memcmp(&a.boundsMin, &b.boundsMin, sizeof a.boundsMin) == 0 &&
                std::memcmp(&a.boundsMax, &b.boundsMax, sizeof a.boundsMax) == 0,
            "the bytes read in place give the entries of their lines");
  }
  require(inPlace.propCategories == lists.propCategories &&
              inPlace.vehicleClasses == lists.vehicleClasses &&
              inPlace.pedClasses == lists.pedClasses,
          "the bytes read in place give the categories of their lines");

  for (std::size_t i = 0; i < accepted.size(); ++i) {
    const auto& [kind, fields] = accepted[i];
    const qor::CatalogueEntry& entry = lists.entries[i];
    require(entry.kind == kind && entry.category == fields[0] && entry.model == fields[1],
            "an entry has its list's kind and the line's category and model");
    require(entry.key == keyAsFormatSays(fields, kind), "an entry's key follows the key rule");
    // A box is taken only where a model could have it (the world's rule); else the game's stands.
    bool bounded = kind == ItemKind::prop && fields.size() >= 5 &&
                   qor::plausibleBox(boxCorner(fields[3]), boxCorner(fields[4]));
    bool unread = fields.size() >= 5 && (fields[3].find('\0') != std::string::npos ||
                                         fields[4].find('\0') != std::string::npos);
    require(unread || entry.hasBounds == bounded,
            "bounds exactly for props of five fields or more whose box a model could have");
    if (bounded) {
      require(boundsAsFormatSays(fields[3], entry.boundsMin) &&
                  boundsAsFormatSays(fields[4], entry.boundsMax),
              "bounds read as the C library reads numbers");
    }
  }

  qor::sortCategories(lists);
  for (const std::vector<std::string>* names :
       {&lists.propCategories, &lists.vehicleClasses, &lists.pedClasses}) {
    std::map<std::string, int> seen;
    for (const std::string& name : *names) {
      require(++seen[name] == 1, "no category or class twice");
    }
  }
  for (std::size_t i = 1; i < lists.propCategories.size(); ++i) {
    require(qor::categoryLess(lists.propCategories[i - 1], lists.propCategories[i]),
            "prop categories sorted, Everything Else last");
  }

  std::vector<qor::CatalogueEntry> entries = lists.entries;
  qor::setCatalogue(std::move(lists));
  std::map<ModelKey, std::int32_t> first;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    first.emplace(entries[i].key, static_cast<std::int32_t>(i));
  }
  for (const auto& [key, index] : first) {
    require(qor::findCatalogueIndex(key) == index, "the key index finds a key's first entry");
    require(first.count(key + 1) || qor::findCatalogueIndex(key + 1) == -1,
            "the key index finds no key that isn't there");
  }

  // The first lines as search queries: only blanks and bars match nothing. More queries find
  // nothing new and would cost most of each run.
  for (std::size_t q = 0; q < lines.size() && q < 16; ++q) {
    const std::string& query = lines[q];
    bool nothing = query.find_first_not_of(" |") == std::string::npos;
    for (std::size_t i = 0; i < entries.size() && i < 8; ++i) {
      if (nothing) require(!qor::entryMatches(entries[i], query), "an empty query matches nothing");
      else qor::entryMatches(entries[i], query);
    }
  }
  // The catalogue set above is not kept: a run that leaves an allocation makes libFuzzer scan for
  // leaks after it, which slows fuzzing tenfold.
  qor::resetCatalogue();
  return 0;
}
