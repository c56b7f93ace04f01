#include "ui/menu_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>

#include "input/bindings.h"
#include "input/input.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/screen_draw.h"
#include "ui/text_entry.h"

namespace qor::ui {
namespace {

// From load to unload; kept while the editor is closed, and across openings.
struct MenuDrawState {
  bool padOnMenu = true;  // the controller's A and B work the menu, not the world
};
MenuDrawState state;

constexpr float panelX = 0.018f;
constexpr float panelWidth = 0.25f;
constexpr float panelRight = panelX + panelWidth;
constexpr float headerY = 0.100f;
constexpr float headerHeight = 0.052f;
constexpr float rowsY = headerY + headerHeight;
constexpr float rowHeight = 0.03f;
constexpr std::int32_t windowRows = 15;
constexpr float rowTextScale = 0.0165f;
constexpr float rowTextDrop = 0.015f - 0.01023f;  // centres the rows' text in its row
constexpr float helpScale = 0.0135f;
constexpr float helpLineHeight = 0.018225f;

constexpr float stickThreshold = 0.35f;
constexpr float triggerThreshold = 0.3f;

constexpr const char* padWorldHelp = "A and B work the world now. D-pad: back to the menu.";
constexpr const char* typeValueHelp = "Enter: type a value.";

bool isNumber(const MenuItem& row) {
  return row.type == MenuItemType::Int || row.type == MenuItemType::Float;
}

// Runs before the visibility test in drawMenu, or a hidden menu could not be brought back from
// here. D-pad presses are only looked at, not consumed, because navigate still has to act on them
// in the same frame.
void updateFocus() {
  if (keyPressed(keyH)) {
    setMenuVisible(!isMenuVisible());
    consumeKey(keyH);
  }
  if (padPressed(padBack)) {
    bool wasHidden = !isMenuVisible();
    setMenuVisible(wasHidden);
    consumePad(padBack);
    if (wasHidden) state.padOnMenu = true;
  }
  for (int button : {padUp, padDown, padLeft, padRight}) {
    if (padPressed(button)) state.padOnMenu = true;
  }
  auto past = [](float axis) { return axis > stickThreshold || axis < -stickThreshold; };
  // Comes after the D-pad test, so a stick or trigger past its threshold wins when both are used
  // in one frame.
  if (past(padLeftX()) || past(padLeftY()) || past(padRightX()) || past(padRightY()) ||
      padLeftTrigger() > triggerThreshold || padRightTrigger() > triggerThreshold) {
    state.padOnMenu = false;
  }
}

// A key or its D-pad twin; both presses are used up.
bool stepPressed(int key, int button) {
  bool pressed = keyPressed(key) || padRepeat(button);
  if (pressed) {
    consumeKey(key);
    consumePad(button);
  }
  return pressed;
}

// `repeated`: the Enter is a held key's auto-repeat.
void activate(const MenuItem& row, bool byEnter, bool repeated) {
  switch (row.type) {
    case MenuItemType::Int:
    case MenuItemType::Float:
      if (byEnter) {
        openNumberEntry(NumberEntry{row.label, row.type == MenuItemType::Int, row.intTarget,
                                    row.intMin, row.intMax, row.floatTarget, row.floatMin,
                                    row.floatMax, row.action});
      }
      break;
    case MenuItemType::Action:
      // An action acts once a press: a held Enter's repeats would make grid after grid.
      if (row.action && !repeated) row.action();
      break;
    case MenuItemType::Link:
      if (row.action) row.action();
      openPage(row.targetPage);
      break;
    case MenuItemType::Toggle:
    case MenuItemType::Choice:
      adjustItem(row, +1);
      break;
    case MenuItemType::Info:
      break;
  }
}

// Up, Down, Left, Right and activation on a page with rows.
void navigate(Page& page) {
  std::int32_t n = static_cast<std::int32_t>(page.rows.size());
  page.cursor = std::clamp(page.cursor, 0, n - 1);
  if (stepPressed(keyUp, padUp)) page.cursor = (page.cursor - 1 + n) % n;
  if (stepPressed(keyDown, padDown)) page.cursor = (page.cursor + 1) % n;
  // The cursor row is used through a copy, taken when first needed (not every frame): its
  // callables may rebuild the page that holds it.
  std::optional<MenuItem> row;
  auto cursorRow = [&]() -> const MenuItem& {
    if (!row) row = page.rows[static_cast<std::size_t>(page.cursor)];
    return *row;
  };
  if (stepPressed(keyLeft, padLeft)) adjustItem(cursorRow(), -1);
  if (stepPressed(keyRight, padRight)) adjustItem(cursorRow(), +1);
  bool byEnter = keyPressed(keyEnter);
  bool byPad = state.padOnMenu && padPressed(padA);
  if (byEnter || byPad) {
    bool repeated = byEnter && !byPad && !keyStruck(keyEnter);
    consumeKey(keyEnter);
    consumePad(padA);
    activate(cursorRow(), byEnter, repeated);
  }
}

void back() {
  if (keyPressed(keyBackspace)) {
    consumeKey(keyBackspace);
    goBack();
  }
  // B counts only while the pad works the menu; otherwise the press stays unconsumed for the
  // world. With one page left on the stack it hides the menu instead of going back.
  if (state.padOnMenu && padPressed(padB)) {
    consumePad(padB);
    if (pageStack().size() > 1) {
      goBack();
    } else {
      setMenuVisible(false);
    }
  }
}

void drawHeader(const Screen& s, const Page& page, std::int32_t n) {
  drawScreenRect(s, panelX, headerY, panelWidth, headerHeight, menuHeaderColour);
  drawScreenRect(s, panelX, headerY, panelWidth, s.y(3), accentColour);
  drawScreenText("QOR MAP EDITOR", panelX + s.x(14), headerY + layoutY(10), 0.020f, accentColour,
                 0);
  drawScreenText(page.title, panelX + s.x(14), headerY + layoutY(36), 0.0145f, textColour, 0);
  char counter[32];
  std::snprintf(counter, sizeof counter, "%d / %d", n > 0 ? page.cursor + 1 : 0, n);
  drawScreenText(counter, panelRight - s.x(12), headerY + layoutY(36), helpScale, quietTextColour,
                 2);
}

// The window of rows follows the cursor; a page that shrank while scrolled down moves it up.
void scrollToCursor(Page& page, std::int32_t n) {
  if (page.cursor < page.top) {
    page.top = page.cursor;
  } else if (page.cursor >= page.top + windowRows) {
    // Cursor 20 with top 0 gives top 6: rows 6 to 20 show and the cursor is on the last of them.
    page.top = page.cursor - (windowRows - 1);
  }
  // With 18 rows top can be 3 at most, so the window is always full; a page of 15 rows or fewer
  // stays at 0.
  page.top = std::clamp(page.top, 0, std::max(n - windowRows, 0));
}

void drawRow(const Screen& s, const MenuItem& row, float y, bool onCursor, bool dimmed) {
  std::uint32_t background = onCursor ? (dimmed ? dimmedCursorRowColour : cursorRowColour)
                                      : rowColour;
  drawScreenRect(s, panelX, y, panelWidth, rowHeight, background);
  // The dark text suits only the bright cursor row. Once that row is dimmed it takes an ordinary
  // row's colours, quiet for Info.
  std::uint32_t labelColour = onCursor && !dimmed             ? cursorTextColour
                              : row.type == MenuItemType::Info ? quietTextColour
                                                               : textColour;
  std::string value = valueLabel(row);
  float valueWidth =
      value.empty() ? 0 : estimatedTextWidth(value, rowTextScale, s.aspect()) + s.x(10);
  // Of the 28, 24 are the margins of 12 on either side and 4 are spare. The value is measured
  // first and drawn whole; it is the label that gives way.
  float room = panelWidth - s.x(28) - valueWidth;
  std::string label = shortenLabel(row.label, room, s.aspect());
  drawScreenText(label, panelX + s.x(12), y + rowTextDrop, rowTextScale, labelColour, 0);
  bool on = row.type == MenuItemType::Toggle && row.boolTarget && *row.boolTarget;
  std::uint32_t valueColour = onCursor ? labelColour : (on ? accentColour : quietTextColour);
  drawScreenText(value, panelRight - s.x(12), y + rowTextDrop, rowTextScale, valueColour, 2);
}

std::string helpText(const MenuItem& row) {
  bool pad = lastInputWasPad();
  if (pad && !state.padOnMenu) return padWorldHelp;
  // The hint about Enter is for the keyboard on number rows, matching activate.
  if (pad || !isNumber(row)) return row.help;
  return row.help.empty() ? std::string(typeValueHelp) : row.help + " " + typeValueHelp;
}

// The help box under the rows at `y0`; returns where it ends, y0 without a help.
float drawHelp(const Screen& s, const MenuItem& row, float y0) {
  std::string help = helpText(row);
  if (help.empty()) return y0;
  std::vector<std::string> lines = wrapHelp(help, panelWidth - s.x(24), s.aspect());
  float top = y0 + layoutY(4);
  float height = static_cast<float>(lines.size()) * helpLineHeight + layoutY(16);
  drawScreenRect(s, panelX, top, panelWidth, height, menuHelpColour);
  drawScreenRect(s, panelX, top, s.x(3), height, accentColour);
  for (std::size_t j = 0; j < lines.size(); ++j) {
    float y = y0 + layoutY(12) + static_cast<float>(j) * helpLineHeight;
    drawScreenText(lines[j], panelX + s.x(12), y, helpScale, textColour, 0);
  }
  return top + height;
}

// The panel from the header's top to `bottom`, the gap above the help box included.
void coverPanel(float bottom) {
  coverArea(ScreenArea{panelX, headerY, panelWidth, bottom - headerY});
}

void drawPage(const Screen& s, Page& page) {
  std::int32_t n = static_cast<std::int32_t>(page.rows.size());
  drawHeader(s, page, n);
  if (n == 0) {
    drawScreenRect(s, panelX, rowsY, panelWidth, rowHeight, rowColour);
    drawScreenText("(empty)", panelX + s.x(12), rowsY + rowTextDrop, rowTextScale,
                   quietTextColour, 0);
    coverPanel(rowsY + rowHeight);
    return;
  }
  page.cursor = std::clamp(page.cursor, 0, n - 1);  // rows may have changed without a rebuild
  scrollToCursor(page, n);
  std::int32_t visible = std::min(n, windowRows);
  bool dimCursor = lastInputWasPad() && !state.padOnMenu;
  for (std::int32_t k = 0; k < visible; ++k) {
    std::int32_t i = page.top + k;
    bool onCursor = i == page.cursor;
    drawRow(s, page.rows[static_cast<std::size_t>(i)], rowsY + static_cast<float>(k) * rowHeight,
            onCursor, onCursor && dimCursor);
  }
  if (n > windowRows) {
    float fn = static_cast<float>(n);
    float barY = rowsY + static_cast<float>(page.top) * 0.45f / fn;
    drawScreenRect(s, panelRight - s.x(3), barY, s.x(3), 6.75f / fn, highlightColour);
  }
  float rowsEnd = rowsY + static_cast<float>(visible) * rowHeight;
  coverPanel(drawHelp(s, page.rows[static_cast<std::size_t>(page.cursor)], rowsEnd));
}

}  // namespace

bool padOnMenu() { return state.padOnMenu; }

void resetMenuDraw() {
  state = MenuDrawState{};
  clearCoveredAreas();
}

std::string shortenLabel(std::string label, float room, float aspect) {
  // Each pass leaves the label at least 2 bytes shorter, so the loop ends, though a label of 4
  // bytes can still be too wide. The dots from one pass are among the 4 bytes the next removes:
  // abcdefghij becomes abcdef.., then abcd.., then ab.. at the narrowest.
  while (label.size() > 4 && estimatedTextWidth(label, rowTextScale, aspect) > room) {
    // Never inside a character: half of one would show as garbage.
    std::size_t cut = label.size() - 4;
    while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;
    label.resize(cut);
    label += "..";
  }
  return label;
}

std::vector<std::string> wrapHelp(std::string_view text, float limit, float aspect) {
  // Words are split at single blanks and joined by one, so every line is the stretch of the text
  // from its first word to its last: lines are kept as offsets and measured in place.
  std::vector<std::string> lines;
  std::size_t lineStart = 0;
  std::size_t lineEnd = 0;
  std::size_t wordStart = 0;
  for (;;) {
    std::size_t blank = text.find(' ', wordStart);
    std::size_t wordEnd = blank == std::string_view::npos ? text.size() : blank;
    // No line is open yet, so this word starts one without being measured; that is how an overlong
    // word gets a line to itself. With room for five letters, "aa bb cc" grows to "aa bb", finds
    // "aa bb cc" too wide, stores "aa bb" and goes on from "cc".
    if (lineStart == lineEnd) {
      lineStart = wordStart;
    } else if (estimatedTextWidth(text.substr(lineStart, wordEnd - lineStart), helpScale,
                                  aspect) > limit) {
      lines.emplace_back(text.substr(lineStart, lineEnd - lineStart));
      lineStart = wordStart;
    }
    lineEnd = wordEnd;
    if (blank == std::string_view::npos) break;
    wordStart = blank + 1;
  }
  // Stores the line still open at the end. Empty text never opens one and gives no lines.
  if (lineStart != lineEnd) lines.emplace_back(text.substr(lineStart, lineEnd - lineStart));
  return lines;
}

void drawMenu() {
  clearCoveredAreas();  // what the last frame covered is gone, shown or not
  if (pageCount() == 0) return;  // nothing built yet (tests that tick the editor without a menu)
  if (textEntryOpen()) {
    runTextEntry();
    return;
  }
  if (pageStack().empty()) resetMenu();
  updateFocus();
  if (!isMenuVisible()) return;
  refreshCurrentPage();  // the keys below step on from what the document holds now
  Page& before = pageAt(currentPageIndex());
  if (!before.rows.empty()) navigate(before);
  back();
  refreshCurrentPage();
  Screen screen = currentScreen();
  drawPage(screen, pageAt(currentPageIndex()));
}

}  // namespace qor::ui
