#pragma once
// The map linter of qor-tool check: a second reading of a map file's lines, beside the editor's
// own, that names every line the editor will read differently from what it seems to say. The
// editor's reader is the judge of what a line means; this pass only explains it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storage/catalogue.h"

namespace qortool {

struct Finding {
  std::size_t line = 0;  // 1-based, lines split as the editor splits them
  std::string text;
};

// Why `bytes` are no text a map could be in: "it is UTF-16" for a UTF-16 byte order mark, "it
// holds binary data" for a NUL byte or a byte sequence that isn't UTF-8 within the first KiB,
// outside the double-quoted values (where the editor keeps names byte for byte). Empty when
// neither holds.
std::string binaryReason(std::string_view bytes);

// The findings on the map text `text`, in line order. With a catalogue, the models of the items
// the editor reads are looked up in it too.
std::vector<Finding> lintMap(std::string_view text, const qor::Catalogue* catalogue = nullptr);

}  // namespace qortool
