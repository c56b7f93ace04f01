#pragma once
// The fifteen user settings, named by their settings.ini keys. Read once at start-up; written in
// full after every change made through a settings row. Every subsystem reads the fields directly.

#include <cstdint>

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
};

// Lives as long as the plug-in is loaded.
Settings& settings();

// Reads settings.ini into the record; fields the file doesn't set keep their values.
void loadSettings();
// Writes the whole record to settings.ini; a failed write is not reported.
void saveSettings();

}  // namespace qor
