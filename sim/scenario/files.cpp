// Files of the game folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "scenario/commands_internal.h"
#include "scenario/game_folder.h"

namespace sim::scenario {

// Takes argument `i` apart at both kinds of slash and refuses it when a piece is empty, "." or
// "..", so "maps/a.xml" passes while "maps//a.xml", "maps/" and "../a.xml" fail. A leading slash
// or a colon in second place, as in "C:a", is refused before that. The commands here call it
// before they build their step, so a bad path fails with the line and no step is made.
bool gamePath(Arguments& a, std::size_t i) {
  const std::string& path = a.text(i);
  bool absolute = path.starts_with('/') || path.starts_with('\\') ||
                  (path.size() >= 2 && path[1] == ':');
  std::string outside = quoted(path) + " is not a path inside the game folder";
  if (path.empty() || absolute) return a.fail(outside);
  std::size_t at = 0;
  // `<=` lets the loop run once more when the path ends in a slash: `at` then equals the size, the
  // last piece is empty and the path is refused.
  while (at <= path.size()) {
    std::size_t end = path.find_first_of("/\\", at);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + at, end - at);
    if (part.empty() || part == "." || part == "..") return a.fail(outside);
    at = end + 1;
  }
  return true;
}

namespace {

enum class Encoding { utf8, utf16le, utf16be };
constexpr auto encodings = choices<Encoding>(
    {{"utf-8", Encoding::utf8}, {"utf-16le", Encoding::utf16le}, {"utf-16be", Encoding::utf16be}});

// `text` (UTF-8) as the bytes of a UTF-16 file, its byte order mark first, as Windows tools
// write it. A byte that starts no character goes in as U+FFFD.
std::string utf16File(std::string_view text, bool bigEndian) {
  std::string out;
  auto unit = [&](std::uint32_t u) {
    char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  unit(0xFEFF);
  for (std::size_t at = 0; at < text.size();) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80   ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    // A stray continuation byte, or a lead byte whose character runs past the end, costs one byte
    // and one U+FFFD. Decoding resumes at the very next byte, so a text cut off after E2 82 ends
    // in two of them.
    if (length == 0 || at + length > text.size()) {
      unit(0xFFFD);
      ++at;
      continue;
    }
    // The shift leaves the lead byte's payload bits: for length 3 the mask is 0x0F. E2 82 AC gives
    // 0x2, then 0x82, then 0x20AC.
    std::uint32_t c = length == 1 ? lead : (lead & (0x7Fu >> length));
    for (std::size_t i = 1; i < length; ++i) {
      c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    at += length;
    // Above U+FFFF a character takes two units. U+1F600 leaves 0xF600 after the subtraction, whose
    // upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

bool file(Arguments& a, Step& step) {
  Encoding encoding = Encoding::utf8;
  if (!gamePath(a, 0) || (a.given(2) && !a.pick(2, encodings, encoding))) return false;
  std::string text = a.text(1);
  // The conversion is done once, here, and the step holds the finished bytes. UTF-8 text, the
  // default, goes out as it stands with no byte order mark added.
  if (encoding != Encoding::utf8) text = utf16File(text, encoding == Encoding::utf16be);
  step = [path = a.text(0), text = std::move(text)](Player& p) {
    if (!writeGameFile(p.gameFolder, path, text)) {
      p.fail("cannot write " + quoted(path) + " in the game folder");
    }
  };
  return true;
}

bool keepFile(Arguments& a, Step& step) {
  if (!gamePath(a, 0)) return false;
  if (a.text(1).empty()) return a.fail("the label is empty");
  // The label is recorded while the line is parsed, but the content under it exists only after the
  // step has run and read the file.
  a.state().keptLabels.insert(a.text(1));
  step = [path = a.text(0), label = a.text(1)](Player& p) {
    std::string content;
    if (!readGameFile(p.gameFolder, path, content)) {
      p.fail("cannot keep the file " + quoted(path) + ": there is none");
      p.keptFiles.erase(label);  // a later comparison must not pass against an older keep
      return;
    }
    // Keeping a file again under the same label replaces what was kept before.
    p.keptFiles[label] = std::move(content);
  };
  return true;
}

constexpr Command table[] = {
    {"file", {"PATH", "TEXT", optional(encodings)}, file},
    {"keep file", {"PATH", "LABEL"}, keepFile},
};

}  // namespace

std::span<const Command> fileCommands() { return table; }

}  // namespace sim::scenario
