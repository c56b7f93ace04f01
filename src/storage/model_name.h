#pragma once
// What a model name may be. A name is written between double quotes in map files and on a line
// of its own in favourites.txt, and must read back from both, by the editor and by any XML
// parser, as it was: the catalogue takes no other, and the map writer writes no other.

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// The longest model name the editor takes, in bytes: the game's own names are far shorter, and
// the overlay formats the selected name every frame.
inline constexpr std::size_t longestModelName = 255;

// Why `name` can't be a model name, as a phrase after "name" ("holds \"&\""); empty when it can.
// Refused: the empty name (its key is 0), one longer than longestModelName, text that is not
// UTF-8, a control character (a tab too: XML reads it back as a blank), "&", "<", ">" and the
// double quote (markup in XML), a blank at either end (favourites.txt trims its lines), "#" first
// (a comment there), "=" last (the map reader would take a " x=" before the closing quote for
// the attribute x).
std::string_view modelNameFault(std::string_view name);

// `name` as a message shows it: control characters as "?", cut after 40 bytes (at a character's
// start) with "..." after.
std::string shownName(std::string_view name);

}  // namespace qor
