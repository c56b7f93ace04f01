#include "ui/text_entry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

#include "base/log.h"
#include "input/bindings.h"
#include "input/input.h"
#include "platform/os.h"
#include "storage/files.h"
#include "storage/numbers.h"
#include "ui/colours.h"
#include "ui/screen_draw.h"

namespace qor {
namespace {

constexpr std::size_t maxEntryBytes = 64;

// From load to unload.
struct TextEntryState {
  bool open = false;           // the value entry box is open
  std::string prompt;          // the line above the typed text
  std::string text;            // what has been typed
  TextEntryCallback callback;  // gets the text on Enter
};
TextEntryState state;

void drawBox() {
  constexpr ui::ScreenArea box{0.30f, 0.40f, 0.40f, 0.085f};
  ui::Screen s = ui::currentScreen();
  ui::drawScreenRect(s, box.x, box.y, box.width, box.height, ui::entryBoxColour);
  ui::drawScreenRect(s, box.x, box.y, box.width, s.y(3), ui::accentColour);
  float left = box.x + s.x(14);
  float right = box.x + box.width - s.x(14);
  ui::drawScreenText(state.prompt, left, box.y + ui::layoutY(12), 0.016f, ui::quietTextColour, 0);
  bool cursorShown = (os::tickCount() / 500) % 2 == 0;  // blinks once a second
  std::string line = state.text + (cursorShown ? "_" : " ");
  ui::drawScreenText(line, left, box.y + ui::layoutY(40), 0.020f, ui::textColour, 0);
  constexpr const char* keysHelp = "Enter: OK   Esc: cancel";
  ui::drawScreenText(keysHelp, right, box.y + ui::layoutY(12), 0.013f, ui::quietTextColour, 2);
  ui::coverArea(box);
}

void close() {
  state.open = false;
  setKeyboardCaptured(false);
}

// Reads a number in the C locale's form, whatever locale the game set; false when nothing reads as
// one or it isn't finite.
bool readNumber(const char* text, double& number) {
  std::optional<double> read = leadingDouble(text);
  if (!read || !std::isfinite(*read)) return false;
  number = *read;
  return true;
}

void takeNumber(const NumberEntry& row, const std::string& text) {
  if (text.empty()) return;
  bool relative = text[0] == '+';
  double number = 0;
  if (!readNumber(text.c_str() + (relative ? 1 : 0), number)) {
    notify("not a number: %s", text.c_str());
    return;
  }
  if (row.isInt) {
    if (relative) number += *row.intTarget;
    // Clamped before the conversion, which past the 32-bit range would be undefined.
    double rounded = std::round(number);  // halves away from zero
    rounded = std::clamp(rounded, static_cast<double>(row.intMin), static_cast<double>(row.intMax));
    *row.intTarget = static_cast<std::int32_t>(rounded);
  } else {
    if (relative) number += *row.floatTarget;
    // Past the float range the conversion would be undefined; the clamp takes it to a bound.
    float value = std::fabs(number) > FLT_MAX ? std::copysign(INFINITY, static_cast<float>(number))
                                              : static_cast<float>(number);
    *row.floatTarget = std::max(std::min(value, row.floatMax), row.floatMin);
  }
  if (row.action) row.action();
}

}  // namespace

bool textEntryOpen() { return state.open; }

void setTextEntryOpen(bool open) {
  state.open = open;
  setKeyboardCaptured(open);  // the box reads the keys itself
}

void openTextEntry(std::string prompt, std::string initial, TextEntryCallback callback) {
  setTextEntryOpen(true);
  state.prompt = std::move(prompt);
  state.text = std::move(initial);
  state.callback = std::move(callback);
}

void closeTextEntry() {
  close();
  state.callback = nullptr;
}

char entryCharacter(int vk, bool shift) {
  if (vk >= keyA && vk <= keyZ) return static_cast<char>((shift ? 'A' : 'a') + (vk - keyA));
  if (vk >= key0 && vk <= key9) {
    return shift ? ")!@#$%^&*("[vk - key0] : static_cast<char>('0' + (vk - key0));
  }
  if (vk >= keyNumpad0 && vk <= keyNumpad9) return static_cast<char>('0' + (vk - keyNumpad0));
  // The US layout's keys, with Shift as that layout has it; what a map name can't hold is taken
  // out later, by the name's own rule.
  switch (vk) {
    case keySpace: return ' ';
    case keyNumpadMinus: return '-';
    case keyNumpadPlus: return '+';
    case keyNumpadTimes: return '*';
    case keyNumpadSlash: return '/';
    case keyNumpadPoint: return '.';
    case keyPeriod: return shift ? '>' : '.';
    case keyEquals: return shift ? '+' : '=';
    case keyComma: return shift ? '<' : ',';
    case keyMinus: return shift ? '_' : '-';
    case keySlash: return shift ? '?' : '/';
    case keyBackslash: return shift ? '|' : '\\';
    case keySemicolon: return shift ? ':' : ';';
    case keyQuote: return shift ? '"' : '\'';
    case keyOpenBracket: return shift ? '{' : '[';
    case keyCloseBracket: return shift ? '}' : ']';
    case keyBackquote: return shift ? '~' : '`';
    default: return 0;
  }
}

std::string entryText(int vk, bool shift, bool altGr) {
  // The numpad keeps the table: its point is the one the number box reads, whatever the layout.
  bool numpad = (vk >= keyNumpad0 && vk <= keyNumpad9) || vk == keyNumpadMinus ||
                vk == keyNumpadPlus || vk == keyNumpadTimes || vk == keyNumpadSlash ||
                vk == keyNumpadPoint;
  std::string text;
  if (!numpad && os::keyText(vk, shift, altGr, text)) return text;
  char c = altGr ? 0 : entryCharacter(vk, shift);
  return c != 0 ? std::string(1, c) : std::string();
}

void runTextEntry() {
  // The box has the keyboard for the whole frame: a key it closes on, or one pressed with it, must
  // not go on to work the menu or the world once the box has closed.
  for (int vk = 1; vk <= 255; ++vk) {
    if (keyPressedRaw(vk)) consumeKey(vk);
  }
  // In the order typed, with Shift as it was then: a quick typist's two keys may share a frame.
  std::uint32_t count = 0;
  const TypedKey* keys = typedKeys(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    int vk = keys[i].vk;
    if (vk == keyEnter) {
      // Closed before the callback runs, so the callback may open the box again.
      close();
      TextEntryCallback callback = std::move(state.callback);
      state.callback = nullptr;
      std::string text = trimText(state.text);
      if (callback) callback(text);
      return;
    }
    if (vk == keyEscape) {
      closeTextEntry();
      return;
    }
    if (vk == keyBackspace) {
      // A whole character goes, however many bytes the layout typed it in.
      while (!state.text.empty() && (static_cast<unsigned char>(state.text.back()) & 0xC0) == 0x80) {
        state.text.pop_back();
      }
      if (!state.text.empty()) state.text.pop_back();
      continue;
    }
    std::string typed = entryText(vk, keys[i].shift, keys[i].altGr);
    if (!typed.empty() && state.text.size() + typed.size() <= maxEntryBytes) state.text += typed;
  }
  drawBox();
}

void openNumberEntry(NumberEntry row) {
  std::string current = row.isInt ? formatText("%d", *row.intTarget)
                                  : formatText("%.3f", static_cast<double>(*row.floatTarget));
  std::string prompt = row.label + " (now " + current + "): type a number, or +n to add";
  openTextEntry(std::move(prompt), std::string(),
                [row = std::move(row)](const std::string& text) { takeNumber(row, text); });
}

void resetTextEntry() { state = TextEntryState{}; }

}  // namespace qor
