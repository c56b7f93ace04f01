#include "input/pad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "input/bindings.h"
#include "input_fixture.h"
#include "ui/text_entry.h"

namespace qor {
namespace {

constexpr int buttonA = 10;

class PadTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    frame();
    // Away from the game the controller reads untouched; a headless Wine may put no window in front.
    if (!gameWindowFocused()) GTEST_SKIP() << "the game's window isn't in front here";
  }
  PadRecord& pad(int i = 0) { return devices().pad(i); }
};

// Menu navigation steps once on the press, then after 0.35 s every 0.08 s: frames of 0.03 s keep
// every due time clear of a frame's start.
TEST_F(PadTest, AHeldButtonPressesOnceAndRepeatsAfterTheDelayAtTheInterval) {
  frame();
  pad().buttons = 0x1000;
  std::vector<int> pressed, repeated;
  for (int f = 0; f < 30; ++f) {
    sim::host().stallNextFrame(0.03);
    frame();
    if (padPressed(buttonA)) pressed.push_back(f);
    if (padRepeat(buttonA)) repeated.push_back(f);
    EXPECT_TRUE(padHeld(buttonA)) << f;
  }
  EXPECT_EQ(pressed, std::vector<int>({0}));
  EXPECT_EQ(repeated, std::vector<int>({0, 12, 15, 18, 21, 24, 27}));
}

TEST(PadAxes, SticksHaveADeadZoneOfAFifthAndReachOneAtFullDeflection) {
  struct Case {
    std::int16_t raw;
    float value;
  } cases[] = {{0, 0},         {6553, 0},         {-6553, 0},         {19660, 0.5f},
               {-19660, -0.5f}, {32767, 1},       {-32767, -1},       {-32768, -1}};
  for (const Case& c : cases) EXPECT_NEAR(stickAxis(c.raw), c.value, 1e-4) << c.raw;
  EXPECT_GT(stickAxis(6555), 0);  // just past the dead zone
}

