/*
 * Reads a whole input file for the tool's commands and turns each way that can fail into one line
 * on stderr.
 */
#include "input_file.h"

#include <cstdio>

#include "console.h"
#include "platform/os.h"
#include "storage/files.h"

namespace qortool {

void cannotRead(std::string_view what, const std::string& reason) {
  // A string_view need not end in a zero byte, so its length is passed along with it.
  std::fprintf(stderr, "qor-tool: couldn't read %.*s: %s\n", static_cast<int>(what.size()),
               what.data(), reason.c_str());
}

bool readInputFile(std::string_view file, std::string& bytes) {
  std::u16string path = qor::toUtf16(file);
  os::ReadResult result = os::readFile(path, bytes);
  if (result == os::ReadResult::ok) return true;
  // The system's words first: looking at the path afterwards may change them.
  std::string system = lastSystemError();
  std::string reason;
  switch (result) {
    case os::ReadResult::ok: break;
    case os::ReadResult::cannotOpen:
      // A missing file gets fixed words; other reasons for not opening keep the system's.
      reason = os::pathKind(path) == os::PathKind::missing ? "no such file" : system;
      break;
    case os::ReadResult::notAFile:
      reason = os::pathKind(path) == os::PathKind::folder ? "it is a folder"
                                                          : "it is not a regular file";
      break;
    case os::ReadResult::tooBig:
      // Shifting by 20 bits divides by 1048576, the bytes in one MiB.
      reason = "it is larger than " + std::to_string(os::readLimitBytes >> 20) + " MiB";
      break;
    case os::ReadResult::failed: reason = "reading it failed: " + system; break;
  }
  cannotRead(file, reason);
  return false;
}

}  // namespace qortool
