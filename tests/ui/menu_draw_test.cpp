#include "ui/menu_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../app/editor_fixture.h"
#include "../app/plugin_fixture.h"
#include "host/host.h"
#include "host/input_devices.h"
#include "input/bindings.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "platform/host.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/screen_draw.h"
#include "ui/text_entry.h"

namespace qor::ui {
namespace {

constexpr float rowScale = 0.0165f;
constexpr float helpScale = 0.0135f;
constexpr const char* padWorldHelp = "A and B work the world now. D-pad: back to the menu.";

// What the world would still see of a press once the menu had its turn in the frame.
struct SeenAfterMenu {
  bool up = false, enter = false, escape = false, h = false, f = false, padA = false,
       padB = false;
};
int menuModule;
SeenAfterMenu seen;

// The frame tick's share of the menu: the poll, then the menu, on a script so that its drawing is
// the host's frame drawing.
void menuScript() {
  for (;;) {
    pollInput();
    drawMenu();
    seen = {keyPressed(keyUp), keyPressed(keyEnter), keyPressed(keyEscape), keyPressed(keyH),
            keyPressed(keyF), padPressed(padA), padPressed(padB)};
    scriptWait(0);
  }
}

class MenuDraw : public testing::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    seen = {};
    // The help wraps by the window's shape: 16:9, on a window small enough for any desktop.
    host().input().setClientSize(960, 540);
    scriptRegister(&menuModule, menuScript);
    keyboardHandlerRegister(onKeyboardMessage);
  }
  void TearDown() override {
    keyboardHandlerUnregister(onKeyboardMessage);
    scriptUnregister(&menuModule);
    PluginTest::TearDown();
  }
  static sim::Host& host() { return sim::host(); }

  // The page with that index, adding the pages before it; page 0 is the Main Menu.
  static Page& page(std::int32_t index) {
    while (pageCount() <= index) addPage(pageCount() == 0 ? "Main Menu" : "Sub");
    return pageAt(index);
  }
  static Page& mainWithRows(int count) {
    Page& p = page(0);
    for (int i = 0; i < count; ++i) p.addAction("row " + std::to_string(i), "", [] {});
    resetMenu();
    return p;
  }
  static void press(int vk) {
    host().keyDown(static_cast<std::uint32_t>(vk));
    host().runFrame();
    host().keyUp(static_cast<std::uint32_t>(vk));
  }
  static PadRecord& pad() { return host().input().pad(0); }
  // A button let go for a frame, then pressed for one; the drawing is the pressed frame's.
  static void padPress(std::uint16_t mask) {
    pad().buttons = 0;
    host().runFrame();
    pad().buttons = mask;
    host().runFrame();
    pad().buttons = 0;
  }
  // The controller counts only after a second without keyboard (and from the start).
  static bool waitForPad() {
    host().runFrames(61);
    return gameWindowFocused();
  }

  static std::vector<std::string> texts(float scale, int alignment) {
    std::vector<std::string> out;
    for (const sim::DrawText& t : host().frameTexts()) {
      if (t.scale == scale && t.alignment == alignment) out.push_back(t.text);
    }
    return out;
  }
  static std::vector<std::string> labels() { return texts(rowScale, 0); }
  static std::vector<std::string> helpLines() { return texts(helpScale, 0); }
  static std::string counter() {
    std::vector<std::string> c = texts(helpScale, 2);
    return c.size() == 1 ? c[0] : "<" + std::to_string(c.size()) + " counters>";
  }
  static std::vector<sim::DrawRect> rectsOf(std::uint32_t colour) {
    std::vector<sim::DrawRect> out;
    for (const sim::DrawRect& r : host().frameRects()) {
      if (r.colour == colour) out.push_back(r);
    }
    return out;
  }
};

constexpr std::uint16_t maskUp = 0x0001, maskDown = 0x0002, maskBack = 0x0020, maskA = 0x1000,
                        maskB = 0x2000;

