// readLines and the line splitter, which every reader of the editor's files stands on, against a
// model of their contract written out here; the text helpers the readers split, trim and fold
// lines with; and both key readers against the C library's strtoull.

#include <cstdlib>
#include <string_view>

#include "fuzz_input.h"
#include "platform/os.h"
#include "storage/numbers.h"

namespace {

// A UTF-16 file's text, by way of the system's conversion of UTF-16 (which replaces an unpaired
// surrogate with U+FFFD); a last odd byte is U+FFFD too.
std::string modelUtf16Text(std::string_view bytes) {
  bool little = bytes[0] == '\xFF';
  std::u16string units;
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    auto first = static_cast<unsigned char>(bytes[at]);
    auto second = static_cast<unsigned char>(bytes[at + 1]);
    units += static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
  }
  std::string text = os::toUtf8(units);
  if (bytes.size() % 2 == 1) text += "\xEF\xBF\xBD";
  return text;
}

// The contract of readLines, step by step: a file with a UTF-16 byte order mark read as its text;
// a leading byte order mark skipped; a line ends at LF, at CR LF or at a CR alone, and the break
// stays out of it; a last line without a break kept.
std::vector<std::string> modelLines(std::string_view file) {
  std::string text;
  if (file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF")) {
    text = modelUtf16Text(file);
    file = text;
  }
  std::string_view bytes = file;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    char c = bytes[at];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qor::fuzz::require;
  std::vector<std::string> lines = qor::fuzz::linesOf(data, size);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  require(lines == modelLines(bytes), "readLines gives the lines of its contract");
  std::string text(bytes);
  qor::decodeUtf16File(text);
  std::vector<std::string> split;
  qor::LineSplitter splitter(text);
  for (std::string_view line; splitter.next(line);) split.emplace_back(line);
  require(split == lines, "LineSplitter splits the text as readLines splits the file");

  for (const std::string& line : lines) {
    require(line.find_first_of("\r\n") == std::string::npos, "no line holds a line break");
    std::vector<std::string> pieces = qor::splitText(line, '|');
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) joined += (i ? "|" : "") + pieces[i];
    require(joined == line, "splitText's pieces join back into the line");

    std::string trimmed = qor::trimText(line);
    require(trimmed.empty() || (!isBlank(trimmed.front()) && !isBlank(trimmed.back())),
            "trimText leaves no blank at either end");
    require(line.find(trimmed) != std::string::npos, "trimText keeps the middle as it is");

    std::string lower = qor::toLowerAscii(line);
    require(lower.size() == line.size(), "toLowerAscii keeps the length");
    require(qor::toLowerAscii(lower) == lower, "toLowerAscii twice is once");
    require(!qor::lessNoCase(line, lower) && !qor::lessNoCase(lower, line),
            "lessNoCase holds a line and its fold equal");

    // strtoull stops at a NUL byte; neither key reader takes one as a digit either.
    std::uint64_t c = std::strtoull(line.c_str(), nullptr, 16);
    require(qor::textToHexKey(line) == c, "textToHexKey reads what strtoull reads");
    std::optional<std::uint64_t> prefixed = qor::prefixedHexKey(line);
    require(prefixed.has_value() == line.starts_with("0x"), "prefixedHexKey takes a lower-case 0x only");
    require(!prefixed || *prefixed == c, "after its prefix, prefixedHexKey reads what strtoull reads");
  }
  return 0;
}
