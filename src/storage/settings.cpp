#include "storage/settings.h"

#include <algorithm>
#include <variant>

#include "base/log.h"
#include "storage/files.h"
#include "storage/numbers.h"

namespace qor {
namespace {

// From load until resetSettings at detach. values: the defaults until loadSettings at start-up,
// then what setSettings puts in place. writeFailing: the last write of the file failed and the
// user was told, so a row changed again and again on a read-only disk says it once.
struct SettingsState {
  Settings values;
  bool writeFailing = false;
};
SettingsState state;

// How each field is read and written.
struct EditorKey {
  std::int32_t Settings::*field;
};
struct Real {
  float Settings::*field;
  SettingRange<float> range;
  int decimals;
};
struct Whole {
  std::int32_t Settings::*field;
  std::int32_t low, high;
};
// An index into one of the choice tables.
constexpr Whole choice(std::int32_t Settings::*field, std::int32_t count) {
  return Whole{field, 0, count - 1};
}
struct Flag {
  bool Settings::*field;
};

struct Field {
  const char* key;
  std::variant<EditorKey, Real, Whole, Flag> form;
};

// The fifteen keys in file order; the reader and the writer both walk this table.
constexpr Field fields[] = {
    {"editor_key", EditorKey{&Settings::editor_key}},
    {"camera_speed", Real{&Settings::camera_speed, cameraSpeedRange, 2}},
    {"fov", Real{&Settings::fov, fovRange, 0}},
    {"grid", choice(&Settings::grid, gridStepCount)},
    {"angle", choice(&Settings::angle, angleStepCount)},
    {"surface_snap", Flag{&Settings::surface_snap}},
    {"align_to_surface", Flag{&Settings::align_to_surface}},
    {"show_boxes", Flag{&Settings::show_boxes}},
    {"show_help", Flag{&Settings::show_help}},
    {"show_gizmo", Flag{&Settings::show_gizmo}},
    {"live_preview", Flag{&Settings::live_preview}},
    {"autosave_minutes",
     Whole{&Settings::autosave_minutes, autosaveMinutesRange.low, autosaveMinutesRange.high}},
    {"camera_degrees", Flag{&Settings::camera_degrees}},
    {"mouse_sensitivity", Real{&Settings::mouse_sensitivity, mouseSensitivityRange, 2}},
    {"invert_y", Flag{&Settings::invert_y}},
};

template <class... Forms>
struct Overloaded : Forms... {
  using Forms::operator()...;
};
// Spelled out for clang 14, which doesn't yet deduce an aggregate's template arguments.
template <class... Forms>
Overloaded(Forms...) -> Overloaded<Forms...>;

void readValue(const Field& field, const std::string& value, Settings& into) {
  std::visit(Overloaded{
                 [&](const EditorKey& f) {
                   std::string wanted = toLowerAscii(value);
                   for (std::int32_t i = 0; i < editorKeyCount; ++i) {
                     if (wanted == toLowerAscii(editorKeyNames[i])) into.*f.field = i;
                   }
                 },
                 [&](const Real& f) {
                   // Upper bound first, and by a test a NaN fails, so a NaN ends at the top.
                   float v = narrowToFloat(textToDouble(value));
                   if (!(v <= f.range.high)) v = f.range.high;
                   if (v < f.range.low) v = f.range.low;
                   into.*f.field = v;
                 },
                 [&](const Whole& f) { into.*f.field = std::clamp(textToInt(value), f.low, f.high); },
                 [&](const Flag& f) { into.*f.field = textToInt(value) != 0; },
             },
             field.form);
}

std::string writtenValue(const Field& field, const Settings& values) {
  return std::visit(Overloaded{
                        [&](const EditorKey& f) { return std::string(editorKeyName(values.*f.field)); },
                        [&](const Real& f) { return fixedText(values.*f.field, f.decimals); },
                        [&](const Whole& f) { return std::to_string(values.*f.field); },
                        [&](const Flag& f) { return std::string(values.*f.field ? "1" : "0"); },
                    },
                    field.form);
}

std::u16string settingsPath() { return dataFolder() + u"settings.ini"; }

}  // namespace

const Settings& settings() { return state.values; }

void setSettings(const Settings& values) { state.values = values; }

Settings* settingsForMenu() { return &state.values; }

void resetSettings() { state = SettingsState{}; }

const char* editorKeyName(std::int32_t index) {
  // The menu keeps the index in range; a stray one writes the default rather than read past the table.
  return index >= 0 && index < editorKeyCount ? editorKeyNames[index] : editorKeyNames[0];
}

void readSettingsLines(const std::vector<std::string>& lines, Settings& into) {
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = trimText(std::string_view(line).substr(0, equals));
    std::string value = trimText(std::string_view(line).substr(equals + 1));
    for (const Field& field : fields) {
      if (key == field.key) {
        readValue(field, value, into);
        break;
      }
    }
  }
}

std::string settingsText(const Settings& values) {
  std::string text = "# QOR Map Editor settings\n";
  for (const Field& field : fields) {
    text += field.key;
    text += '=';
    text += writtenValue(field, values);
    text += '\n';
  }
  return text;
}

void loadSettings() { readSettingsLines(readLines(settingsPath()), state.values); }

bool saveSettings() {
  bool written = safeWrite(settingsPath(), settingsText(state.values));
  if (!written && !state.writeFailing) {
    notify("couldn't save %s: changed settings last until the game closes",
           toUtf8(settingsPath()).c_str());
  }
  state.writeFailing = !written;
  return written;
}

}  // namespace qor
