#pragma once
// The data folder beside the plug-in, and the file and text helpers all of storage shares. Storage
// reaches the operating system's files only through these. Text is UTF-8 inside the editor; paths
// are UTF-16.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace qor {

// The plug-in's folder + "QORMapEditor\", its "Maps\" and that folder's "Autoload\". Each is
// computed on first use and created right then (a failure is ignored), and kept until
// resetDataFolders.
const std::u16string& dataFolder();
const std::u16string& mapsFolder();
const std::u16string& autoloadFolder();

// Forgets the three folders, so the next use computes them again for the plug-in's module as it
// is then. The references handed out before are no longer valid.
void resetDataFolders();

// The data folder for a plug-in file at `modulePath`: its folder (cut after the last backslash
// or slash) + "QORMapEditor\"; just "QORMapEditor\" when the path holds no separator.
std::u16string dataFolderFor(std::u16string_view modulePath);

// The path can be read and is not a folder.
bool fileExists(const std::u16string& path);

// Names (UTF-8, with extension) of the files in `folder` matching `pattern`, sorted by lessNoCase.
std::vector<std::string> listFiles(const std::u16string& folder, const std::u16string& pattern);

// The whole file into `bytes`. False when it can't be opened or read, and when it is not a
// regular file or is larger than the editor reads (256 MiB): those two leave a log line.
bool readFile(const std::u16string& path, std::string& bytes);
// What readFile says of an os::readFile outcome (read on a worker, told on the script); true
// for ok.
bool reportRead(const std::u16string& path, os::ReadResult result);

// readFile, and the bytes of a UTF-16 file as the UTF-8 text they hold (decodeUtf16File): how
// every text file of the data folder is read, as PowerShell's ">" writes UTF-16.
bool readTextFile(const std::u16string& path, std::string& bytes);

// The file's lines, as readTextFile reads it and LineSplitter splits its bytes. Missing file: no
// lines.
std::vector<std::string> readLines(const std::u16string& path);

// Whether `bytes` start with a UTF-16 byte order mark: FF FE (little-endian) or FE FF (big).
bool startsUtf16(std::string_view bytes);

// When `bytes` start with a UTF-16 byte order mark, puts the UTF-8 text they hold in their place,
// the mark dropped: an unpaired surrogate, and a last byte without its pair, each become U+FFFD.
// Any other bytes are left as they are.
void decodeUtf16File(std::string& bytes);

// The lines of a file's bytes, as views into them: a leading byte order mark skipped; a line
// ends at a line feed, a carriage return and line feed, or a carriage return alone (files from
// old editors), none of which stays in the line; empty lines kept; a last line without a break
// kept. The bytes must outlive the splitter and its lines.
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view bytes);
  // The next line into `line`; false, and `line` untouched, when there is none left.
  bool next(std::string_view& line);

 private:
  std::string_view rest_;
  const char* lineFeed_ = nullptr;  // the first line feed at or past rest_, or its end; none yet
};

// Whether a file of `bytes` bytes is one readFile reads (os::readLimit()): a writer of the
// user's files asks first, so whatever the editor writes it can read again.
bool readableSize(std::size_t bytes);

// Writes path + ".tmp" and moves it over `path`, so the target is either the old file or the
// whole new one. False when the temporary file can't be written or moved.
bool safeWrite(const std::u16string& path, std::string_view bytes);

std::vector<std::string> splitText(std::string_view text, char separator);
std::string trimText(std::string_view text);

// The one case fold of the editor's files and names: A to Z become a to z, every other byte
// (those of UTF-8 sequences too) stays as it is.
constexpr char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// foldAscii of each of the eight bytes of `word` at once: in each byte below 0x80 the high bit of
// its low seven bits plus 0x3F says it is at least "A", plus 0x25 that it is past "Z", and neither
// sum carries into the next byte.
constexpr std::uint64_t foldAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101, high = ones * 0x80;
  std::uint64_t low = word & ~high;
  std::uint64_t atLeastA = low + ones * (0x80 - 'A'), pastZ = low + ones * (0x80 - 'Z' - 1);
  std::uint64_t upper = (atLeastA ^ pastZ) & ~word & high;
  return word | upper >> 2;  // 0x80 >> 2 is the 0x20 between "A" and "a"
}
std::string toLowerAscii(std::string_view text);
// Byte-wise after foldAscii, bytes compared unsigned; a prefix comes first.
bool lessNoCase(std::string_view a, std::string_view b);
// Equal after foldAscii: file names Windows takes for one file (and the editor, on every system).
bool sameNoCase(std::string_view a, std::string_view b);

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool isUtf8(std::string_view text);

std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

}  // namespace qor
