#pragma once
// Files as Windows tools write them in UTF-16: PowerShell's ">" and Notepad's "Unicode".

#include <string>
#include <string_view>

#include "storage/files.h"

namespace qor::testing {

// The bytes of a UTF-16 file holding `text` (UTF-8), its byte order mark first: little-endian, as
// PowerShell writes, or big-endian.
inline std::string utf16Bytes(std::string_view text, bool bigEndian = false) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : toUtf16(text)) {
    char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

}  // namespace qor::testing
