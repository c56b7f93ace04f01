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

// The autosave's file takes a map's file name in any letter case on Windows, and the next
// autosave writes over it: that name, however written, gets " 2"; names that only start or end
// like it stay.
TEST(SanitizeMapName, TheAutosavesNameIsNoMapsName) {
  struct Case {
    const char* typed;
    const char* name;
    bool autosave;
  } cases[] = {
      {"Autosave", "Autosave 2", true},
      {"autosave", "autosave 2", true},
      {"AUTOSAVE", "AUTOSAVE 2", true},
      {"  Autosave  ", "Autosave 2", true},
      {"Auto/save", "Autosave 2", true},
      {"Autosave 2", "Autosave 2", false},
      {"Autosaves", "Autosaves", false},
      {"my Autosave", "my Autosave", false},
      {"Autosave.xml", "Autosave.xml", false},  // its file is Autosave.xml.xml
      {"Auto save", "Auto save", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitizeMapName(c.typed), c.name) << c.typed;
    EXPECT_EQ(namesTheAutosave(c.typed), c.autosave) << c.typed;
    EXPECT_EQ(sanitizeMapName(c.name), c.name) << c.typed << ": a sanitized name stays as it is";
    EXPECT_FALSE(isAutosaveFile(sanitizeMapName(c.typed) + ".xml")) << c.typed;
  }
  for (const char* file : {"Autosave.xml", "autosave.xml", "AutoSave.XML"}) {
    EXPECT_TRUE(isAutosaveFile(file)) << file;
  }
  for (const char* file : {"Autosave", "Autosave.xml.tmp", "Autosave 2.xml", "xAutosave.xml"}) {
    EXPECT_FALSE(isAutosaveFile(file)) << file;
  }
}

}  // namespace
}  // namespace qor
