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
  if (folder.empty()) {
    folder = path();
    os::createFolder(folder);
  }
  return folder;
}

}  // namespace

std::u16string dataFolderFor(std::u16string_view modulePath) {
  std::size_t cut = modulePath.find_last_of(u"\\/");
  std::u16string folder(cut == std::u16string_view::npos ? std::u16string_view() : modulePath.substr(0, cut + 1));
  return folder + u"QORMapEditor\\";
}

const std::u16string& dataFolder() {
  return madeOnce(folders.data, [] { return dataFolderFor(os::modulePath(pluginModule())); });
}

const std::u16string& mapsFolder() {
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
  os::ReadResult result = os::readFile(path, bytes);
  // A missing file is an everyday thing (no favourites yet); a refused one is worth a line.
  if (result == os::ReadResult::notAFile) {
    log("couldn't read %s: not a regular file", toUtf8(path).c_str());
  } else if (result == os::ReadResult::tooBig) {
    log("couldn't read %s: larger than %llu MiB", toUtf8(path).c_str(),
        static_cast<unsigned long long>(os::readLimit() >> 20));
  }
  return result == os::ReadResult::ok;
}

std::vector<std::string> readLines(const std::u16string& path) {
  std::vector<std::string> lines;
  std::string bytes;
  if (!readFile(path, bytes)) return lines;
  LineSplitter split(bytes);
  for (std::string_view line; split.next(line);) lines.emplace_back(line);
  return lines;
}

LineSplitter::LineSplitter(std::string_view bytes) : rest_(bytes) {
  if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
}

bool LineSplitter::next(std::string_view& line) {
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
  if (!os::writeFile(temporary, bytes)) {
    os::deleteFile(temporary);
    return false;
  }
  return os::replaceFile(temporary, path);
}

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
    auto x = static_cast<unsigned char>(foldAscii(a[i]));
    auto y = static_cast<unsigned char>(foldAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool sameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

std::string toUtf8(std::u16string_view text) { return os::toUtf8(text); }
std::u16string toUtf16(std::string_view text) { return os::toUtf16(text); }

}  // namespace qor
