/*
 * Translates the key names of scripts into Windows virtual-key codes and back. One direction tries
 * a single letter or digit, then F1 to F24, then a hex code, then the name table; the other goes
 * through the same ranges and table and falls back to hex. Both share `codeF1` and `namedKeys`, so
 * a name added to the table works in both directions. A hex code that has a name comes back as the
 * name: "0x41" is printed as "A".
 */
#include "scenario/keys.h"

#include <array>
#include <cstdio>
#include <string>

#include "scenario/script.h"

namespace sim::scenario {
namespace {

struct NamedKey {
  const char* name;
  std::uint32_t code;
};

constexpr std::uint32_t codeF1 = 0x70;  // F2 to F24 follow it

// Letters, digits and F1-F24 are worked out from their ranges; these are the rest.
constexpr std::array<NamedKey, 42> namedKeys = {{
    {"BACKSPACE", 0x08}, {"TAB", 0x09},       {"ENTER", 0x0d},     {"SHIFT", 0x10},
    {"CTRL", 0x11},      {"ALT", 0x12},       {"PAUSE", 0x13},     {"CAPSLOCK", 0x14},
    {"ESC", 0x1b},       {"SPACE", 0x20},     {"PAGEUP", 0x21},    {"PAGEDOWN", 0x22},
    {"END", 0x23},       {"HOME", 0x24},      {"LEFT", 0x25},      {"UP", 0x26},
    {"RIGHT", 0x27},     {"DOWN", 0x28},      {"INSERT", 0x2d},    {"DELETE", 0x2e},
    {"NUMPAD0", 0x60},   {"NUMPAD1", 0x61},   {"NUMPAD2", 0x62},   {"NUMPAD3", 0x63},
    {"NUMPAD4", 0x64},   {"NUMPAD5", 0x65},   {"NUMPAD6", 0x66},   {"NUMPAD7", 0x67},
    {"NUMPAD8", 0x68},   {"NUMPAD9", 0x69},   {"MULTIPLY", 0x6a},  {"ADD", 0x6b},
    {"SUBTRACT", 0x6d},  {"DECIMAL", 0x6e},   {"DIVIDE", 0x6f},    {"LSHIFT", 0xa0},
    {"RSHIFT", 0xa1},    {"LCTRL", 0xa2},     {"RCTRL", 0xa3},     {"LALT", 0xa4},
    {"RALT", 0xa5},      {"NUMLOCK", 0x90},
}};

}  // namespace

// Compares in ASCII capitals, so "Esc" and "ESC" are the same key. `code` is written only on
// success.
bool keyCode(std::string_view name, std::uint32_t& code) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper.size() == 1 && ((upper[0] >= 'A' && upper[0] <= 'Z') || (upper[0] >= '0' && upper[0] <= '9'))) {
    code = static_cast<unsigned char>(upper[0]);  // the codes of A-Z and 0-9 are their ASCII
    return true;
  }
  // "F" alone was already taken as the letter. A leading zero is refused, so "F05" is no key, and
  // "F25" falls through to the table and finds nothing there.
  if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F' && upper[1] != '0') {
    int n = 0;
    bool digits = true;
    for (char c : std::string_view(upper).substr(1)) {
      digits = digits && c >= '0' && c <= '9';
      n = n * 10 + (c - '0');
    }
    if (digits && n <= 24) {
      // F5 gives 0x70 - 1 + 5 = 0x74.
      code = codeF1 - 1 + static_cast<std::uint32_t>(n);
      return true;
    }
  }
  if (upper.starts_with("0X")) {
    std::uint64_t n = 0;
    // The name is passed with its 0X prefix. A bad number ends the search here, since no name in
    // the table starts that way.
    if (!parseUnsigned(upper, 0xffff, n) || n == 0) return false;
    code = static_cast<std::uint32_t>(n);
    return true;
  }
  for (const NamedKey& key : namedKeys) {
    if (upper == key.name) {
      code = key.code;
      return true;
    }
  }
  return false;
}

std::string keyName(std::uint32_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
    return std::string(1, static_cast<char>(code));
  }
  if (code >= codeF1 && code < codeF1 + 24) return "F" + std::to_string(code - codeF1 + 1);
  for (const NamedKey& key : namedKeys) {
    if (key.code == code) return key.name;
  }
  char hex[8];
  // Two digits at least, four at most because of the mask: 0x7 becomes "0x07". The longest result,
  // such as "0x1234", fits the buffer with its terminator.
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(code & 0xffff));
  return hex;
}

}  // namespace sim::scenario