// Guards against counting bytes for characters (a label of accents would shorten too soon), and
// against cutting characters instead of bytes, or cutting a label of four bytes or fewer.
TEST(MenuText, WidthCountsCharactersAndLabelsLoseFourBytesAStep) {
  float w = estimatedTextWidth("a", rowScale, 1);
  EXPECT_FLOAT_EQ(w, rowScale * 0.52f);
  EXPECT_FLOAT_EQ(estimatedTextWidth("\xC3\xA9t\xC3\xA9", rowScale, 2), 3 * w / 2) << "été";
  EXPECT_FLOAT_EQ(estimatedTextWidth("", rowScale, 1), 0);
  struct Case {
    const char* label;
    float roomInCharacters;
    const char* shortened;
  };
  const Case cases[] = {
      {"Grid", 10, "Grid"},
      {"ABCD", 0, "ABCD"},
      {"ABCDE", 0, "A.."},
      {"Circle: Face Centre", 19, "Circle: Face Centre"},
      {"Circle: Face Centre", 17.5f, "Circle: Face Ce.."},
      {"Circle: Face Centre", 15.5f, "Circle: Face .."},
      {"Circle: Face Centre", 3, "C.."},
      // Two-byte characters: six characters in twelve bytes, measured by characters.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5.5f, "\xC3\xA9\xC3\xA9\xC3\xA9.."},
      // Four bytes back falls inside the first euro sign: all of it goes.
      {"ab\xE2\x82\xAC\xE2\x82\xAC", 3.5f, "ab.."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortenLabel(c.label, c.roomInCharacters * w, 1), c.shortened)
        << c.label << " in " << c.roomInCharacters;
  }
}

