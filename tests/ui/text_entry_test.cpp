#include "ui/text_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/plugin_fixture.h"
#include "entry_box_fixture.h"
#include "host/host.h"
#include "host/input_devices.h"
#include "input/bindings.h"
#include "input/input.h"
#include "ui/colours.h"

namespace qor {
namespace {

class TextEntry : public testing::EntryBoxTest<testing::PluginTest> {
 protected:
  static sim::Host& host() { return sim::host(); }

  // Opens a box that records what Enter hands over.
  void openRecording(std::string initial = "") {
    // The callback writes into the fixture, so a test sees both the text and how many times Enter
    // delivered one.
    openTextEntry("Name", std::move(initial), [this](const std::string& text) {
      received.push_back(text);
    });
  }
  // What the box shows as typed, without the blinking cursor.
  static std::string shownText() {
    for (const sim::DrawText& t : host().frameTexts()) {
      // The text scale tells the typed line from the prompt and the hint. Its last character is
      // the cursor, '_' or a blank, so exactly one is cut and a typed trailing blank stays.
      if (t.scale == 0.020f) return t.text.substr(0, t.text.size() - 1);
    }
    return "<no box>";
  }
  std::vector<std::string> received;
};

TEST(TextEntryKeys, EachKeyTypesItsCharacterWithAndWithoutShift) {
  struct Case {
    int vk;
    char plain, shifted;
  };
  const Case cases[] = {
      {keyA, 'a', 'A'},           {keyZ, 'z', 'Z'},           {key0, '0', ')'},
      {key1, '1', '!'},           {key2, '2', '@'},           {key5, '5', '%'},
      {key9, '9', '('},           {keyNumpad0, '0', '0'},     {keyNumpad5, '5', '5'},
      {keyNumpad9, '9', '9'},     {keySpace, ' ', ' '},       {keyNumpadMinus, '-', '-'},
      {keyNumpadPoint, '.', '.'}, {keyPeriod, '.', '>'},      {keyEquals, '=', '+'},
      {keyComma, ',', '<'},       {keyMinus, '-', '_'},       {keySlash, '/', '?'},
      {keyBackslash, '\\', '|'},  {keySemicolon, ';', ':'},   {keyQuote, '\'', '"'},
      {keyOpenBracket, '[', '{'}, {keyCloseBracket, ']', '}'}, {keyBackquote, '`', '~'},
      {keyNumpadPlus, '+', '+'},  {keyNumpadTimes, '*', '*'}, {keyNumpadSlash, '/', '/'},
      // Keys that type nothing: Shift, Tab, F1, and the codes just outside the letters and the
      // digits.
      {keyShift, 0, 0},           {keyTab, 0, 0},
      {keyF1, 0, 0},              {keyA - 1, 0, 0},           {keyZ + 1, 0, 0},
      {key0 - 1, 0, 0},           {key9 + 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(entryCharacter(c.vk, false), c.plain);
    EXPECT_EQ(entryCharacter(c.vk, true), c.shifted);
  }
}

// Where the system has a keyboard layout (Windows, a US one on the test machines) the box asks it;
// the simulated host has none and the table answers. Either way a US keyboard types the same.
TEST_F(TextEntry, KeysTypeWhatTheLayoutSays) {
  struct Case {
    int vk;
    bool shift, altGr;
    const char* typed;
  };
  const Case cases[] = {
      {keyA, false, false, "a"},          {keyA, true, false, "A"},
      {key2, true, false, "@"},           {keyComma, true, false, "<"},
      {keyPeriod, true, false, ">"},      {keyQuote, true, false, "\""},
      {keyNumpadPoint, false, false, "."}, {keyNumpad5, true, false, "5"},
      {keyF1, false, false, ""},          {keyShift, true, false, ""},
      // AltGr adds nothing to a US key.
      {keyQ, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(entryText(c.vk, c.shift, c.altGr), c.typed);
  }
}

// A quick typist's keys may share a frame: they go in as typed, each with Shift as it was then,
// a Backspace among them taking what came before it, a key struck twice typing twice.
TEST_F(TextEntry, KeysSharingAFrameGoInAsTyped) {
  openRecording();
  auto tap = [](std::uint32_t vk) {
    host().keyDown(vk);
    host().keyUp(vk);
  };
  host().keyDown(keyShift);
  tap(keyY);
  host().keyUp(keyShift);
  for (int vk : {keyA, keyR, keyX, keyBackspace, keyD, keyD, keySpace}) {
    tap(static_cast<std::uint32_t>(vk));
  }
  host().keyDown(keyShift);
  tap(key1);
  host().keyUp(keyShift);
  tap(key1);
  host().runFrame();
  EXPECT_EQ(shownText(), "Yardd !1");
}

TEST_F(TextEntry, BackspaceTakesAWholeCharacter) {
  openRecording("Br\xC3\xBC" "cke \xE2\x82\xAC");
  press({keyBackspace});
  EXPECT_EQ(shownText(), "Br\xC3\xBC" "cke ");
  pressEach({keyBackspace, keyBackspace, keyBackspace, keyBackspace, keyBackspace});
  EXPECT_EQ(shownText(), "Br");
}

TEST_F(TextEntry, TypesWithEitherShiftBackspacesAndHandsOverTheTrimmedText) {
  openRecording("x");
  pressEach({keySpace, keyA});
  for (std::uint32_t shiftKey : std::vector<std::uint32_t>{keyShift, keyLeftShift, keyRightShift}) {
    host().keyDown(shiftKey);
    press({key1});
    host().keyUp(shiftKey);
  }
  pressEach({keyBackspace, keyNumpad5, keySpace});
  EXPECT_EQ(shownText(), "x a!!5 ");
  ASSERT_TRUE(textEntryOpen());
  EXPECT_TRUE(keyboardCaptured());
  press({keyEnter});
  EXPECT_FALSE(textEntryOpen());
  EXPECT_FALSE(keyboardCaptured());
  EXPECT_EQ(received, std::vector<std::string>{"x a!!5"});
  EXPECT_TRUE(host().frameTexts().empty());
}

TEST_F(TextEntry, KeysOfOneFrameGoInKeyOrderSoEnterWithALetterSubmitsWithoutIt) {
  openRecording();
  press({keyEnter, keyA});  // A comes after Enter in code order
  EXPECT_EQ(received, std::vector<std::string>{""});
}

TEST_F(TextEntry, StopsAtSixtyFourBytes) {
  openRecording(std::string(63, 'b'));
  pressEach({keyA, keyB});
  EXPECT_EQ(shownText(), std::string(63, 'b') + "a");
  press({keyBackspace});
  EXPECT_EQ(shownText(), std::string(63, 'b'));
}

TEST_F(TextEntry, EscapeClosesWithoutTheCallbackAndTheNextBoxStartsAfresh) {
  openRecording("old");
  pressEach({keyA, keyEscape});
  EXPECT_FALSE(textEntryOpen());
  EXPECT_TRUE(host().frameTexts().empty());
  openRecording("new");
  press({keyEnter});
  EXPECT_EQ(received, std::vector<std::string>{"new"});
}

TEST_F(TextEntry, ACallbackMayOpenTheBoxAgain) {
  openTextEntry("first", "", [this](const std::string&) {
    openTextEntry("second", "2", [this](const std::string& t) { received.push_back(t); });
  });
  press({keyEnter});
  ASSERT_TRUE(textEntryOpen());
  press({keyEnter});
  EXPECT_EQ(received, std::vector<std::string>{"2"});
}

TEST_F(TextEntry, DrawsTheBoxAndACursorThatBlinksOnTheTickCount) {
  host().input().setClientSize(1000, 500);
  openRecording("ab");
  host().runFrame();
  const auto& rects = host().frameRects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_FLOAT_EQ(rects[0].x, 0.30f);
  EXPECT_FLOAT_EQ(rects[0].y, 0.40f);
  EXPECT_FLOAT_EQ(rects[0].width, 0.40f);
  EXPECT_FLOAT_EQ(rects[0].height, 0.085f);
  EXPECT_EQ(rects[0].colour, ui::entryBoxColour);
  EXPECT_FLOAT_EQ(rects[1].height, 3.0f / 500);
  EXPECT_EQ(rects[1].colour, ui::accentColour);
  const auto& texts = host().frameTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Name");
  EXPECT_FLOAT_EQ(texts[0].x, 0.30f + 14.0f / 1000);
  EXPECT_FLOAT_EQ(texts[0].y, 0.40f + 12.0f / 1080) << "a 1080-line window's pixels down";
  EXPECT_EQ(texts[0].colour, ui::quietTextColour);
  EXPECT_FLOAT_EQ(texts[1].y, 0.40f + 40.0f / 1080);
  EXPECT_EQ(texts[1].colour, ui::textColour);
  EXPECT_EQ(texts[2].text, "Enter: OK   Esc: cancel");
  EXPECT_FLOAT_EQ(texts[2].x, 0.70f - 14.0f / 1000);
  EXPECT_EQ(texts[2].alignment, 2);
  // Over a few seconds of frames the cursor shows the phase of the tick count each time.
  int blanks = 0;
  for (int i = 0; i < 240; ++i) {
    host().runFrame();
    bool even = (host().tickCount() / 500) % 2 == 0;
    ASSERT_EQ(host().frameTexts()[1].text, even ? "ab_" : "ab ");
    blanks += even ? 0 : 1;
  }
  EXPECT_GT(blanks, 0);
  EXPECT_LT(blanks, 240);
}

// Guards against texts placed in pixels of the window in a box that is a fraction of its
// height, as the texts' scales are: on a 540-line window the typed text ran past the box's
// bottom, on a 2160-line one the prompt and the typed text drew into each other. A text's line is
// taken as 1.17 of its scale high, DejaVu Sans's ascent and descent.
TEST_F(TextEntry, TheBoxHoldsItsTextsOnEveryWindow) {
  struct Case {
    int width, height;
  };
  const Case cases[] = {{960, 540},   {1280, 720},  {1024, 768}, {1920, 1080},
                        {1920, 1200}, {2560, 1440}, {3840, 2160}};
  auto bottom = [](const sim::DrawText& t) { return t.y + 1.17f * t.scale; };
  openRecording("typed");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    host().input().setClientSize(c.width, c.height);
    host().runFrame();
    const auto& rects = host().frameRects();
    const auto& texts = host().frameTexts();
    ASSERT_EQ(rects.size(), 2u);
    ASSERT_EQ(texts.size(), 3u);
    const sim::DrawRect& box = rects[0];
    const sim::DrawRect& rule = rects[1];
    const sim::DrawText& prompt = texts[0];
    const sim::DrawText& typed = texts[1];
    const sim::DrawText& keys = texts[2];
    EXPECT_GE(prompt.y, rule.y + rule.height);
    EXPECT_GE(keys.y, rule.y + rule.height);
    EXPECT_LE(bottom(prompt), typed.y) << "the prompt above the typed text";
    EXPECT_LE(bottom(keys), typed.y);
    EXPECT_LE(bottom(typed), box.y + box.height) << "the typed text inside the box";
  }
}

// A number row as the menu would hand it over, and the text typed into its box.
class NumberEntryTest : public TextEntry {
 protected:
  // Leaves isInt at its default, which has to mean an integer row; floatRow switches it off.
  NumberEntry intRow() {
    NumberEntry row;
    row.label = "Count";
    row.intTarget = &intValue;
    row.intMin = 1;
    row.intMax = 100;
    row.action = [this] { ++actions; };
    return row;
  }
  NumberEntry floatRow() {
    NumberEntry row;
    row.label = "Height";
    row.isInt = false;
    row.floatTarget = &floatValue;
    row.floatMin = -5;
    row.floatMax = 20;
    row.action = [this] { ++actions; };
    return row;
  }
  std::int32_t intValue = 10;
  float floatValue = 2;
  int actions = 0;
};

TEST_F(NumberEntryTest, PromptShowsTheCurrentValue) {
  openNumberEntry(intRow());
  host().runFrame();
  EXPECT_EQ(host().frameTexts().at(0).text, "Count (now 10): type a number, or +n to add");
  press({keyEscape});
  floatValue = 2.5f;
  openNumberEntry(floatRow());
  host().runFrame();
  EXPECT_EQ(host().frameTexts().at(0).text, "Height (now 2.500): type a number, or +n to add");
}

TEST_F(NumberEntryTest, IntRowsRoundHalvesAwayFromZeroAddOnPlusAndClamp) {
  struct Case {
    std::string typed;
    std::int32_t stored;
  };
  const Case cases[] = {
      {"+5", 15},  {"250", 100}, {"-3", 1},    {"2.5", 3},   {"-2.5", 1}, {"3.5", 4},
      {"+2.5", 13}, {"+-5", 5},   {"55.49", 55}, {"1e1", 10}, {"7abc", 7},
      // Past the 32-bit range too the number clamps: 99999999999 minutes is the most, not off.
      {"5000000000", 100}, {"99999999999", 100}, {"-5000000000", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    intValue = 10;
    actions = 0;
    openNumberEntry(intRow());
    typeAndEnter(c.typed);
    EXPECT_EQ(intValue, c.stored);
    EXPECT_EQ(actions, 1);
  }
  // Halves away from zero below zero too, where the bounds allow it.
  NumberEntry wide = intRow();
  wide.intMin = -100;
  openNumberEntry(wide);
  typeAndEnter("-2.5");
  EXPECT_EQ(intValue, -3);
  EXPECT_TRUE(host().notifications().empty());
}

TEST_F(NumberEntryTest, FloatRowsAddOnPlusAndClamp) {
  struct Case {
    std::string typed;
    float stored;
  };
  // Values no float can hold still end at a bound: "1e300" at 20 and "-1e300" at -5.
  const Case cases[] = {
      {"+0.25", 2.25f}, {"1e1", 10}, {"-7", -5}, {"99", 20}, {"+-1.5", 0.5f}, {"1e300", 20},
      {"-1e300", -5},  {"0.125", 0.125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    floatValue = 2;
    actions = 0;
    openNumberEntry(floatRow());
    typeAndEnter(c.typed);
    EXPECT_FLOAT_EQ(floatValue, c.stored);
    EXPECT_EQ(actions, 1);
  }
}

TEST_F(NumberEntryTest, TextThatIsNoNumberSaysSoAndChangesNothing) {
  // "inf" and "nan" are refused although C's strtod would take them, and "e5" is an exponent with
  // no digits before it.
  for (const std::string typed : {"abc", "+", "-", ".", "inf", "nan", "e5"}) {
    SCOPED_TRACE(typed);
    openNumberEntry(floatRow());
    typeAndEnter(typed);
    EXPECT_FLOAT_EQ(floatValue, 2);
    EXPECT_EQ(host().notifications().back(), "QOR Map Editor: not a number: " + typed);
  }
  // Counted over the whole loop: no refused text ran the action.
  EXPECT_EQ(actions, 0);
}

TEST_F(NumberEntryTest, EnterWithNothingTypedChangesNothingAndSaysNothing) {
  openNumberEntry(intRow());
  pressEach({keySpace, keySpace});
  press({keyEnter});
  EXPECT_EQ(intValue, 10);
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(host().notifications().empty());
}

}  // namespace
}  // namespace qor
