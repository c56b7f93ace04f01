#include <gtest/gtest.h>

#include "storage/map_file.h"

namespace qor {
namespace {

// Windows opens con, nul and their kind as devices in any folder, so a map named so must get a
// file name of its own; names that only look alike must stay as they are.
TEST(SanitizeMapName, ADeviceNameBecomesASafeFileName) {
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {
      {"con", "con_"},
      {"CON", "CON_"},
      {"Nul.old", "Nul_.old"},
      {"aux.tar.gz", "aux_.tar.gz"},
      {"prn.", "prn_."},
      {"nul...", "nul_..."},
      {"com1", "com1_"},
      {"Com9.xml", "Com9_.xml"},
      {"lpt1", "lpt1_"},
      {"LPT9 .map", "LPT9_ .map"},
      {"  aux  ", "aux_"},
      {"c/on", "con_"},  // what is left after the separator is dropped counts
      {"nul!", "nul_"},
      {"com0", "com0"},
      {"com10", "com10"},
      {"lpt", "lpt"},
      {"console", "console"},
      {"my con", "my con"},
      {"xnul", "xnul"},
      {"con_", "con_"},
      {"con-1", "con-1"},
      {"com1a.x", "com1a.x"},
      {".con", ".con"},
      {"auxiliary.map", "auxiliary.map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitizeMapName(c.typed), c.name) << c.typed;
    EXPECT_EQ(sanitizeMapName(c.name), c.name) << c.typed << ": a sanitized name stays as it is";
  }
}

}  // namespace
}  // namespace qor