// Guards against swallowing blanks, breaking long words, finishing an empty line, and measuring
// the line without the word that would join it.
TEST(MenuText, HelpWrapsAtBlanksAndKeepsLongWordsWhole) {
  float w = estimatedTextWidth("a", helpScale, 1);
  struct Case {
    const char* text;
    float limitInCharacters;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", 10, {}},
      {"one two three", 13, {"one two three"}},
      {"one two three", 12.5f, {"one two", "three"}},
      {"one two three", 7.5f, {"one two", "three"}},
      {"one two three", 6.5f, {"one", "two", "three"}},
      {"a verylongword b", 5.5f, {"a", "verylongword", "b"}},
      {"a  b", 10, {"a  b"}},
      {"a  b", 2.5f, {"a ", "b"}},
      {" a", 10, {"a"}},
      {"a ", 1.5f, {"a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrapHelp(c.text, c.limitInCharacters * w, 1), c.lines)
        << '"' << c.text << "\" in " << c.limitInCharacters;
  }
}

// Guards against a menu that draws or reads past its table before the menu is built: fixtures
// tick the editor without one.
TEST_F(MenuDraw, WithoutPagesNothingHappensAndTheModelIsSafe) {
  resetMenu();
  rebuildCurrentPage();
  goBack();
  host().keyDown(keyH);
  host().runFrame();
  host().keyUp(keyH);
  EXPECT_TRUE(host().frameRects().empty());
  EXPECT_TRUE(host().frameTexts().empty());
  EXPECT_TRUE(isMenuVisible()) << "H is not taken";
  EXPECT_TRUE(seen.h);
}

// Guards against a wrap that is off by one, and a window that does not follow the cursor.
TEST_F(MenuDraw, UpFromTheFirstOfTwentyRowsShowsTheLastFifteen) {
  Page& p = mainWithRows(20);
  press(keyUp);
  EXPECT_EQ(p.cursor, 19);
  EXPECT_EQ(p.top, 5);
  std::vector<std::string> shown = labels();
  ASSERT_EQ(shown.size(), 15u);
  EXPECT_EQ(shown.front(), "row 5");
  EXPECT_EQ(shown.back(), "row 19");
  EXPECT_EQ(counter(), "20 / 20");
  press(keyDown);
  EXPECT_EQ(p.cursor, 0);
  EXPECT_EQ(p.top, 0);
  EXPECT_EQ(labels().front(), "row 0");
  EXPECT_EQ(counter(), "1 / 20");
}

// Guards against a scroll bar on a page that fits, and against a bar sized for the wrong count.
TEST_F(MenuDraw, TheScrollBarShowsFromSixteenRows) {
  Page& p = mainWithRows(15);
  host().runFrame();
  EXPECT_TRUE(rectsOf(highlightColour).empty());
  p.addAction("row 15", "", [] {});
  host().runFrame();
  std::vector<sim::DrawRect> bar = rectsOf(highlightColour);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_FLOAT_EQ(bar[0].height, 6.75f / 16);
  EXPECT_FLOAT_EQ(bar[0].y, 0.152f);
  press(keyUp);
  EXPECT_FLOAT_EQ(rectsOf(highlightColour)[0].y, 0.152f + 1 * 0.45f / 16) << "top 1";
}

// Guards against a window left past the end of a page that shrank while scrolled down.
TEST_F(MenuDraw, APageThatShrankWhileScrolledDownShowsOnlyItsRows) {
  int count = 20;
  page(0);
  setBuilder(0, [&count](Page& p) {
    for (int i = 0; i < count; ++i) p.addAction("row " + std::to_string(i), "", {});
  });
  resetMenu();
  press(keyUp);
  ASSERT_EQ(pageAt(0).top, 5);
  count = 3;
  rebuildCurrentPage();
  host().runFrame();
  EXPECT_EQ(labels(), (std::vector<std::string>{"row 0", "row 1", "row 2"}));
  EXPECT_EQ(counter(), "3 / 3");
}

// Guards against a held Enter's auto-repeats acting again and again (a grid a repeat): an action
// row acts once a press, while Right held still steps a number at every repeat.
TEST_F(MenuDraw, AHeldEnterActsOnceAndAHeldRightSteps) {
  int made = 0;
  std::int32_t value = 0;
  page(0).addAction("Make", "", [&made] { ++made; });
  page(0).addInt("Count", &value, 0, 1000, 1, "%d", "", {});
  resetMenu();
  host().keyDown(keyEnter);
  host().runFrames(120);  // two seconds: about forty repeats
  host().keyUp(keyEnter);
  host().runFrame();
  EXPECT_EQ(made, 1);
  press(keyEnter);
  EXPECT_EQ(made, 2) << "a new press acts";
  press(keyDown);
  host().keyDown(keyRight);
  host().runFrames(120);
  host().keyUp(keyRight);
  EXPECT_GT(value, 10) << "the repeats step";
}

// Guards against the number box opening from the controller, and against Right not stepping.
TEST_F(MenuDraw, EnterOnANumberRowOpensTheBoxControllerADoesNothingRightSteps) {
  std::int32_t value = 10;
  int changes = 0;
  page(0).addInt("Count", &value, 1, 100, 5, "%d", "", [&changes] { ++changes; });
  resetMenu();
  press(keyRight);
  EXPECT_EQ(value, 15);
  EXPECT_EQ(changes, 1);
  press(keyEnter);
  EXPECT_TRUE(textEntryOpen());
  EXPECT_EQ(value, 15);
  press(keyEscape);
  ASSERT_FALSE(textEntryOpen());
  if (!waitForPad()) GTEST_SKIP() << "the game's window isn't in front here";
  padPress(maskA);
  EXPECT_FALSE(textEntryOpen());
  EXPECT_EQ(value, 15);
  EXPECT_EQ(changes, 1);
}

// Guards against activating a row the activation itself destroyed: the row's callable rebuilds
// its page, and each build's rows differ, so a row read after the rebuild is caught even without
// the sanitizers.
TEST_F(MenuDraw, ActivationWorksOnACopyOfTheRow) {
  bool flag = false;
  std::int32_t choice = 0;
  int builds = 0;
  std::vector<std::string> ran;
  page(2);
  setBuilder(0, [&](Page& p) {
    int build = ++builds;
    p.addAction("rebuild", "", [build, log = &ran] {
      rebuildCurrentPage();
      log->push_back("action of build " + std::to_string(build));
    });
    p.addToggle("flag", &flag, "", {})
        .addChoice("choice", &choice, {"a", "b", "c"}, "", {})
        .addLink("sub", build % 2 == 0 ? 1 : 2, "", [&ran] {
          ran.push_back("link");
          rebuildCurrentPage();
        });
  });
  resetMenu();
  press(keyEnter);
  EXPECT_EQ(ran, std::vector<std::string>{"action of build 1"});
  press(keyDown);
  press(keyEnter);
  EXPECT_TRUE(flag);
  press(keyDown);
  press(keyEnter);
  EXPECT_EQ(choice, 1);
  pageAt(1).cursor = 4;
  press(keyDown);
  press(keyEnter);  // the link of build 2 opens page 1; build 3's would open page 2
  EXPECT_EQ(ran, (std::vector<std::string>{"action of build 1", "link"}));
  EXPECT_EQ(currentPageIndex(), 1);
  EXPECT_EQ(pageAt(1).cursor, 0);
  EXPECT_EQ(labels(), std::vector<std::string>{"(empty)"});
}

// Guards against presses that work the menu and then the world as well, and against a hidden
// menu taking keys.
TEST_F(MenuDraw, ThePressesTheMenuUsesAreConsumedAndAHiddenMenuTakesNone) {
  mainWithRows(3);
  press(keyUp);
  EXPECT_FALSE(seen.up);
  press(keyEnter);
  EXPECT_FALSE(seen.enter);
  press(keyF);
  EXPECT_TRUE(seen.f) << "a key the menu has no use for";
  press(keyH);
  EXPECT_FALSE(seen.h);
  EXPECT_FALSE(isMenuVisible());
  EXPECT_TRUE(host().frameRects().empty());
  std::int32_t cursor = pageAt(0).cursor;
  press(keyUp);
  EXPECT_TRUE(seen.up);
  press(keyEnter);
  EXPECT_TRUE(seen.enter);
  EXPECT_EQ(pageAt(0).cursor, cursor);
  press(keyH);
  EXPECT_TRUE(isMenuVisible());
}

// Guards against the Esc or Enter that closes the entry box, or a key pressed with it, going on to
// work the world in the same frame: the box closed, nothing after the menu may see them.
TEST_F(MenuDraw, TheFrameTheEntryBoxClosesInKeepsItsKeys) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"Esc", {keyEscape}},
      {"Enter", {keyEnter}},
      {"Enter with F, after it in key order", {keyEnter, keyF}},
      {"Esc with H and Up", {keyEscape, keyH, keyUp}},
  };
  mainWithRows(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int submitted = 0;
    openTextEntry("Name", "", [&submitted](const std::string&) { ++submitted; });
    host().runFrame();
    for (int vk : c.keys) host().keyDown(static_cast<std::uint32_t>(vk));
    host().runFrame();
    for (int vk : c.keys) host().keyUp(static_cast<std::uint32_t>(vk));
    ASSERT_FALSE(textEntryOpen());
    EXPECT_EQ(submitted, c.keys.front() == keyEnter ? 1 : 0);
    EXPECT_FALSE(seen.enter);
    EXPECT_FALSE(seen.f);
    EXPECT_FALSE(seen.h);
    EXPECT_FALSE(seen.up);
    EXPECT_FALSE(seen.escape);
    host().runFrame();
    EXPECT_TRUE(isMenuVisible());
    EXPECT_EQ(pageAt(0).cursor, 0);
  }
}

