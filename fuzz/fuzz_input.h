#pragma once
// What every fuzz target shares: the input put into a file of this process's own, so the readers
// run exactly as the editor runs them (through readLines), and a check that stops the run loudly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "storage/files.h"

namespace qor::fuzz {

// A property of the reader that must hold for every input; a failure is reported as a crash.
inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
  }
}

// The file of this process that holds the current input: in memory where the machine has a
// memory file system, since a file on disk for every input slows fuzzing tenfold.
// It goes when the run ends normally; after a crash it stays, beside the input libFuzzer saved.
inline const std::string& inputPath() {
  struct InputFile {
    std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                       "/qor-fuzz-" + std::to_string(getpid()) + ".txt";
    ~InputFile() { std::remove(path.c_str()); }
  };
  static const InputFile file;
  return file.path;
}

// The input as the lines readLines gives for a file holding exactly those bytes; the file stays
// until the next input, for readers that take a path.
inline std::vector<std::string> linesOf(const std::uint8_t* data, std::size_t size) {
  const std::string& path = inputPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  require(file != nullptr, "the input file can be written");
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  return readLines(toUtf16(path));
}

// The same for a map file, whose bytes the map reader splits as they are: a map is never read as
// UTF-16.
inline std::vector<std::string> mapLinesOf(const std::uint8_t* data, std::size_t size) {
  linesOf(data, size);
  std::vector<std::string> lines;
  LineSplitter split(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::string_view line; split.next(line);) lines.emplace_back(line);
  return lines;
}

}  // namespace qor::fuzz
