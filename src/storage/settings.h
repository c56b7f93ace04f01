#pragma once
// The fifteen user settings, named by their settings.ini keys. Read once at start-up; written in
// full after every change made through a settings row. Every subsystem reads the fields of
// settings(); changes go through setSettings or setSetting.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace qor {

struct Settings {
  std::int32_t editor_key = 0;  // index into the editor key table: 0 is F1
  float camera_speed = 1.0f;
  float fov = 60.0f;
  std::int32_t grid = 0;   // index into the grid steps: 0 off .. 7 for 5 m
  std::int32_t angle = 0;  // index into the angle steps: 0 off .. 5 for 90°
  bool surface_snap = true;
  bool align_to_surface = false;
  bool show_boxes = true;
  bool show_help = true;
  bool show_gizmo = true;
  bool live_preview = true;
  std::int32_t autosave_minutes = 5;
  bool camera_degrees = false;
  float mouse_sensitivity = 1.0f;
  bool invert_y = false;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings in force: the defaults until loadSettings.
const Settings& settings();

// Puts `values` in force. The file is not written: saveSettings does that.
void setSettings(const Settings& values);

// One field changed, the others kept: setSetting(&Settings::fov, 90).
template <typename T>
void setSetting(T Settings::*field, std::type_identity_t<T> value) {
  Settings changed = settings();
  changed.*field = value;
  setSettings(changed);
}

// The one mutable way in, for the menu alone: its rows edit these fields in place and then save,
// so a value changed elsewhere (the wheel changes camera_speed) is what its row shows. The
// record lives from load to unload; the pointer stays valid throughout.
Settings* settingsForMenu();

// Back to the defaults, as before loadSettings; the file is not touched.
void resetSettings();

// Reads settings.ini into the record; fields the file doesn't set keep their values.
void loadSettings();
// Writes the whole record to settings.ini; false when that failed. The values stay in force
// either way. The first failure after a write that worked tells the user; the ones after it
// don't, so a row changed on a read-only disk doesn't say it at every step.
bool saveSettings();

// The name of editor key `index` as the file and the menu write it: "F1" to "F12". An index
// outside 0..11 gives "F1", the default.
const char* editorKeyName(std::int32_t index);

// Applies the lines of a settings file to `into`, as loadSettings does: "key=value" lines with
// blanks around either, known keys only (case counts), later lines winning; numbers clamped to
// their ranges, bad values defaulted or ignored, never a failure.
void readSettingsLines(const std::vector<std::string>& lines, Settings& into);

// The whole file for `values`: the header, then one "key=value" line per field in file order.
std::string settingsText(const Settings& values);

}  // namespace qor