// Guards against Backspace or B leaving the root page, and B working the menu after a stick gave
// it to the world.
TEST_F(MenuDraw, BackspaceAndBGoBackAndBAtTheRootHidesUntilView) {
  int rootBuilds = 0;
  page(1).addAction("x", "", {});
  setBuilder(0, [&rootBuilds](Page& p) {
    ++rootBuilds;
    p.addAction("a", "", {}).addLink("sub", 1, "", {});
  });
  resetMenu();
  int builds = rootBuilds;
  press(keyBackspace);
  EXPECT_EQ(pageStack(), std::vector<std::int32_t>{0});
  EXPECT_EQ(rootBuilds, builds + 1) << "the root page is only rebuilt";
  EXPECT_TRUE(isMenuVisible());
  press(keyDown);
  press(keyEnter);
  ASSERT_EQ(currentPageIndex(), 1);
  press(keyBackspace);
  EXPECT_EQ(currentPageIndex(), 0);
  EXPECT_EQ(pageAt(0).cursor, 1) << "back on the row it left from";

  if (!waitForPad()) GTEST_SKIP() << "the game's window isn't in front here";
  padPress(maskA);
  ASSERT_EQ(currentPageIndex(), 1);
  padPress(maskB);
  EXPECT_EQ(currentPageIndex(), 0);
  padPress(maskB);
  EXPECT_FALSE(isMenuVisible());
  EXPECT_FALSE(seen.padB) << "the press that hid the menu";
  padPress(maskBack);
  EXPECT_TRUE(isMenuVisible());
  pad().rightX = 20000;  // past 0.35 after the dead zone
  host().runFrame();
  pad().rightX = 0;
  EXPECT_FALSE(padOnMenu());
  padPress(maskB);
  EXPECT_TRUE(isMenuVisible());
  EXPECT_TRUE(seen.padB) << "B is the world's now";
  padPress(maskBack);
  EXPECT_FALSE(isMenuVisible());
  EXPECT_FALSE(padOnMenu()) << "hiding gives nothing back";
  padPress(maskBack);
  EXPECT_TRUE(isMenuVisible());
  EXPECT_TRUE(padOnMenu()) << "showing puts A and B on the menu";
}

