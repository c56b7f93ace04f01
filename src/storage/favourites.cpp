#include "storage/favourites.h"

#include <algorithm>

#include "base/log.h"
#include "storage/files.h"
#include "storage/model_name.h"

namespace qor {
namespace {

// From start-up until resetFavourites, at detach. favourites: read at start-up, then changed only
// by toggleFavourite. recents: empty at every load of the plug-in, never written.
struct NameLists {
  std::vector<std::string> favourites;
  std::vector<std::string> recents;
};
NameLists lists;

std::u16string favouritesPath() { return dataFolder() + u"favourites.txt"; }

}  // namespace

const std::vector<std::string>& favourites() { return lists.favourites; }

bool isFavourite(std::string_view name) {
  return std::find(lists.favourites.begin(), lists.favourites.end(), name) != lists.favourites.end();
}

const std::vector<std::string>& recents() { return lists.recents; }

std::vector<std::string> readFavouriteLines(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    std::string name = trimText(line);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

std::string favouritesText(const std::vector<std::string>& names) {
  std::string text = "# QOR Map Editor favourites: one model name a line\n";
  for (const std::string& name : names) {
    text += name;
    text += '\n';
  }
  return text;
}

void resetFavourites() { lists = NameLists{}; }

void loadFavourites() { lists.favourites = readFavouriteLines(readLines(favouritesPath())); }

bool saveFavourites() { return safeWrite(favouritesPath(), favouritesText(lists.favourites)); }

// The change stays in the list when the file can't be written: the user sees what they chose for
// the rest of the session, and the next write that works saves it with the rest.
void toggleFavourite(std::string_view name) {
  std::string shown(name);
  auto found = std::find(lists.favourites.begin(), lists.favourites.end(), name);
  bool added = found == lists.favourites.end();
  // favourites.txt would not give it back at the next start.
  if (std::string_view fault = modelNameFault(name); added && !fault.empty()) {
    notify("couldn't add %s to favourites: its name %.*s", shownName(name).c_str(),
           static_cast<int>(fault.size()), fault.data());
    return;
  }
  if (added) {
    lists.favourites.push_back(shown);
  } else {
    lists.favourites.erase(found);
  }
  const char* change = added ? "added to" : "removed from";
  if (saveFavourites()) {
    notify("%s %s favourites", shown.c_str(), change);
  } else {
    notify("couldn't save %s: %s %s favourites for this session only",
           toUtf8(favouritesPath()).c_str(), shown.c_str(), change);
  }
}

void noteRecent(std::string_view name) {
  std::erase(lists.recents, name);
  lists.recents.insert(lists.recents.begin(), std::string(name));
  if (lists.recents.size() > recentsLimit) lists.recents.resize(recentsLimit);
}

}  // namespace qor