TEST(PadAxes, TriggersCountPast30Of255) {
  struct Case {
    std::uint8_t raw;
    float value;
  } cases[] = {{0, 0}, {30, 0}, {31, 1.0f / 225}, {255, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(triggerAxis(c.raw), c.value) << int{c.raw};
}

// Several controllers act as one: any button, the larger trigger, the stick pushed further.
TEST(PadMerge, ButtonsOrTriggersLargerSticksPushedFurther) {
  PadRecord merged{};
  mergePad(merged, PadRecord{0x1000, 40, 0, 1000, 1000, 0, -500});
  mergePad(merged, PadRecord{0x0100, 10, 200, -3000, 0, 0, 500});  // right stick: a tie keeps
  EXPECT_EQ(merged.buttons, 0x1100);
  EXPECT_EQ(merged.leftTrigger, 40);
  EXPECT_EQ(merged.rightTrigger, 200);
  EXPECT_EQ(merged.leftX, -3000);
  EXPECT_EQ(merged.leftY, 0);
  EXPECT_EQ(merged.rightY, -500);
}

TEST_F(PadTest, TheSourceIsLoggedOnce) {
  frames(3);
  const auto& lines = sim::host().logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[QOR] controller: Trovanel getPadState"), 1);
}

// Typing on the keyboard must not be fought by a resting stick; the mouse counts as keyboard too.
TEST_F(PadTest, AnyKeyMessageSilencesTheControllerForASecondAndAHeldKeyForAsLongAsItsDown) {
  pad().leftX = 32767;
  frame();
  EXPECT_FLOAT_EQ(padLeftX(), 1);
  sim::host().keyDown(keyA);
  sim::host().keyUp(keyA);
  frame();
  EXPECT_EQ(padLeftX(), 0);
  frames(58);  // under a second since the message
  EXPECT_EQ(padLeftX(), 0);
  frames(2);
  EXPECT_FLOAT_EQ(padLeftX(), 1);
  sim::host().setKeyRepeat(false);
  sim::host().keyDown(keyShift);
  frames(120);
  EXPECT_EQ(padLeftX(), 0);
  sim::host().keyUp(keyShift);
  frames(61);
  EXPECT_FLOAT_EQ(padLeftX(), 1);
}

// The box owns the input while it's open, but the wording still follows the controller.
TEST_F(PadTest, WithTheEntryBoxOpenEveryTestIsFalseButLastInputWasPadFollows) {
  setTextEntryOpen(true);
  sim::host().keyDown(keyA);  // clears lastInputWasPad
  sim::host().keyUp(keyA);
  frames(61);
  ASSERT_FALSE(lastInputWasPad());
  pad() = PadRecord{0x1000, 255, 255, 32767, 32767, 32767, 32767};
  frame();
  EXPECT_FALSE(padHeld(buttonA) || padPressed(buttonA) || padRepeat(buttonA));
  for (float axis : {padLeftX(), padLeftY(), padRightX(), padRightY(), padLeftTrigger(),
                     padRightTrigger()}) {
    EXPECT_EQ(axis, 0);
  }
  EXPECT_TRUE(lastInputWasPad());
  setTextEntryOpen(false);
  EXPECT_TRUE(padHeld(buttonA));
}

TEST_F(PadTest, AwayFromTheGameTheControllerReadsUntouched) {
  frame();
  sim::host().setFocus(sim::Host::Focus::otherProgram);
  pad() = PadRecord{0x1000, 255, 0, 32767, 0, 0, 0};
  frame();
  EXPECT_FALSE(padHeld(buttonA));
  EXPECT_EQ(padLeftX(), 0);
  EXPECT_EQ(padLeftTrigger(), 0);
  EXPECT_FALSE(lastInputWasPad());
}

// Alt of Alt+Tab comes up while another program has the keyboard: held on, it kept the
// controller quiet until Alt was pressed again.
TEST_F(PadTest, AKeyHeldAsTheGameLostTheForegroundDoesNotKeepTheControllerQuiet) {
  sim::host().setKeyRepeat(false);
  sim::host().keyDown(keyAlt);
  frame();
  sim::host().setFocus(sim::Host::Focus::otherProgram);
  frame();
  sim::host().setFocus(sim::Host::Focus::game);
  frames(61);  // past the second of quiet after the last key message
  // Under a window system the game's window may be handed a late key message of its own as it
  // takes the keyboard back, starting another second of quiet: the fault was a quiet without end,
  // so waiting out ten seconds of frames still shows it.
  bool woke = false;
  for (int i = 0; i < 600 && !woke; i += 2) {
    pad().buttons = 0x1000;
    frame();
    woke = padPressed(buttonA);
    pad().buttons = 0;
    frame();
  }
  EXPECT_TRUE(woke);
  sim::host().keyUp(keyAlt);
}

TEST_F(PadTest, AConsumedButtonIsNeitherPressedNorRepeatedThisFrame) {
  frame();
  pad().buttons = 0x0001;
  frame();
  ASSERT_TRUE(padPressed(0));
  consumePad(0);
  EXPECT_FALSE(padPressed(0) || padRepeat(0));
  EXPECT_TRUE(padHeld(0));
  for (int i : {-1, 14, 100}) {
    consumePad(i);
    EXPECT_FALSE(padHeld(i) || padPressed(i) || padRepeat(i)) << i;
  }
}

// Two XInput users as one controller: A on either, the stick pushed further.
TEST_F(PadTest, TwoControllersThroughXInputActAsOne) {
#ifdef _WIN32
  GTEST_SKIP() << "the machine's own XInput has no controllers to set";
#endif
  devices().setPadSource(sim::HostInput::PadSource::xinput);
  pad(0).leftX = 16000;
  pad(1).buttons = 0x1000;
  pad(1).leftY = -20000;
  frame();
  EXPECT_TRUE(padPressed(buttonA));
  EXPECT_EQ(padLeftX(), 0);
  EXPECT_LT(padLeftY(), -0.3f);
  pad(1) = PadRecord{};
  frame();
  EXPECT_FALSE(padHeld(buttonA));
  EXPECT_GT(padLeftX(), 0.2f);
}

}  // namespace
}  // namespace qor