// Guards against thresholds on the wrong axes or of the wrong size, and a focus the D-pad does
// not bring back.
TEST_F(MenuDraw, SticksAndTriggersGiveAAndBToTheWorldUntilTheDPad) {
  std::int32_t value = 0;
  page(0).addInt("n", &value, 0, 9, 1, "%d", "Steps.", {});
  resetMenu();
  host().runFrame();
  EXPECT_EQ(helpLines(), (std::vector<std::string>{"Steps. Enter: type a value."}));
  if (!waitForPad()) GTEST_SKIP() << "the game's window isn't in front here";
  struct Case {
    std::int16_t PadRecord::*stick;
    std::uint8_t PadRecord::*trigger;
    int raw;
    bool moves;
  };
  // 0.35 of the stick past its dead zone of a fifth is 0.48 of its travel; 0.3 of the trigger
  // past 30 of 255 is 97.5.
  const Case cases[] = {
      {&PadRecord::leftX, nullptr, 15800, true},    {&PadRecord::leftY, nullptr, -15800, true},
      {&PadRecord::rightX, nullptr, -15800, true},  {&PadRecord::rightY, nullptr, 15800, true},
      {&PadRecord::leftX, nullptr, 15650, false},   {&PadRecord::rightY, nullptr, -15650, false},
      {nullptr, &PadRecord::leftTrigger, 98, true}, {nullptr, &PadRecord::rightTrigger, 98, true},
      {nullptr, &PadRecord::leftTrigger, 97, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    padPress(maskUp);  // a single row: the cursor stays
    ASSERT_TRUE(padOnMenu());
    EXPECT_EQ(helpLines(), (std::vector<std::string>{"Steps."})) << "the controller in use";
    EXPECT_EQ(rectsOf(cursorRowColour).size(), 1u);
    if (c.stick) pad().*c.stick = static_cast<std::int16_t>(c.raw);
    if (c.trigger) pad().*c.trigger = static_cast<std::uint8_t>(c.raw);
    host().runFrame();
    pad() = PadRecord{};
    EXPECT_EQ(padOnMenu(), !c.moves);
    if (!c.moves) continue;
    EXPECT_EQ(helpLines(), std::vector<std::string>{padWorldHelp});
    EXPECT_EQ(rectsOf(dimmedCursorRowColour).size(), 1u);
    EXPECT_TRUE(rectsOf(cursorRowColour).empty());
  }
  padPress(maskDown);
  EXPECT_TRUE(padOnMenu());
  EXPECT_EQ(helpLines(), (std::vector<std::string>{"Steps."}));
}

// Guards against "Enter: type a value." missing, or joined by a blank to an empty help.
TEST_F(MenuDraw, AnEmptyHelpOnANumberRowReadsEnterTypeAValue) {
  float f = 0;
  page(0).addFloat("f", &f, 0, 1, 0.1f, "%.1f", "", {}).addAction("a", "", {});
  resetMenu();
  host().runFrame();
  EXPECT_EQ(helpLines(), std::vector<std::string>{"Enter: type a value."});
  press(keyDown);
  EXPECT_TRUE(helpLines().empty()) << "no help, no box";
  EXPECT_EQ(host().frameRects().size(), 2u + 2u) << "the header and two rows only";
}

void expectRect(const sim::DrawRect& r, float x, float y, float width, float height,
                std::uint32_t colour) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, width);
  EXPECT_FLOAT_EQ(r.height, height);
  EXPECT_EQ(r.colour, colour) << std::hex << r.colour;
}

