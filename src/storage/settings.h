#pragma once
// The fifteen user settings, named by their settings.ini keys. Read once at start-up; written in
// full after every change made through a settings row. Every subsystem reads the fields of
// settings(); changes go through setSettings or setSetting.

#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace qor {

// The range a number setting is kept in: the reader clamps to it, and every row or key that
// changes the setting stays within it, stepping by `step` where it steps.
template <typename T>
struct SettingRange {
  T low;
  T high;
  T step;
};
inline constexpr SettingRange<float> cameraSpeedRange{0.1f, 10.0f, 0.1f};
inline constexpr SettingRange<float> fovRange{20.0f, 120.0f, 5.0f};
inline constexpr SettingRange<float> mouseSensitivityRange{0.1f, 5.0f, 0.1f};
inline constexpr SettingRange<std::int32_t> autosaveMinutesRange{0, 60, 1};

// What the grid and angle settings choose among, by index: the step (metres, degrees; 0 is off)
// and the name the menu shows for it.
struct SnapStep {
  float size;
  const char* label;
};
inline constexpr SnapStep gridSteps[] = {
    {0, "Off"},   {0.05f, "0.05 m"}, {0.1f, "0.1 m"}, {0.25f, "0.25 m"},
    {0.5f, "0.5 m"}, {1, "1 m"},      {2, "2 m"},     {5, "5 m"},
};
inline constexpr SnapStep angleSteps[] = {
    {0, "Off"},           {1, "1\xC2\xB0"},   {5, "5\xC2\xB0"},
    {15, "15\xC2\xB0"}, {45, "45\xC2\xB0"}, {90, "90\xC2\xB0"},
};
// The steps that stand in while snapping is off: a number row's step, a wheel notch's turn.
inline constexpr float gridStepWhenOff = 0.1f;
inline constexpr float angleStepWhenOff = 5;
inline constexpr std::int32_t gridStepCount = static_cast<std::int32_t>(std::size(gridSteps));
inline constexpr std::int32_t angleStepCount = static_cast<std::int32_t>(std::size(angleSteps));

// The keys editor_key chooses among, as the file and the menu write them; their codes are
// consecutive, from F1.
inline constexpr const char* editorKeyNames[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                 "F7", "F8", "F9", "F10", "F11", "F12"};
inline constexpr std::int32_t editorKeyCount =
    static_cast<std::int32_t>(std::size(editorKeyNames));

struct Settings {
  std::int32_t editor_key = 0;  // index into editorKeyNames: 0 is F1
  float camera_speed = 1.0f;
  float fov = 60.0f;
  std::int32_t grid = 0;   // index into gridSteps: 0 is off
  std::int32_t angle = 0;  // index into angleSteps: 0 is off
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

// editorKeyNames[index], or for an index outside the table "F1", the default.
const char* editorKeyName(std::int32_t index);

// Applies the lines of a settings file to `into`, as loadSettings does: "key=value" lines with
// blanks around either, known keys only (case counts), later lines winning; numbers clamped to
// their ranges, bad values defaulted or ignored, never a failure.
void readSettingsLines(const std::vector<std::string>& lines, Settings& into);

// The whole file for `values`: the header, then one "key=value" line per field in file order.
std::string settingsText(const Settings& values);

}  // namespace qor
