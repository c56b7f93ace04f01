// readLines, which every reader of the editor's files stands on, against a model of its contract
// written out here; and the text helpers the readers split and trim lines with.

#include <string_view>

#include "fuzz_input.h"

namespace {

// The contract of readLines, step by step: a leading byte order mark skipped, one carriage return
// before each line feed dropped, a last line without its line feed kept unless nothing is left.
std::vector<std::string> modelLines(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string> lines;
  auto cut = [](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
  };
  std::size_t at = 0;
  for (std::size_t end; (end = bytes.find('\n', at)) != std::string_view::npos; at = end + 1) {
    lines.push_back(cut(bytes.substr(at, end - at)));
  }
  std::string last = cut(bytes.substr(at));
  if (!last.empty()) lines.push_back(last);
  return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qor::fuzz::require;
  std::vector<std::string> lines = qor::fuzz::linesOf(data, size);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  require(lines == modelLines(bytes), "readLines gives the lines of its contract");

  for (const std::string& line : lines) {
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
  }
  return 0;
}
