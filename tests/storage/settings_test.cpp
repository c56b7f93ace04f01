#include "storage/settings.h"

#include <gtest/gtest.h>

#include <ostream>

#include "data_folder_fixture.h"
#include "utf16_bytes.h"
#include "platform/os.h"

namespace qor {

// A failing comparison shows the record as the file would hold it.
void PrintTo(const Settings& s, std::ostream* out) { *out << "\n" << settingsText(s); }

namespace {

using testing::DataFolderTest;

const char defaultsFile[] =
    "# QOR Map Editor settings\n"
    "editor_key=F1\n"
    "camera_speed=1.00\n"
    "fov=60\n"
    "grid=0\n"
    "angle=0\n"
    "surface_snap=1\n"
    "align_to_surface=0\n"
    "show_boxes=1\n"
    "show_help=1\n"
    "show_gizmo=1\n"
    "live_preview=1\n"
    "autosave_minutes=5\n"
    "camera_degrees=0\n"
    "mouse_sensitivity=1.00\n"
    "invert_y=0\n";

Settings readFrom(std::vector<std::string> lines, Settings start = {}) {
  readSettingsLines(lines, start);
  return start;
}

// Guards the file other programs and older versions read: the header, fifteen keys, the formats.
TEST(SettingsText, TheDefaultsAreTheHeaderAndFifteenLines) {
  EXPECT_EQ(settingsText(Settings{}), defaultsFile);
}

// Guards a writer and a reader whose keys or formats drift apart.
TEST(SettingsText, WhatIsWrittenReadsBackTheSame) {
  Settings changed{.editor_key = 11, .camera_speed = 2.5f, .fov = 90, .grid = 7, .angle = 5,
                   .surface_snap = false, .align_to_surface = true, .show_boxes = false,
                   .show_help = false, .show_gizmo = false, .live_preview = false,
                   .autosave_minutes = 0, .camera_degrees = true, .mouse_sensitivity = 0.25f,
                   .invert_y = true};
  std::string text = settingsText(changed);
  EXPECT_NE(text.find("\neditor_key=F12\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ncamera_speed=2.50\n"), std::string::npos) << text;
  EXPECT_EQ(readFrom(splitText(text, '\n')), changed);
}

// Each number lands inside its range, whatever the file holds; text is read in the C locale.
TEST(SettingsReading, ClampsEveryNumberIntoItsRange) {
  struct Case {
    const char* line;
    Settings expected;
  } cases[] = {
      {"fov=200", {.fov = 120}},
      {"fov=abc", {.fov = 20}},               // no number is 0, below the range
      {"fov=nan", {.fov = 120}},              // a NaN passes no bound test and ends at the top
      {"fov=-NaN", {.fov = 120}},
      {"fov=-inf", {.fov = 20}},
      {"fov=1e999", {.fov = 120}},            // overflow is infinity, not "no number"
      {"fov=1e-999", {.fov = 20}},            // underflow is 0
      {"fov=75.5 degrees", {.fov = 75.5f}},   // the number the text begins with
      {"fov=0x50", {.fov = 80}},              // C reads hexadecimal too
      {"camera_speed=0", {.camera_speed = 0.1f}},
      {"camera_speed=-3", {.camera_speed = 0.1f}},
      {"camera_speed=1,5", {.camera_speed = 1.0f}},  // the C locale's point, not a comma
      {"camera_speed=+2.25", {.camera_speed = 2.25f}},
      {"mouse_sensitivity=9", {.mouse_sensitivity = 5}},
      {"grid=-3", {.grid = 0}},
      {"grid=3.9", {.grid = 3}},
      {"grid=99999999999", {.grid = 7}},      // far past 32 bits saturates, not wraps
      {"angle=9", {.angle = 5}},
      {"autosave_minutes=90", {.autosave_minutes = 60}},
      {"autosave_minutes=0", {.autosave_minutes = 0}},
      {"autosave_minutes=-99999999999", {.autosave_minutes = 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(readFrom({c.line}), c.expected) << c.line;
}

// Booleans are C integers: words are 0, any other number is true.
TEST(SettingsReading, BooleansAreReadAsIntegers) {
  Settings allOn{.surface_snap = true, .align_to_surface = true, .invert_y = true};
  struct Case {
    const char* line;
    bool invertY;
  } cases[] = {
      {"invert_y=true", false}, {"invert_y=yes", false}, {"invert_y=0x1", false},
      {"invert_y=0", false},    {"invert_y=2", true},    {"invert_y=-1", true},
      {"invert_y=1", true},     {"invert_y=", false},
  };
  for (const Case& c : cases) EXPECT_EQ(readFrom({c.line}, allOn).invert_y, c.invertY) << c.line;
  EXPECT_FALSE(readFrom({"align_to_surface=0"}, allOn).align_to_surface);
}

TEST(SettingsReading, TheEditorKeyIsANameInAnyCase) {
  Settings f3{.editor_key = 2};
  struct Case {
    const char* line;
    std::int32_t index;
  } cases[] = {
      {"editor_key=f5", 4}, {"editor_key=F12", 11}, {"editor_key=f1", 0},
      {"editor_key=F13", 2},  // not a name: the key stays
      {"editor_key=F", 2},    {"editor_key=F05", 2}, {"editor_key=4", 2}, {"editor_key=", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(readFrom({c.line}, f3).editor_key, c.index) << c.line;
  EXPECT_NE(settingsText(readFrom({"editor_key=f5"})).find("\neditor_key=F5\n"), std::string::npos);
}

TEST(SettingsReading, KeysAreTrimmedAndExactAndTheLastLineWins) {
  struct Case {
    std::vector<std::string> lines;
    Settings expected;
  } cases[] = {
      {{" show_help = 0"}, {.show_help = false}},
      {{"\tshow_help\t=\t0\t"}, {.show_help = false}},
      {{"SHOW_HELP=0"}, {}},               // keys are case-sensitive
      {{"Show_Help=0"}, {}},
      {{"# show_help=0"}, {}},
      {{" # show_help=0"}, {}},            // not a comment, but the key " # show_help" is unknown
      {{"show_help"}, {}},                 // no "="
      {{"=0", "show_help 0", "unknown=3"}, {}},
      {{"grid=2", "grid=5"}, {.grid = 5}},
      {{"grid=2=3"}, {.grid = 2}},         // the value is all after the first "="
      {{"fov=90", "", "#", "fov=bad"}, {.fov = 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(readFrom(c.lines), c.expected) << ::testing::PrintToString(c.lines);
}

class SettingsFile : public DataFolderTest {};

TEST_F(SettingsFile, LoadReadsTheDataFoldersFileAndKeepsWhatItDoesNotSet) {
  write("settings.ini", "\xEF\xBB\xBF# mine\r\nfov=100\r\ngrid=4\r\nshow_gizmo=0");
  resetSettings();
  loadSettings();
  EXPECT_EQ(settings(), (Settings{.fov = 100, .grid = 4, .show_gizmo = false}));
}

// Notepad's "Unicode" and PowerShell's ">" write UTF-16; the editor writes its file back in UTF-8.
TEST_F(SettingsFile, AUtf16FileReadsAsItsTextAndIsWrittenBackInUtf8) {
  for (bool bigEndian : {false, true}) {
    write("settings.ini", testing::utf16Bytes("# mine\r\nfov=100\r\ngrid=4\r\n", bigEndian));
    resetSettings();
    loadSettings();
    EXPECT_EQ(settings(), (Settings{.fov = 100, .grid = 4})) << "big-endian " << bigEndian;
    saveSettings();
    EXPECT_EQ(read("settings.ini"), settingsText(Settings{.fov = 100, .grid = 4}));
  }
}

TEST_F(SettingsFile, NoFileKeepsTheDefaultsAndTheFirstSaveWritesAllFifteenKeys) {
  resetSettings();  // as at start-up, should an earlier test in this process have changed it
  loadSettings();
  EXPECT_EQ(settings(), Settings{});
  saveSettings();
  EXPECT_EQ(read("settings.ini"), defaultsFile);
  EXPECT_TRUE(notifications().empty());
}

// A change is in force for every reader at once, and a reset (a second load of the plug-in) brings
// back the defaults without touching the file.
TEST_F(SettingsFile, SetInForceAndResetToTheDefaults) {
  Settings mine{.camera_speed = 2.5f, .invert_y = true};
  setSettings(mine);
  EXPECT_EQ(settings(), mine);
  setSetting(&Settings::grid, 3);
  EXPECT_EQ(settings(), (Settings{.camera_speed = 2.5f, .grid = 3, .invert_y = true}));
  saveSettings();
  resetSettings();
  EXPECT_EQ(settings(), Settings{});
  EXPECT_EQ(read("settings.ini"), settingsText(Settings{.camera_speed = 2.5f, .grid = 3, .invert_y = true}));
  loadSettings();
  EXPECT_EQ(settings().grid, 3);
}

// Faults that stop root too: the disk filling up part-way, and a folder where the file goes. The
// old file stays whole, the values stay in memory, and the user hears of it once.
TEST_F(SettingsFile, AFailedSaveKeepsTheOldFileAndTheValues) {
  write("settings.ini", "fov=100\n");
  setSetting(&Settings::fov, 45);
  os::failNextWriteAfter(4);
  saveSettings();
  EXPECT_EQ(read("settings.ini"), "fov=100\n");
  EXPECT_EQ(settings().fov, 45);

  std::filesystem::remove(inData("settings.ini"));
  std::filesystem::create_directory(inData("settings.ini"));
  saveSettings();
  EXPECT_TRUE(std::filesystem::is_directory(inData("settings.ini")));
  EXPECT_EQ(settings().fov, 45);
  EXPECT_EQ(notifications(),
            std::vector<std::string>{"QOR Map Editor: couldn't save QORMapEditor\\settings.ini: "
                                     "changed settings last until the game closes"})
      << "the second failure in a row says nothing";
}

}  // namespace
}  // namespace qor
