#pragma once
// The models the user can place: props, vehicles and peds from the three model lists, each with
// its name, category and key. Read once at start-up; other subsystems look keys up in it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_types.h"

namespace qor {

struct CatalogueEntry {
  std::string model;     // as written in its list: not trimmed, case kept
  std::string category;  // props: the category; vehicles and peds: the class
  ModelKey key = 0;
  ItemKind kind = ItemKind::prop;
  Vec4 boundsMin;  // props only, metres; zero when the line gave none
  Vec4 boundsMax;
  bool hasBounds = false;
};

struct Catalogue {
  std::vector<CatalogueEntry> entries;      // props, then vehicles, then peds, each in line order
  std::vector<std::string> propCategories;  // distinct, sorted by categoryLess
  std::vector<std::string> vehicleClasses;  // distinct, in order of first appearance
  std::vector<std::string> pedClasses;      // distinct, in order of first appearance
};

// The catalogue loadCatalogue read; empty before.
const std::vector<CatalogueEntry>& catalogue();
const std::vector<std::string>& propCategories();
const std::vector<std::string>& vehicleClasses();
const std::vector<std::string>& pedClasses();

// Start-up, after the settings: reads props.txt, vehicles.txt and peds.txt of the data folder and
// the favourites, logs how many it found and tells the user when there are no models at all.
void loadCatalogue();

// Puts `lists` in place of the catalogue, as if loadCatalogue had read them (for tools and tests).
void setCatalogue(Catalogue lists);

// Empties the catalogue and its key index, as before loadCatalogue. The favourites are kept:
// resetFavourites forgets those.
void resetCatalogue();

// The lists of the model list files in `folder` (a path ending in a separator), read as
// readTextFile reads them, categories sorted. Missing files contribute nothing.
Catalogue readCatalogue(const std::u16string& folder);

// Appends the accepted lines of one model list to `into`: props.txt for a prop, vehicles.txt for
// a vehicle, peds.txt for a ped. Empty lines, lines starting with "#" and lines of fewer than two
// "|" fields are skipped. A line whose model name modelNameFault refuses is left out with a log
// line "SOURCE:LINE: ..." (SOURCE the list's file name when empty), the first ten of a list; a
// line after them says how many more. New categories are appended; call sortCategories once all
// are read.
void readModelList(const std::vector<std::string>& lines, ItemKind kind, Catalogue& into,
                   std::string_view source = {});
// The same for a whole model list file's bytes, UTF-16 decoded as readTextFile decodes them and
// split into lines as readLines splits a file, each line read where it lies.
void readModelText(std::string_view bytes, ItemKind kind, Catalogue& into,
                   std::string_view source = {});

// A bounds field "x,y,z"; any other number of pieces gives 0, 0, 0.
Vec4 boundsOf(std::string_view field);

// The prop category order: byte-wise ascending, except that "Everything Else" comes last.
bool categoryLess(std::string_view a, std::string_view b);
void sortCategories(Catalogue& lists);

// The index into catalogue() of the first entry with `key`, or -1. A binary search of an index
// sorted by key, built on first use and again whenever the catalogue's size has changed.
std::int32_t findCatalogueIndex(ModelKey key);

// The model browser's search: `query` is alternatives separated by "|", each of words separated
// by blanks; an alternative matches when it has a word and each of its words occurs, without
// regard to ASCII case, in the entry's model or category. Only blanks and bars match nothing.
bool entryMatches(const CatalogueEntry& entry, std::string_view query);

// The indexes into catalogue() of the entries of `kind` that entryMatches `query`, in catalogue
// order, at most `limit` of them. The same answers as entryMatches entry by entry, from the
// lower-cased names and categories kept beside the catalogue: a search of the whole catalogue
// folds nothing and allocates nothing per entry.
std::vector<std::int32_t> searchCatalogue(std::string_view query, ItemKind kind,
                                          std::size_t limit);

}  // namespace qor
