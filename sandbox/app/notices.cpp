/*
 * Ages on-screen messages by frame count and finds the editor's key in the text of a settings
 * file. NoticeFeed keeps its entries in the order they were added: add drops old ones from the
 * front, and shown works out each opacity from the frame it is asked about, changing nothing.
 * EditorHint counts frames until it switches off for good. editorKeyOf first brings the file down
 * to plain bytes, then reads it line by line.
 */
#include "notices.h"

#include <algorithm>
#include <string_view>

namespace qor::sandbox {
namespace {

constexpr const char* editorKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                      "F7", "F8", "F9", "F10", "F11", "F12"};

// Only the file's ASCII matters: a key or a value with any other character matches nothing, so
// each such unit becomes a byte no name holds.
std::string asciiOfUtf16(std::string_view bytes, bool bigEndian) {
  // Starting at 2 passes over the byte order mark, and an odd last byte is dropped. In
  // little-endian order the bytes 46 00 become F, while 46 01 become 0x7F.
  std::string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    auto high = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    auto low = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    text += high == 0 && low < 0x80 ? static_cast<char>(low) : '\x7F';
  }
  return text;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool sameLetters(std::string_view a, std::string_view b) {
  // Folds A to Z by hand, so the result doesn't depend on the locale.
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto same = [&](char x, char y) { return fold(x) == fold(y); };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

}  // namespace

void NoticeFeed::add(std::string text, std::uint64_t frame) {
  while (!entries_.empty() && frame - entries_.front().frame >= shownFrames) entries_.pop_front();
  entries_.push_back({std::move(text), frame});
  while (entries_.size() > mostShown) entries_.pop_front();
}

std::vector<ShownNotice> NoticeFeed::shown(std::uint64_t frame) const {
  std::vector<ShownNotice> out;
  for (const Entry& e : entries_) {
    // An earlier frame would wrap round in the unsigned subtraction below.
    if (frame < e.frame) continue;
    // Counted from the frame it came in, which is the first that shows it.
    std::uint64_t age = std::max<std::uint64_t>(frame - e.frame, 1);
    if (age > shownFrames) continue;
    std::uint64_t left = shownFrames - age;
    // A notice from frame 100 has 0 left at frame 400 and shows at 1/21; at 401 it is gone.
    float opacity = left >= fadeFrames ? 1.0f
                                       : static_cast<float>(left + 1) /
                                             static_cast<float>(fadeFrames + 1);
    out.push_back({e.text, opacity});
  }
  return out;
}

void EditorHint::afterFrame(bool editorOpen) {
  // Closing the editor again doesn't bring the hint back.
  if (done_) return;
  ++frames_;
  done_ = editorOpen || frames_ >= shownFrames;
}

std::string EditorHint::text() const {
  if (done_) return {};
  return "Press " + key_ + " to open the map editor";
}

std::string editorKeyOf(const std::string& settingsFile) {
  std::string_view bytes = settingsFile;
  std::string decoded;
  if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
    decoded = asciiOfUtf16(bytes, bytes[0] == '\xFE');
    // bytes only points into decoded, which therefore has to outlive the loop.
    bytes = decoded;
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  }
  std::string key = editorKeys[0];
  while (!bytes.empty()) {
    std::size_t end = bytes.find_first_of("\r\n");
    std::string_view line = bytes.substr(0, end);
    // CRLF leaves an empty line between its two characters, skipped below.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "editor_key") {
      continue;
    }
    std::string_view value = trimmed(line.substr(equals + 1));
    for (const char* name : editorKeys) {
      // Takes the table's spelling, so f5 gives F5; an unknown value keeps the key found so far.
      if (sameLetters(value, name)) key = name;
    }
  }
  return key;
}

}  // namespace qor::sandbox
