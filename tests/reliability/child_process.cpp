#include <string>

#include "child_process.h"

// What both systems share: lines cut from the output as fill() brings it in.
namespace qor::trials {

bool ChildProcess::readLine(std::string& line) {
  if (output_ < 0) return false;
  std::size_t end;
  while ((end = buffer_.find('\n')) == std::string::npos) {
    if (!fill()) return false;
  }
  line = buffer_.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  buffer_.erase(0, end + 1);
  return true;
}

}  // namespace qor::trials
