#pragma once
// The two short lists of model names behind the model browser's "Favourites" and "Recently Used"
// pages. Names, not keys: the browser finds each in the catalogue by its key and leaves out the
// ones the catalogue lacks.

#include <string>
#include <string_view>
#include <vector>

namespace qor {

// In the order they were added; kept in favourites.txt. Names compare byte for byte.
const std::vector<std::string>& favourites();
bool isFavourite(std::string_view name);

// Newest first, at most recentsLimit, no name twice. In memory only.
inline constexpr std::size_t recentsLimit = 40;
const std::vector<std::string>& recents();

// Reads the data folder's favourites.txt into favourites(); a missing file gives none. Part of
// loadCatalogue at start-up.
void loadFavourites();

// Empties both lists, as before loadFavourites; the file is not touched.
void resetFavourites();

// Adds the name when absent, removes it when present, rewrites the file and tells the user which;
// when the file can't be written, says so instead, and the change holds until the plug-in unloads.
// A name modelNameFault refuses, which the file would not give back, is not added: the user is
// told why.
void toggleFavourite(std::string_view name);

// Writes favourites.txt from the list; false when that failed, which it doesn't report.
bool saveFavourites();

// Puts the name at the front of recents(), dropping any earlier place of it and the names past the
// limit.
void noteRecent(std::string_view name);

// The names a favourites file holds: each line that is not blank, and does not start with "#",
// trimmed, in file order.
std::vector<std::string> readFavouriteLines(const std::vector<std::string>& lines);

// The whole favourites file for `names`: the header line, then one name a line.
std::string favouritesText(const std::vector<std::string>& names);

}  // namespace qor
