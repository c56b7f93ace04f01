/*
 * Checks a model name against fixed rules, giving the first fault found, and separately shortens a
 * name for display.
 */
#include "storage/model_name.h"

#include "storage/files.h"

namespace qor {

static_assert(longestModelName == 255, "the phrase below says the limit");

std::string_view modelNameFault(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.size() > longestModelName) return "is longer than 255 bytes";
  for (char c : name) {
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and count as a control
    // character.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "holds a control character";
    switch (c) {
      case '&': return "holds \"&\"";
      case '<': return "holds \"<\"";
      case '>': return "holds \">\"";
      case '"': return "holds a double quote";
      default: break;
    }
  }
  if (!isUtf8(name)) return "is not UTF-8 text";
  // The empty name returned above, so front() and back() have a byte to read.
  if (name.front() == ' ') return "starts with a blank";
  if (name.back() == ' ') return "ends with a blank";
  if (name.front() == '#') return "starts with \"#\"";
  if (name.back() == '=') return "ends with \"=\"";
  return {};
}

std::string shownName(std::string_view name) {
  constexpr std::size_t longest = 40;
  std::size_t cut = name.size();
  if (cut > longest) {
    // Steps back over continuation bytes: with a two-byte character at bytes 39 and 40, the cut
    // moves from 40 to 39.
    cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string shown(name.substr(0, cut));
  for (char& c : shown) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  if (cut < name.size()) shown += "...";
  return shown;
}

}  // namespace qor
