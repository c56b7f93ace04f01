/*
 * Finds and creates the plug-in's folders, reads and writes whole files, and holds the text
 * helpers the file formats share. A text file passes from readFile through decodeUtf16File to
 * LineSplitter, so callers see UTF-8 lines whichever of the two encodings and whichever line break
 * the file uses. The three folder paths are kept between calls and built on one another: autoload
 * asks for maps, which asks for data. Writes go through a temporary file that then takes the place
 * of the old one.
 */
#include "storage/files.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/module.h"
#include "platform/os.h"

namespace qor {
namespace {

// Worked out on first use from the plug-in's module path, which doesn't change while it is
// loaded, and forgotten by resetDataFolders (at detach). Empty until worked out: a data folder
// always ends in "QORMapEditor\".
struct DataFolders {
  std::u16string data;
  std::u16string maps;
  std::u16string autoload;
};
DataFolders folders;

// `folder` made once and created on the way (already there, or it fails later where it is used).
const std::u16string& madeOnce(std::u16string& folder, const auto& path) {
  // An empty path is the only mark of a folder not yet made, so one deleted later is not created
  // again until resetDataFolders clears the path.
  if (folder.empty()) {
    folder = path();
    os::createFolder(folder);
  }
  return folder;
}

// Appends one code point as one to four bytes: U+20AC becomes E2 82 AC. The caller must pass no
// surrogate and nothing past U+10FFFF, as neither is checked here.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u16string dataFolderFor(std::u16string_view modulePath) {
  // The cut keeps the separator: "C:\game\a.dll" gives "C:\game\QORMapEditor\". A path without a
  // separator gives the relative "QORMapEditor\".
  std::size_t cut = modulePath.find_last_of(u"\\/");
  std::u16string folder(cut == std::u16string_view::npos ? std::u16string_view() : modulePath.substr(0, cut + 1));
  return folder + u"QORMapEditor\\";
}

const std::u16string& dataFolder() {
  return madeOnce(folders.data, [] { return dataFolderFor(os::modulePath(pluginModule())); });
}

const std::u16string& mapsFolder() {
  // Calling dataFolder() here creates the parent before the folder inside it.
  return madeOnce(folders.maps, [] { return dataFolder() + u"Maps\\"; });
}

const std::u16string& autoloadFolder() {
  return madeOnce(folders.autoload, [] { return mapsFolder() + u"Autoload\\"; });
}

void resetDataFolders() { folders = DataFolders{}; }

bool fileExists(const std::u16string& path) { return os::pathKind(path) == os::PathKind::file; }

std::vector<std::string> listFiles(const std::u16string& folder, const std::u16string& pattern) {
  std::vector<std::string> names;
  for (const std::u16string& name : os::findFiles(folder, pattern)) names.push_back(toUtf8(name));
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
  return names;
}

bool readFile(const std::u16string& path, std::string& bytes) {
  return reportRead(path, os::readFile(path, bytes));
}

bool reportRead(const std::u16string& path, os::ReadResult result) {
  // A missing file is an everyday thing (no favourites yet); a refused one is worth a line.
  if (result == os::ReadResult::notAFile) {
    log("couldn't read %s: not a regular file", toUtf8(path).c_str());
  } else if (result == os::ReadResult::tooBig) {
    log("couldn't read %s: larger than %llu MiB", toUtf8(path).c_str(),
        static_cast<unsigned long long>(os::readLimit() >> 20));
  }
  return result == os::ReadResult::ok;
}

bool readTextFile(const std::u16string& path, std::string& bytes) {
  if (!readFile(path, bytes)) return false;
  decodeUtf16File(bytes);
  return true;
}

std::vector<std::string> readLines(const std::u16string& path) {
  std::vector<std::string> lines;
  std::string bytes;
  if (!readTextFile(path, bytes)) return lines;
  LineSplitter split(bytes);
  // The splitter hands out views into bytes, so each line is copied before bytes goes away.
  for (std::string_view line; split.next(line);) lines.emplace_back(line);
  return lines;
}

LineSplitter::LineSplitter(std::string_view bytes) : rest_(bytes) {
  // A UTF-8 byte order mark would otherwise become part of the first line.
  if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
}

bool LineSplitter::next(std::string_view& line) {
  // A break at the very end starts no further line: "a\n" gives just "a", while "a\n\n" gives "a"
  // and an empty line.
  if (rest_.empty()) return false;
  const char* begin = rest_.data();
  const char* end = begin + rest_.size();
  // The line feed found last time still bounds this line unless it was passed, so a file of
  // carriage returns alone is not searched to its end for every line.
  if (!lineFeed_ || lineFeed_ < begin) {
    const void* feed = std::memchr(begin, '\n', rest_.size());
    lineFeed_ = feed ? static_cast<const char*>(feed) : end;
  }
  std::size_t length = static_cast<std::size_t>(lineFeed_ - begin);
  std::size_t breakSize = lineFeed_ == end ? 0 : 1;
  if (const void* carriage = std::memchr(begin, '\r', length)) {
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(carriage) - begin);
    // In "ab\r\ncd" the carriage return sits right before the line feed, so both are dropped. In
    // "a\rb\n" only the carriage return goes, and the line feed found stays ahead to bound "b".
    breakSize = at + 1 == length ? breakSize + 1 : 1;  // CR LF, or a CR alone
    length = at;
  }
  line = rest_.substr(0, length);
  rest_.remove_prefix(length + breakSize);
  return true;
}

