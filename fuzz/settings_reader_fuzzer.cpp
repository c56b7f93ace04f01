// The settings reader on any text: whatever the lines say, every field ends inside its range, and
// the file written from what was read is a fixed point: it reads back into itself over any record,
// since it sets all fifteen keys.

#include <cmath>

#include "fuzz_input.h"
#include "storage/settings.h"

namespace {

using qor::fuzz::require;

bool inRange(const qor::Settings& s) {
  auto within = [](float v, float low, float high) { return v >= low && v <= high; };
  return s.editor_key >= 0 && s.editor_key <= 11 && within(s.camera_speed, 0.1f, 10) &&
         within(s.fov, 20, 120) && s.grid >= 0 && s.grid <= 7 && s.angle >= 0 && s.angle <= 5 &&
         s.autosave_minutes >= 0 && s.autosave_minutes <= 60 &&
         within(s.mouse_sensitivity, 0.1f, 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = qor::fuzz::linesOf(data, size);
  qor::Settings read;
  qor::readSettingsLines(lines, read);
  require(inRange(read), "every setting read is inside its range");

  std::string text = qor::settingsText(read);
  qor::Settings again, over;
  over.editor_key = 11;
  over.fov = 20;
  over.show_help = false;
  over.autosave_minutes = 0;
  std::vector<std::string> written = qor::splitText(text, '\n');
  qor::readSettingsLines(written, again);
  qor::readSettingsLines(written, over);
  require(qor::settingsText(again) == text, "the written file reads back into itself");
  require(qor::settingsText(over) == text, "the written file sets every field");
  return 0;
}
