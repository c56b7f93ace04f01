#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "host/platform.h"
#include "storage/model_key.h"
#include "world/model_lists.h"
#include "world/models.h"

// The editor's modelKeyOf and the simulated game's gameModelKey are two implementations written
// here; if both shared one misreading of MurmurHash3 (a wrong tail order, x86 for x64), they would
// agree with each other and with no real game. So both are checked against a third implementation
// from outside the project, the npm package murmurhash3js-revisited, over every name of the sample
// lists and a table of names that reach every tail length and bytes above 0x7F. The reference runs
// with Node.js on the build machine, so the Windows build, whose tests run under Wine, has no test
// here.

#ifndef _WIN32
namespace qor {
namespace {

namespace fs = std::filesystem;

// The second field of every model line of the three sample lists, as the lists define a line.
std::vector<std::string> sampleNames() {
  std::vector<std::string> names;
  for (const char* file : {"props.txt", "vehicles.txt", "peds.txt"}) {
    std::ifstream in(fs::path(sim::buildDataFolder()) / file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      std::size_t bar = line.find('|');
      if (bar == std::string::npos) continue;
      std::size_t end = line.find('|', bar + 1);
      names.push_back(line.substr(bar + 1, end == std::string::npos ? end : end - bar - 1));
    }
  }
  return names;
}

std::vector<std::string> edgeNames() {
  std::vector<std::string> names = {"", "abc", "ABC", "Prop_Crate_01", "\xC3\x84pfel",
                                    "\xFF\x80\x7F", "name with blanks", "0x1234"};
  std::string growing;
  for (int length = 1; length <= 49; ++length) {  // every tail of 0 to 15 bytes, three blocks
    growing += static_cast<char>(length % 3 ? 'A' + length % 26 : 0x80 + length);
    names.push_back(growing);
  }
  return names;
}

TEST(ModelKeyReference, AgreesWithMurmurHash3FromOutsideTheProject) {
  std::vector<std::string> names = edgeNames();
  std::vector<std::string> sample = sampleNames();
  ASSERT_GT(sample.size(), 15000u) << "the sample lists beside the build";
  names.insert(names.end(), sample.begin(), sample.end());

  fs::path file = fs::temp_directory_path() /
                 ("qor-model-key-reference-names-" + std::to_string(sim::currentProcessId()) + ".txt");
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& name : names) out << name << '\n';
  }
  std::string command = "node '" QOR_SOURCE_DIR "/tools/murmur_reference.js' '" +
                        file.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::uint64_t> reference;
  char line[64];
  while (std::fgets(line, sizeof line, pipe)) reference.push_back(std::strtoull(line, nullptr, 16));
  int status = pclose(pipe);
  fs::remove(file);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 127) GTEST_SKIP() << "Node.js is not installed (tools/setup installs it)";
  if (code == 77) GTEST_SKIP() << "murmurhash3js-revisited is not installed (tools/setup installs it)";
  ASSERT_EQ(code, 0) << command;
  ASSERT_EQ(reference.size(), names.size());

  // The one published value pins down how the reference's output is read: h1, as a number.
  EXPECT_EQ(reference[1], 0xB4963F3F3FAD7867ULL);
  int faults = 0;
  for (std::size_t i = 0; i < names.size() && faults < 10; ++i) {
    const std::string& name = names[i];
    std::uint64_t want = reference[i];
    if (modelKeyOf(name) != want || sim::gameModelKey(name) != want) {
      ++faults;
      ADD_FAILURE() << "\"" << name << "\": reference " << std::hex << want << ", modelKeyOf "
                    << modelKeyOf(name) << ", gameModelKey " << sim::gameModelKey(name);
    }
  }
}

}  // namespace
}  // namespace qor
#endif
