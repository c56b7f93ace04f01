// The saving side of the kill trials: `qor_save_child FIRST COUNT` saves the trial maps of
// generations FIRST to FIRST + COUNT - 1 one after another to Maps\trial.xml through the safe
// write every map save uses, in the data folder under the current folder, until it is killed. It
// says on its standard output when it is ready, and when each save begins and ends, so the test
// knows which maps the file may hold when the kill comes:
//   ready / begin G / done G / failed G

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "storage/files.h"
#include "storage/map_file.h"
#include "trial_map.h"

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

// The child is its own host: what the editor would log or show goes to its standard error, where
// it can't be mistaken for the lines the test reads.
extern "C" {
void logLine(const char* text) { std::fprintf(stderr, "%s\n", text); }
void showNotification(const char* text) { std::fprintf(stderr, "notify: %s\n", text); }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: qor_save_child FIRST COUNT\n", stderr);
    return 2;
  }
  std::uint64_t first = std::strtoull(argv[1], nullptr, 10);
  std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
  std::u16string path = qor::mapsFolder() + qor::toUtf16(qor::trials::mapFileName);
  // Each map is made before its save begins, so the kill's moments fall on the writing.
  std::string text = qor::writeMapXml(qor::trials::trialMap(first));
  say("ready");
  for (std::uint64_t generation = first; generation < first + count; ++generation) {
    std::string number = std::to_string(generation);
    say("begin " + number);
    if (!qor::safeWrite(path, text)) {
      say("failed " + number);
      return 1;
    }
    say("done " + number);
    text = qor::writeMapXml(qor::trials::trialMap(generation + 1));
  }
  return 0;
}