void expectText(const sim::DrawText& t, const std::string& text, float x, float y, float scale,
                std::uint32_t colour, int alignment) {
  EXPECT_EQ(t.text, text);
  EXPECT_FLOAT_EQ(t.x, x) << text;
  EXPECT_FLOAT_EQ(t.y, y) << text;
  EXPECT_FLOAT_EQ(t.scale, scale) << text;
  EXPECT_EQ(t.colour, colour) << text << std::hex << " " << t.colour;
  EXPECT_EQ(t.alignment, alignment) << text;
}

// Guards against any drift of the panel's geometry and colours: one frame on a 1000 by 500
// window, every rectangle and text in the order drawn. Across and for hairlines a pixel is the
// window's; down between texts it is a 1080-line window's, as the texts' scales are.
TEST_F(MenuDraw, DrawsTheFrameInItsGeometryAndColours) {
  host().input().setClientSize(1000, 500);
  bool on = true;
  std::int32_t n = 3;
  page(0)
      .addToggle("Boxes", &on, "", {})
      .addInfo("Items", "", [] { return std::string("12"); })
      .addInt("Grid Steps", &n, 0, 9, 1, "%d m",
              "Spacing of the copies along the line, in metres from the centre of one to the next.",
              {});
  resetMenu();
  pageAt(0).cursor = 2;
  host().runFrame();
  const float px = 1.0f / 1000, py = 1.0f / 500, ly = 1.0f / 1080;
  const float drop = 0.015f - 0.01023f;
  const std::vector<sim::DrawRect>& r = host().frameRects();
  ASSERT_EQ(r.size(), 2u + 3u + 2u);
  expectRect(r[0], 0.018f, 0.100f, 0.25f, 0.052f, menuHeaderColour);
  expectRect(r[1], 0.018f, 0.100f, 0.25f, 3 * py, accentColour);
  expectRect(r[2], 0.018f, 0.152f, 0.25f, 0.03f, rowColour);
  expectRect(r[3], 0.018f, 0.182f, 0.25f, 0.03f, rowColour);
  expectRect(r[4], 0.018f, 0.212f, 0.25f, 0.03f, cursorRowColour);
  // At W/H 2 the help's limit holds 0.226 / 0.00351 = 64 characters: two lines.
  const float y0 = 0.242f;
  const float h = 2 * 0.018225f + 16 * ly;
  expectRect(r[5], 0.018f, y0 + 4 * ly, 0.25f, h, menuHelpColour);
  expectRect(r[6], 0.018f, y0 + 4 * ly, 3 * px, h, accentColour);

  const std::vector<sim::DrawText>& t = host().frameTexts();
  ASSERT_EQ(t.size(), 3u + 2u + 2u + 2u + 2u);
  expectText(t[0], "QOR MAP EDITOR", 0.018f + 14 * px, 0.100f + 10 * ly, 0.020f, accentColour, 0);
  expectText(t[1], "Main Menu", 0.018f + 14 * px, 0.100f + 36 * ly, 0.0145f, textColour, 0);
  expectText(t[2], "3 / 3", 0.268f - 12 * px, 0.100f + 36 * ly, 0.0135f, quietTextColour, 2);
  expectText(t[3], "Boxes", 0.018f + 12 * px, 0.152f + drop, rowScale, textColour, 0);
  expectText(t[4], "ON", 0.268f - 12 * px, 0.152f + drop, rowScale, accentColour, 2);
  expectText(t[5], "Items", 0.018f + 12 * px, 0.182f + drop, rowScale, quietTextColour, 0);
  expectText(t[6], "12", 0.268f - 12 * px, 0.182f + drop, rowScale, quietTextColour, 2);
  expectText(t[7], "Grid Steps", 0.018f + 12 * px, 0.212f + drop, rowScale, cursorTextColour, 0);
  expectText(t[8], "3 m", 0.268f - 12 * px, 0.212f + drop, rowScale, cursorTextColour, 2);
  expectText(t[9], "Spacing of the copies along the line, in metres from the centre",
             0.018f + 12 * px, y0 + 12 * ly, helpScale, textColour, 0);
  expectText(t[10], "of one to the next. Enter: type a value.", 0.018f + 12 * px,
             y0 + 12 * ly + 0.018225f, helpScale, textColour, 0);
}

