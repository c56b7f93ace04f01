#pragma once
// The menu's pages and the stack of pages opened. Rows point at values owned elsewhere and carry
// callables for what using them does; every target must outlive the menu.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor::ui {

enum class MenuItemType : std::uint8_t {
  Action = 0,
  Toggle = 1,
  Int = 2,
  Float = 3,
  Choice = 4,
  Link = 5,
  Info = 6,
};

// One row. Copied as a value, callables and all: activation works on a copy, since a row's
// callable may rebuild the page that holds it.
struct MenuItem {
  MenuItemType type = MenuItemType::Action;
  std::string label;
  std::string help;
  std::function<void()> action;
  bool* boolTarget = nullptr;
  std::int32_t* intTarget = nullptr;
  float* floatTarget = nullptr;
  std::int32_t intMin = 0;
  std::int32_t intMax = 0;
  std::int32_t intStep = 1;
  float floatMin = 0;
  float floatMax = 0;
  float floatStep = 1.0f;
  const char* format = "%d";
  std::vector<std::string> options;
  std::int32_t targetPage = -1;
  std::function<std::string()> valueText;
};

struct Page;
using PageBuilder = std::function<void(Page&)>;
// The revision of what a dynamic page shows: the page is stale once it differs from the one it
// was built from.
using PageRevision = std::function<std::uint64_t()>;

struct Page {
  std::string title;
  std::vector<MenuItem> rows;
  PageBuilder build;  // empty for a static page; refills the emptied rows each time it is shown
  PageRevision revision;  // empty: rebuilt only when shown or asked to
  std::uint64_t builtRevision = 0;
  std::int32_t cursor = 0;
  std::int32_t top = 0;

  // Each appends one row and returns this page, so calls chain.
  Page& addAction(std::string label, std::string help, std::function<void()> action);
  Page& addToggle(std::string label, bool* target, std::string help,
                  std::function<void()> onChange);
  Page& addInt(std::string label, std::int32_t* target, std::int32_t min, std::int32_t max,
               std::int32_t step, const char* format, std::string help,
               std::function<void()> onChange);
  Page& addFloat(std::string label, float* target, float min, float max, float step,
                 const char* format, std::string help, std::function<void()> onChange);
  Page& addChoice(std::string label, std::int32_t* target, std::vector<std::string> options,
                  std::string help, std::function<void()> onChange);
  Page& addLink(std::string label, std::int32_t targetPage, std::string help,
                std::function<void()> beforeOpening);
  Page& addInfo(std::string label, std::string help, std::function<std::string()> valueText);
  // Sets the live value text of the last row; nothing on a page without rows.
  Page& setValueText(std::function<std::string()> valueText);
};

// Appends an empty static page; returns its index, valid for the plug-in's lifetime.
std::int32_t addPage(std::string title);
// The page with that index, which must exist.
Page& pageAt(std::int32_t index);
std::int32_t pageCount();
// `revision`, when given, makes the page rebuild itself while current whenever it changes.
void setBuilder(std::int32_t index, PageBuilder build, PageRevision revision = {});

// The last page opened, or 0 (the Main Menu) with nothing opened.
std::int32_t currentPageIndex();
// The indexes of the pages opened, the current one last.
const std::vector<std::int32_t>& pageStack();
// Refills a dynamic current page and keeps its cursor on a row.
void rebuildCurrentPage();
// Rebuilds the current page if what it shows has changed since it was built.
void refreshCurrentPage();
// Opens a page at its first row; an index outside the pages does nothing.
void openPage(std::int32_t index);
// Back to the page below; on the root page it only rebuilds it.
void goBack();
// Only the Main Menu opened, rebuilt.
void resetMenu();
void setMenuVisible(bool visible);
bool isMenuVisible();

// Left (d = -1) or Right (d = +1) on a row: steps with wrap, then the row's action. Rows without
// a value are left alone and their action does not run.
void adjustItem(const MenuItem& row, int d);
// The text at the right of a row.
std::string valueLabel(const MenuItem& row);

// No pages, nothing opened, the menu shown, as at load.
void resetMenuState();

}  // namespace qor::ui
