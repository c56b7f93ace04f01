/*
 * Holds the menu as data: pages of typed rows, and a stack of page indexes that says which page is
 * current. Pages are added first and given rows or a builder; opening, going back and resetting
 * change the stack and then refill the current page through rebuildCurrentPage. Rows keep pointers
 * to their values, so adjustItem writes straight into the owner's variable and valueLabel reads it
 * afresh at every call. All functions share one state object without locking, so they belong on
 * one thread.
 */
#include "ui/menu.h"

#include <cassert>
#include <cstdio>
#include <deque>
#include <utility>

namespace qor::ui {
namespace {

// From load to unload; built once at start-up and kept while the editor is closed.
struct MenuState {
  std::deque<Page> pages;           // only appended: indexes and references stay valid
  std::vector<std::int32_t> stack;  // pages opened, current last; empty means page 0
  bool visible = true;
};
MenuState state;

// Bounds margin for float rows: a bound reached by repeated single-precision steps may be
// overshot by a rounding error, and is kept rather than wrapped.
constexpr float floatMargin = 0.0001f;

template <typename T>
std::string formatted(const char* format, T value) {
  // Longer text is cut to 127 characters, since snprintf stops at the buffer's size and still
  // terminates it.
  char buffer[128];
  // The formats are the builders' constants, each with one conversion of the row's type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(buffer, sizeof buffer, format, value);
#pragma GCC diagnostic pop
  // A negative result is an encoding error, after which the buffer's content can't be relied on.
  if (n < 0) return {};
  return buffer;
}

// A row with what every type has; the builders add their own fields.
MenuItem makeRow(MenuItemType type, std::string label, std::string help,
                 std::function<void()> action) {
  MenuItem row;
  row.type = type;
  row.label = std::move(label);
  row.help = std::move(help);
  row.action = std::move(action);
  return row;
}

Page& appendRow(Page& page, MenuItem row) {
  // Appending may move the page's rows in memory, so a reference to a row must not be held across
  // another add.
  page.rows.push_back(std::move(row));
  return page;
}

}  // namespace

Page& Page::addAction(std::string label, std::string help, std::function<void()> action) {
  MenuItem row = makeRow(MenuItemType::Action, std::move(label),
                         std::move(help), std::move(action));
  return appendRow(*this, std::move(row));
}

Page& Page::addToggle(std::string label, bool* target, std::string help,
                      std::function<void()> onChange) {
  MenuItem row = makeRow(MenuItemType::Toggle, std::move(label),
                         std::move(help), std::move(onChange));
  row.boolTarget = target;
  return appendRow(*this, std::move(row));
}

Page& Page::addInt(std::string label, std::int32_t* target, std::int32_t min, std::int32_t max,
                   std::int32_t step, const char* format, std::string help,
                   std::function<void()> onChange) {
  MenuItem row = makeRow(MenuItemType::Int, std::move(label), std::move(help), std::move(onChange));
  row.intTarget = target;
  row.intMin = min;
  row.intMax = max;
  row.intStep = step;
  row.format = format;
  return appendRow(*this, std::move(row));
}

Page& Page::addFloat(std::string label, float* target, float min, float max, float step,
                     const char* format, std::string help, std::function<void()> onChange) {
  MenuItem row = makeRow(MenuItemType::Float, std::move(label),
                         std::move(help), std::move(onChange));
  row.floatTarget = target;
  row.floatMin = min;
  row.floatMax = max;
  row.floatStep = step;
  row.format = format;
  return appendRow(*this, std::move(row));
}

Page& Page::addChoice(std::string label, std::int32_t* target, std::vector<std::string> options,
                      std::string help, std::function<void()> onChange) {
  MenuItem row = makeRow(MenuItemType::Choice, std::move(label),
                         std::move(help), std::move(onChange));
  // Int rows use the same pointer; here the number of options bounds the index, and intMin and
  // intMax go unused.
  row.intTarget = target;
  row.options = std::move(options);
  return appendRow(*this, std::move(row));
}

Page& Page::addLink(std::string label, std::int32_t targetPage, std::string help,
                    std::function<void()> beforeOpening) {
  MenuItem row = makeRow(MenuItemType::Link, std::move(label),
                         std::move(help), std::move(beforeOpening));
  row.targetPage = targetPage;
  return appendRow(*this, std::move(row));
}

Page& Page::addInfo(std::string label, std::string help, std::function<std::string()> valueText) {
  MenuItem row = makeRow(MenuItemType::Info, std::move(label), std::move(help), nullptr);
  row.valueText = std::move(valueText);
  return appendRow(*this, std::move(row));
}

Page& Page::setValueText(std::function<std::string()> valueText) {
  // Seen on Action, Link and Info rows only: valueLabel builds the text of the other types from
  // their targets.
  if (!rows.empty()) rows.back().valueText = std::move(valueText);
  return *this;
}

std::int32_t addPage(std::string title) {
  Page page;
  page.title = std::move(title);
  state.pages.push_back(std::move(page));
  // The first page added gets index 0, the one resetMenu opens and currentPageIndex falls back on,
  // so the root page must be added first.
  return static_cast<std::int32_t>(state.pages.size()) - 1;
}

Page& pageAt(std::int32_t index) {
  assert(index >= 0 && index < pageCount());
  // at() still checks where assert is compiled out: a negative index turns into a huge unsigned
  // one and throws std::out_of_range.
  return state.pages.at(static_cast<std::size_t>(index));
}

std::int32_t pageCount() { return static_cast<std::int32_t>(state.pages.size()); }

void setBuilder(std::int32_t index, PageBuilder build, PageRevision revision) {
  // Nothing is built here; the rows appear when the page is next rebuilt as the current one.
  Page& page = pageAt(index);
  page.build = std::move(build);
  page.revision = std::move(revision);
}

std::int32_t currentPageIndex() { return state.stack.empty() ? 0 : state.stack.back(); }

const std::vector<std::int32_t>& pageStack() { return state.stack; }

void rebuildCurrentPage() {
  std::int32_t index = currentPageIndex();
  if (index < 0 || index >= pageCount()) return;  // no pages built yet
  Page& page = pageAt(index);
  if (page.build) {
    // This destroys the rows' callables, perhaps the very one that asked for the rebuild, so a
    // caller must run a row's action from a copy of the row.
    page.rows.clear();
    // Read before building: a change made during the build then leaves the page stale for the next
    // refresh instead of passing unnoticed.
    if (page.revision) page.builtRevision = page.revision();
    PageBuilder build = page.build;  // a copy: the builder may replace its page's builder
    build(page);
  }
  std::int32_t count = static_cast<std::int32_t>(page.rows.size());
  // A cursor on row 7 of a page that now has 5 rows moves to 4; on an empty page it is 0.
  if (page.cursor >= count) page.cursor = count > 0 ? count - 1 : 0;
}

void refreshCurrentPage() {
  std::int32_t index = currentPageIndex();
  if (index < 0 || index >= pageCount()) return;
  const Page& page = pageAt(index);
  if (page.build && page.revision && page.revision() != page.builtRevision) rebuildCurrentPage();
}

void openPage(std::int32_t index) {
  if (index < 0 || index >= pageCount()) return;
  // Pushed before the rebuild, which works on the top of the stack.
  state.stack.push_back(index);
  Page& page = pageAt(index);
  page.cursor = 0;
  page.top = 0;
  rebuildCurrentPage();
}

void goBack() {
  // The bottom entry stays. The page returned to keeps its cursor and scroll position, unlike one
  // opened by openPage.
  if (state.stack.size() > 1) state.stack.pop_back();
  rebuildCurrentPage();
}

void resetMenu() {
  state.stack.assign(1, 0);
  rebuildCurrentPage();
}

void setMenuVisible(bool visible) { state.visible = visible; }

bool isMenuVisible() { return state.visible; }

void adjustItem(const MenuItem& row, int d) {
  switch (row.type) {
    case MenuItemType::Toggle:
      *row.boolTarget = !*row.boolTarget;
      break;
    case MenuItemType::Int: {
      std::int32_t v = *row.intTarget + d * row.intStep;
      // Passing a bound lands on the opposite one, with no remainder carried: in 0 to 60 by 1,
      // Right on 60 gives 0 and Left on 0 gives 60.
      if (v > row.intMax) v = row.intMin;
      if (v < row.intMin) v = row.intMax;
      *row.intTarget = v;
      break;
    }
    case MenuItemType::Float: {
      float v = *row.floatTarget + static_cast<float>(d) * row.floatStep;
      // With a range of 20 to 120 by 5, Right on 120 makes 125 and wraps to 20, while 120.00005
      // would be kept.
      if (v > row.floatMax + floatMargin) v = row.floatMin;
      if (v < row.floatMin - floatMargin) v = row.floatMax;
      *row.floatTarget = v;
      break;
    }
    case MenuItemType::Choice: {
      std::int32_t n = static_cast<std::int32_t>(row.options.size());
      // In C++ the remainder of a negative number is negative, hence the added n: with 8 options,
      // Left on 0 gives -1, then 7. The check on n avoids dividing by zero.
      if (n > 0) *row.intTarget = ((*row.intTarget + d) % n + n) % n;
      break;
    }
    case MenuItemType::Action:
    case MenuItemType::Link:
    case MenuItemType::Info:
      // Returning, not breaking, keeps the action below from running for these types.
      return;
  }
  // Runs after the new value is stored, so an action that saves or rebuilds sees it.
  if (row.action) row.action();
}

std::string valueLabel(const MenuItem& row) {
  switch (row.type) {
    case MenuItemType::Toggle:
      return *row.boolTarget ? "ON" : "OFF";
    case MenuItemType::Int:
      return formatted(row.format, *row.intTarget);
    case MenuItemType::Float:
      return formatted(row.format, static_cast<double>(*row.floatTarget));
    case MenuItemType::Choice: {
      if (row.options.empty()) return {};
      std::int32_t last = static_cast<std::int32_t>(row.options.size()) - 1;
      // Clamped for display only, as the index may have been set elsewhere: -1 shows the first
      // option, and the target keeps its value.
      std::int32_t i = *row.intTarget < 0 ? 0 : (*row.intTarget > last ? last : *row.intTarget);
      return "< " + row.options[static_cast<std::size_t>(i)] + " >";
    }
    case MenuItemType::Link:
      return row.valueText ? row.valueText() + "  >" : ">";
    case MenuItemType::Action:
    case MenuItemType::Info:
      break;
  }
  return row.valueText ? row.valueText() : std::string{};
}

// Destroys the pages, so earlier Page references and indexes are void and addPage counts from 0
// again.
void resetMenuState() { state = MenuState{}; }

}  // namespace qor::ui