// Guards against a header laid out in pixels of the window while its texts scale with its
// height: below 1080 lines the title and counter fell out of the header, under the first row,
// and on a 2160-line window the title ran into the editor's name. On every window each text of
// the header and the help box lies inside its box, one under the other, and the rows start
// below the header. A text's line is taken as 1.17 of its scale high, DejaVu Sans's.
TEST_F(MenuDraw, TheHeaderAndTheHelpHoldTheirTextsOnEveryWindow) {
  struct Case {
    int width, height;
  };
  const Case cases[] = {{960, 540},   {1280, 720},  {1024, 768}, {1920, 1080},
                        {1920, 1200}, {2560, 1440}, {3840, 2160}};
  auto bottom = [](const sim::DrawText& t) { return t.y + 1.17f * t.scale; };
  auto textOf = [](const std::string& text) {
    for (const sim::DrawText& t : host().frameTexts()) {
      if (t.text == text) return t;
    }
    ADD_FAILURE() << "no text " << text;
    return sim::DrawText{};
  };
  page(0).addAction("row", "A help long enough to take more than one line of the box under the "
                    "rows on any of these windows.", {});
  resetMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    host().input().setClientSize(c.width, c.height);
    host().runFrame();
    ASSERT_EQ(rectsOf(menuHeaderColour).size(), 1u);
    ASSERT_EQ(rectsOf(cursorRowColour).size(), 1u);
    ASSERT_EQ(rectsOf(menuHelpColour).size(), 1u);
    const sim::DrawRect header = rectsOf(menuHeaderColour)[0];
    const sim::DrawRect row = rectsOf(cursorRowColour)[0];
    const sim::DrawRect help = rectsOf(menuHelpColour)[0];
    const float headerEnd = header.y + header.height;
    sim::DrawText name = textOf("QOR MAP EDITOR");
    sim::DrawText title = textOf("Main Menu");
    sim::DrawText counter = textOf("1 / 1");
    EXPECT_GE(name.y, header.y);
    EXPECT_LE(bottom(name), title.y) << "the editor's name above the title";
    EXPECT_LE(bottom(name), counter.y);
    EXPECT_LE(bottom(title), headerEnd) << "the title in the header";
    EXPECT_LE(bottom(counter), headerEnd) << "the counter in the header";
    EXPECT_FLOAT_EQ(row.y, headerEnd) << "the first row under the header";
    std::vector<std::string> lines = helpLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_GE(help.y, row.y + row.height);
    EXPECT_GE(textOf(lines.front()).y, help.y);
    EXPECT_LE(bottom(textOf(lines.back())), help.y + help.height) << "the help in its box";
  }
}