bool readableSize(std::size_t bytes) { return bytes <= os::readLimit(); }

bool safeWrite(const std::u16string& path, std::string_view bytes) {
  std::u16string temporary = path + u".tmp";
  // The target is not touched until the new bytes are completely written under the other name, so
  // a failed write leaves the old file as it was.
  if (!os::writeFile(temporary, bytes)) {
    os::deleteFile(temporary);
    return false;
  }
  return os::replaceFile(temporary, path);
}

// Empty pieces are kept, so n separators give n + 1 pieces: "a||b" gives "a", "" and "b", and an
// empty text gives one empty piece.
std::vector<std::string> splitText(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string trimText(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = foldAscii(c);
  return out;
}

bool lessNoCase(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that bytes of 0x80 and up sort after ASCII even where char is
    // signed.
    auto x = static_cast<unsigned char>(foldAscii(a[i]));
    auto y = static_cast<unsigned char>(foldAscii(b[i]));
    if (x != y) return x < y;
  }
  // When one is the start of the other, the shorter comes first: "yard" before "Yard2".
  return a.size() < b.size();
}

bool sameNoCase(std::string_view a, std::string_view b) {
  // Given both ends, std::equal also answers false for texts of different length.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

bool startsUtf16(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

void decodeUtf16File(std::string& bytes) {
  // Bytes without a UTF-16 mark are left as they are.
  if (!startsUtf16(bytes)) return;
  bool little = bytes[0] == '\xFF';
  auto unit = [&](std::size_t at) -> char32_t {
    auto first = static_cast<unsigned char>(bytes[at]);
    auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(little ? first | second << 8 : first << 8 | second);
  };
  constexpr char32_t replacement = 0xFFFD;
  std::string text;
  // Enough for the worst case: a unit of two bytes becomes at most three, and a surrogate pair of
  // four bytes stays at four.
  text.reserve(bytes.size() * 3 / 2);
  const std::size_t size = bytes.size();
  for (std::size_t at = 2; at < size; at += 2) {
    if (at + 1 == size) {
      appendUtf8(text, replacement);  // the file ends inside a unit
      break;
    }
    char32_t c = unit(at);
    // The size check makes sure the second unit is complete before it is read.
    if (c >= 0xD800 && c <= 0xDBFF && at + 3 < size && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step below passes the
      // second half, which would otherwise be decoded again as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Only the unpaired half is replaced; the unit after it is decoded on its own.
      c = replacement;
    }
    appendUtf8(text, c);
  }
  bytes = std::move(text);
}

bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // Length 0 marks a byte that can't start a character: a continuation byte, C0 and C1, which
    // could only begin overlong forms, and F5 upwards.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // Without the refusal of length 0 the loop would never advance; the other test keeps the reads
    // below inside the text.
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(at + i) & 0xC0) != 0x80) return false;
    }
    if (length >= 3) {
      unsigned char second = byte(at + 1);
      if (lead == 0xE0 && second < 0xA0) return false;  // overlong
      if (lead == 0xED && second > 0x9F) return false;  // a surrogate
      if (lead == 0xF0 && second < 0x90) return false;  // overlong
      if (lead == 0xF4 && second > 0x8F) return false;  // past U+10FFFF
    }
    at += length;
  }
  return true;
}

std::string toUtf8(std::u16string_view text) { return os::toUtf8(text); }
std::u16string toUtf16(std::string_view text) { return os::toUtf16(text); }

}  // namespace qor
