// readLines and the line splitter, which every reader of the editor's files stands on, against a
// model of their contract written out here; the text helpers the readers split, trim and fold
// lines with; and both key readers against the C library's strtoull.

#include <cstdlib>
#include <string_view>

#include "fuzz_input.h"
#include "storage/numbers.h"

namespace {

// The contract of readLines, step by step: a leading byte order mark skipped; a line ends at LF,
// at CR LF or at a CR alone, and the break stays out of it; a last line without a break kept.
std::vector<std::string> modelLines(std::string_view bytes) {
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
  std::vector<std::string> split;
  qor::LineSplitter splitter(bytes);
  for (std::string_view line; splitter.next(line);) split.emplace_back(line);
  require(split == lines, "LineSplitter splits the bytes as readLines splits the file");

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