// Guards against rectangles that vanish on a small window: the scroll bar of a thousand rows is
// raised to a pixel, and nothing is under one.
TEST_F(MenuDraw, EveryRectangleIsAtLeastAPixel) {
  host().input().setClientSize(200, 100);  // the smallest the poll takes is 65
  mainWithRows(1000);
  host().runFrame();
  ASSERT_FALSE(host().frameRects().empty());
  for (const sim::DrawRect& r : host().frameRects()) {
    EXPECT_GE(r.width, 1.0f / 200) << std::hex << r.colour;
    EXPECT_GE(r.height, 1.0f / 100) << std::hex << r.colour;
  }
  ASSERT_EQ(rectsOf(highlightColour).size(), 1u);
  EXPECT_FLOAT_EQ(rectsOf(highlightColour)[0].height, 1.0f / 100);
}

// Guards against an empty page drawing a help box or reacting to anything but going back.
TEST_F(MenuDraw, AnEmptyPageShowsEmptyAndOnlyGoesBack) {
  page(1);
  page(0).addLink("sub", 1, "", {});
  resetMenu();
  press(keyEnter);
  ASSERT_EQ(currentPageIndex(), 1);
  press(keyDown);
  press(keyEnter);
  EXPECT_EQ(currentPageIndex(), 1);
  EXPECT_EQ(pageAt(1).cursor, 0);
  EXPECT_EQ(labels(), std::vector<std::string>{"(empty)"});
  EXPECT_EQ(counter(), "0 / 0");
  EXPECT_EQ(host().frameRects().size(), 3u) << "the header and the one row";
  press(keyBackspace);
  EXPECT_EQ(currentPageIndex(), 0);
}

using MenuInTheEditor = testing::EditorTest;

bool drewTheMenu() {
  const std::vector<sim::DrawText>& t = sim::host().frameTexts();
  return std::any_of(t.begin(), t.end(), [](const sim::DrawText& d) {
    return d.text == "QOR MAP EDITOR";
  });
}

// Guards against an editor that opens on the page it was left on or with the menu hidden, a menu
// drawn while the editor is closed, and arrows that turn the camera while they work the menu.
TEST_F(MenuInTheEditor, OpensOnTheMainMenuAndTakesTheArrowsWhileShown) {
  addPage("Main Menu");
  addPage("Sub");
  pageAt(0).addAction("a", "", {}).addLink("sub", 1, "", {});
  pageAt(1).addAction("b", "", {});
  openEditor();
  EXPECT_TRUE(drewTheMenu());
  press(keyDown);
  press(keyEnter);
  ASSERT_EQ(currentPageIndex(), 1);
  press(keyH);
  ASSERT_FALSE(isMenuVisible());
  press(keyF1);
  EXPECT_FALSE(drewTheMenu());
  openEditor();
  EXPECT_TRUE(isMenuVisible());
  EXPECT_EQ(pageStack(), std::vector<std::int32_t>{0});

  setCameraPose({0, 0, 50, 0}, 0, 0);
  holdKeys({static_cast<std::uint32_t>(keyDown)}, 10);
  EXPECT_FLOAT_EQ(cameraPitch(), 0.0f) << "the menu has the arrows";
  press(keyH);
  holdKeys({static_cast<std::uint32_t>(keyDown)}, 10);
  EXPECT_LT(cameraPitch(), -10.0f);
  EXPECT_FALSE(drewTheMenu());
}

}  // namespace
}  // namespace qor::ui
