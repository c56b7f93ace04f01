/*
 * Checks the menu's model on its own, with no drawing and no key presses. Rows are added to a page
 * through its chained builders, adjustItem then steps the variable a row points at, and valueLabel
 * turns that variable into the text shown. The navigation tests work on a table of pages and a
 * stack of opened ones, which the free functions share as global state. Page indices follow the
 * order of the addPage calls, and resetMenu puts page 0 alone on the stack.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qor::ui {
namespace {

// The page table, the stack and the visibility outlive a test, so they are cleared on both sides
// of it. Tests that expect their first page at index 0 rely on this.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { resetMenuState(); }
  void TearDown() override { resetMenuState(); }
};

// The row is returned by value because the page that built it dies here. It still points at the
// caller's variable, which must outlive the row.
MenuItem intRow(std::int32_t* target, std::int32_t min, std::int32_t max, std::int32_t step) {
  Page page;
  page.addInt("n", target, min, max, step, "%d", "", {});
  return page.rows.back();
}

MenuItem floatRow(float* target, float min, float max, float step) {
  Page page;
  page.addFloat("f", target, min, max, step, "%.2f", "", {});
  return page.rows.back();
}

// An optionCount of 0 gives a Choice row with no options, a case the stepping must survive.
MenuItem choiceRow(std::int32_t* target, int optionCount) {
  std::vector<std::string> options;
  for (int i = 0; i < optionCount; ++i) options.push_back("o" + std::to_string(i));
  Page page;
  page.addChoice("c", target, options, "", {});
  return page.rows.back();
}

// The builders fill the right fields and leave the rest at their defaults; chained calls land on
// the same page.
TEST_F(MenuTest, BuildersChainAndKeepUnlistedFieldsAtTheirDefaults) {
  bool flag = false;
  std::int32_t n = 0;
  float f = 0;
  int ran = 0;
  Page& page = pageAt(addPage("Main"));
  page.addAction("A", "ha", [&] { ++ran; })
      .setValueText([] { return std::string("x"); })
      .addToggle("T", &flag, "ht", {})
      .addInt("I", &n, 1, 9, 2, "%d min", "hi", {})
      .addFloat("F", &f, 0.5f, 4, 0.25f, "%.2f m", "hf", {})
      .addChoice("C", &n, {"a", "b"}, "hc", {})
      .addLink("L", 3, "hl", {})
      .addInfo("N", "hn", [] { return std::string("v"); });
  // Stops the test on a wrong count, since the lines below index rows 0 to 6 directly.
  ASSERT_EQ(page.rows.size(), 7u);
  const std::vector<MenuItem>& r = page.rows;
  EXPECT_EQ(r[0].type, MenuItemType::Action);
  EXPECT_EQ(r[0].help, "ha");
  r[0].action();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(r[0].valueText(), "x");
  EXPECT_EQ(r[1].type, MenuItemType::Toggle);
  EXPECT_EQ(r[1].boolTarget, &flag);
  EXPECT_FALSE(r[1].action);
  // The std::string makes this a comparison of text; two character pointers would be compared by
  // address.
  EXPECT_EQ(r[1].format, std::string("%d"));
  EXPECT_EQ(r[1].targetPage, -1);
  EXPECT_EQ(r[2].type, MenuItemType::Int);
  EXPECT_EQ(r[2].intTarget, &n);
  EXPECT_EQ(r[2].intMin, 1);
  EXPECT_EQ(r[2].intMax, 9);
  EXPECT_EQ(r[2].intStep, 2);
  EXPECT_EQ(r[2].format, std::string("%d min"));
  EXPECT_EQ(r[3].type, MenuItemType::Float);
  EXPECT_EQ(r[3].floatTarget, &f);
  EXPECT_EQ(r[3].floatMin, 0.5f);
  EXPECT_EQ(r[3].floatMax, 4);
  EXPECT_EQ(r[3].floatStep, 0.25f);
  // A Float row sets only its own step and leaves the integer one at its default of 1.
  EXPECT_EQ(r[3].intStep, 1);
  EXPECT_EQ(r[4].type, MenuItemType::Choice);
  EXPECT_EQ(r[4].options, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r[4].floatStep, 1.0f);
  EXPECT_EQ(r[5].type, MenuItemType::Link);
  EXPECT_EQ(r[5].targetPage, 3);
  EXPECT_FALSE(r[5].valueText);
  EXPECT_EQ(r[6].type, MenuItemType::Info);
  EXPECT_EQ(r[6].label, "N");
  EXPECT_EQ(r[6].valueText(), "v");

  Page& empty = pageAt(addPage("Empty"));
  // The text goes to the row added last. With no row to take it, the call must neither add one nor
  // touch a missing last element.
  empty.setValueText([] { return std::string("lost"); });
  EXPECT_TRUE(empty.rows.empty());
}

// Stepping past either end wraps to the other end, not one step beyond it.
TEST_F(MenuTest, IntRowsStepAndWrapToTheOtherEnd) {
  // The overshoot is dropped when wrapping: in 0..10 with step 3, 9 + 3 = 12 gives 0 and 1 - 3 =
  // -2 gives 10. Landing exactly on a bound is no wrap, so 7 + 3 stays at 10.
  struct Case {
    std::int32_t min, max, step, from, d, to;
  } cases[] = {
      {1, 100, 1, 100, +1, 1}, {1, 100, 1, 1, -1, 100}, {1, 100, 1, 50, +1, 51},
      {1, 100, 1, 50, -1, 49}, {0, 10, 3, 9, +1, 0},    {0, 10, 3, 1, -1, 10},
      {0, 10, 3, 7, +1, 10},   {-5, 5, 5, -5, -1, 5},
  };
  for (const Case& c : cases) {
    std::int32_t v = c.from;
    adjustItem(intRow(&v, c.min, c.max, c.step), c.d);
    EXPECT_EQ(v, c.to) << c.min << ".." << c.max << " step " << c.step << " from " << c.from
                       << " d " << c.d;
  }
}

TEST_F(MenuTest, FloatRowsKeepABoundOvershotByRoundingAndWrapPastIt) {
  // A value slightly over the maximum is still stepped from where it is: 10.00005 down by 0.1
  // gives 9.90005, with no snap to 10 first.
  struct Case {
    float from;
    int d;
    float to;
  } cases[] = {
      {10, +1, 0.1f},  {0.1f, -1, 10}, {9.9f, +1, 10.0f}, {10.00005f, -1, 9.90005f},
      {0.1f, +1, 0.2f},
  };
  for (const Case& c : cases) {
    float v = c.from;
    adjustItem(floatRow(&v, 0.1f, 10, 0.1f), c.d);
    EXPECT_NEAR(v, c.to, 1e-5f) << c.from << " d " << c.d;
  }

  // Ninety-nine steps up from the bottom overshoot or undershoot 10 by rounding, and stay.
  float v = 0.1f;
  MenuItem row = floatRow(&v, 0.1f, 10, 0.1f);
  // 0.1 + 99 * 0.1 is 10 on paper, but the float sum drifts. Without a margin at the bound, a sum
  // a hair over 10 would wrap to 0.1 one step early.
  for (int i = 0; i < 99; ++i) adjustItem(row, +1);
  EXPECT_NEAR(v, 10.0f, 0.0001f);
  adjustItem(row, +1);
  // Exact equality holds because wrapping stores the minimum itself, not a computed sum.
  EXPECT_EQ(v, 0.1f);

  // Just past the margin wraps.
  float over = 10.0f + 0.00005f;
  // 10.00005 + 0.0002 is 10.00025, which is already too far over 10 to count as rounding.
  adjustItem(floatRow(&over, 0.1f, 10, 0.0002f), +1);
  EXPECT_EQ(over, 0.1f);
}

TEST_F(MenuTest, ChoiceRowsMoveWithWrapAndLeaveAnIndexWithoutOptions) {
  // The stored index is wrapped, not clamped first: with 6 options, 9 + 1 = 10 leaves 4, where
  // clamping 9 to 5 would have led to 0. Below zero, -1 - 1 = -2 must become 4, though the % of
  // C++ gives -2. Without options there is nothing to divide by, and 3 stays 3.
  struct Case {
    int options;
    std::int32_t from;
    int d;
    std::int32_t to;
  } cases[] = {
      {6, 5, +1, 0}, {6, 0, -1, 5}, {6, 9, +1, 4}, {6, 2, +1, 3},
      {6, -1, -1, 4}, {1, 0, +1, 0}, {0, 3, +1, 3}, {0, 3, -1, 3},
  };
  for (const Case& c : cases) {
    std::int32_t v = c.from;
    adjustItem(choiceRow(&v, c.options), c.d);
    EXPECT_EQ(v, c.to) << c.options << " options from " << c.from << " d " << c.d;
  }
}

// The on-change action follows every adjustable row's change, even a Choice without options, and
// never a row without a value.
TEST_F(MenuTest, AdjustingRunsTheActionOnlyForRowsWithAValue) {
  bool flag = false;
  std::int32_t n = 0;
  float f = 0;
  int ran = 0;
  auto count = [&] { ++ran; };
  Page page;
  page.addToggle("T", &flag, "", count)
      .addInt("I", &n, 0, 5, 1, "%d", "", count)
      .addFloat("F", &f, 0, 5, 1, "%.1f", "", count)
      .addChoice("C", &n, {}, "", count)
      .addAction("A", "", count)
      .addLink("L", 0, "", count)
      .addInfo("N", "", {});
  // addInfo takes a value text and no action, so one is planted by hand to show that adjusting an
  // Info row ignores it.
  page.rows.back().action = count;

  adjustItem(page.rows[0], +1);
  adjustItem(page.rows[0], +1);
  EXPECT_FALSE(flag);
  EXPECT_EQ(ran, 2);
  adjustItem(page.rows[1], +1);
  // Stepping down from 0 wraps to 5, and a wrap counts as a change like any other.
  adjustItem(page.rows[2], -1);
  adjustItem(page.rows[3], +1);
  EXPECT_EQ(ran, 5);
  // Rows 4 to 6 are the Action, the Link and the Info, so the count stays at 5.
  for (std::size_t i = 4; i < 7; ++i) adjustItem(page.rows[i], +1);
  EXPECT_EQ(ran, 5);
}

TEST_F(MenuTest, ValueLabelsShowEachRowTypesValue) {
  bool on = true;
  bool off = false;
  std::int32_t minutes = 5;
  std::int32_t index9 = 9;
  std::int32_t indexNegative = -2;
  float metres = 2.5f;
  auto text = [] { return std::string("Map1"); };
  Page page;
  page.addToggle("", &on, "", {})
      .addToggle("", &off, "", {})
      .addInt("", &minutes, 0, 60, 1, "%d min", "", {})
      .addInt("", &minutes, 0, 60, 1, "%d", "", {})
      .addFloat("", &metres, 0, 10, 1, "%.2f m", "", {})
      .addChoice("", &index9, {"a", "b", "c", "d", "e", "f"}, "", {})
      .addChoice("", &indexNegative, {"first", "second"}, "", {})
      .addChoice("", &index9, {}, "", {})
      .addLink("", 1, "", {})
      .addLink("", 1, "", {})
      .setValueText(text)
      .addAction("", "", {})
      .addAction("", "", {})
      .setValueText(text)
      .addInfo("", "", {})
      .addInfo("", "", text);
  // Index 9 of six options shows the last, f, and -2 shows the first. A Choice without options
  // shows nothing, not even the arrows, while a Link keeps its > after the text.
  const char* expected[] = {"ON",           "OFF", "5 min", "5",  "2.50 m",  "< f >",
                            "< first >",    "",    ">",     "Map1  >", "",   "Map1",
                            "",             "Map1"};
  ASSERT_EQ(page.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < page.rows.size(); ++i)
    EXPECT_EQ(valueLabel(page.rows[i]), expected[i]) << "row " << i;
  EXPECT_EQ(index9, 9);  // showing clamps, storing does not
}

TEST_F(MenuTest, PagesOpenAtTheirFirstRowAndKeepTheCursorWhenReturnedTo) {
  std::int32_t main = addPage("Main");
  std::int32_t list = addPage("List");
  std::int32_t sub = addPage("Sub");
  EXPECT_EQ(main, 0);
  EXPECT_EQ(sub, 2);
  for (int i = 0; i < 10; ++i) pageAt(list).addAction("row", "", {});
  pageAt(sub).addAction("row", "", {});
  EXPECT_EQ(currentPageIndex(), 0);  // nothing opened yet
  resetMenu();

  openPage(list);
  // The cursor and top are set by hand to stand for a scrolled list. Going back must restore both,
  // while opening the page anew must zero them.
  pageAt(list).cursor = 7;
  pageAt(list).top = 3;
  openPage(sub);
  EXPECT_EQ(currentPageIndex(), sub);
  goBack();
  EXPECT_EQ(currentPageIndex(), list);
  EXPECT_EQ(pageAt(list).cursor, 7);
  EXPECT_EQ(pageAt(list).top, 3);
  goBack();
  openPage(list);
  EXPECT_EQ(pageAt(list).cursor, 0);
  EXPECT_EQ(pageAt(list).top, 0);
  EXPECT_EQ(pageStack(), (std::vector<std::int32_t>{main, list}));

  // With three pages the valid indices are 0 to 2, so both calls are refused and the stack keeps
  // its two entries.
  openPage(-1);
  openPage(3);
  EXPECT_EQ(pageStack().size(), 2u);

  resetMenu();
  EXPECT_EQ(pageStack(), std::vector<std::int32_t>{0});
}

TEST_F(MenuTest, GoingBackFromTheRootStaysAndRebuildsIt) {
  int builds = 0;
  // The builder holds references to the test's locals, so it may run only while the test body
  // does.
  setBuilder(addPage("Main"), [&](Page& page) {
    ++builds;
    page.addAction("only", "", {});
  });
  resetMenu();
  EXPECT_EQ(builds, 1);
  goBack();
  EXPECT_EQ(pageStack(), std::vector<std::int32_t>{0});
  EXPECT_EQ(builds, 2);
  // Two builds of one row each would leave two rows if the page were not emptied in between.
  EXPECT_EQ(pageAt(0).rows.size(), 1u);  // emptied before each build
}

// Dynamic pages are built only when shown, emptied first, and the cursor is pulled onto a row.
TEST_F(MenuTest, RebuildingADynamicPageRefillsItAndClampsTheCursor) {
  addPage("Main");
  int rows = 5;
  int builds = 0;
  std::int32_t items = addPage("Items");
  // rows is captured by reference, so changing it below takes effect at the next rebuild and not
  // before.
  setBuilder(items, [&](Page& page) {
    ++builds;
    page.title = "Items (" + std::to_string(rows) + ")";
    for (int i = 0; i < rows; ++i) page.addAction("item", "", {});
  });
  EXPECT_EQ(builds, 0);
  openPage(items);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(pageAt(items).rows.size(), 5u);
  pageAt(items).cursor = 4;

  rows = 2;
  rebuildCurrentPage();
  EXPECT_EQ(pageAt(items).title, "Items (2)");
  EXPECT_EQ(pageAt(items).rows.size(), 2u);
  // Row 4 no longer exists, so the cursor falls to the last of the two rows.
  EXPECT_EQ(pageAt(items).cursor, 1);

  rows = 0;
  rebuildCurrentPage();
  // An empty page has no last row; the cursor must stop at 0 and not at -1.
  EXPECT_EQ(pageAt(items).cursor, 0);

  // A static page is only re-clamped.
  std::int32_t fixed = addPage("Fixed");
  pageAt(fixed).addAction("a", "", {});
  openPage(fixed);
  pageAt(fixed).cursor = 3;
  rebuildCurrentPage();
  // Without a builder nothing could refill the page, so a rebuild must leave its rows in place.
  EXPECT_EQ(pageAt(fixed).rows.size(), 1u);
  EXPECT_EQ(pageAt(fixed).cursor, 0);
}

TEST_F(MenuTest, ResetLeavesNoPagesAndShowsTheMenu) {
  EXPECT_TRUE(isMenuVisible());
  setMenuVisible(false);
  EXPECT_FALSE(isMenuVisible());
  addPage("Main");
  // Puts a page on the stack, so that the reset has both the table and the stack to clear.
  openPage(0);
  resetMenuState();
  EXPECT_TRUE(isMenuVisible());
  EXPECT_EQ(pageCount(), 0);
  EXPECT_TRUE(pageStack().empty());
  rebuildCurrentPage();  // safe with no pages
  goBack();
  // Numbering starts over at 0, which shows that the table was really emptied.
  EXPECT_EQ(addPage("Again"), 0);
}

}  // namespace
}  // namespace qor::ui
