#include <gtest/gtest.h>

#include <thread>

#include "input/bindings.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "input/raw_mouse.h"
#include "input_fixture.h"
#include "ui/text_entry.h"

namespace qor {
namespace {

using Poll = InputTest;

// A press that comes and goes between two frames must not be lost, nor seen as held.
TEST_F(Poll, AKeyPressedAndReleasedBetweenFramesIsPressedForOneFrameAndNeverHeld) {
  frame();
  sim::host().keyDown(keyA);
  sim::host().keyUp(keyA);
  frame();
  EXPECT_TRUE(keyPressed(keyA));
  EXPECT_FALSE(keyHeld(keyA));
  frame();
  EXPECT_FALSE(keyPressed(keyA));
}

// Several presses between two polls are one press, not one a frame for the next frames.
TEST_F(Poll, SeveralPressesBetweenTwoPollsAreOnePress) {
  for (int i = 0; i < 3; ++i) {
    sim::host().keyDown(keyB);
    sim::host().keyUp(keyB);
  }
  frame();
  EXPECT_TRUE(keyPressed(keyB));
  frame();
  EXPECT_FALSE(keyPressed(keyB));
}

// The keyboard's auto-repeat is the only repeat: no message, no press.
TEST_F(Poll, AHeldKeyIsPressedAgainOnlyOnAnAutoRepeatMessage) {
  sim::host().setKeyRepeat(false);
  sim::host().keyDown(keyD);
  frame();
  EXPECT_TRUE(keyPressed(keyD));
  EXPECT_TRUE(keyHeld(keyD));
  frame();
  EXPECT_FALSE(keyPressed(keyD));
  EXPECT_TRUE(keyHeld(keyD));
  sim::host().keyDown(keyD);  // the auto-repeat message
  frame();
  EXPECT_TRUE(keyPressed(keyD));
}

// The menu's use of a press must hide it from the frame tick, for this frame only.
TEST_F(Poll, AConsumedKeyIsNotPressedUntilANewKeyDown) {
  sim::host().keyDown(keyEnter);
  sim::host().keyUp(keyEnter);
  frame();
  ASSERT_TRUE(keyPressed(keyEnter));
  consumeKey(keyEnter);
  EXPECT_FALSE(keyPressed(keyEnter));
  EXPECT_TRUE(keyPressedRaw(keyEnter));
  frame();
  EXPECT_FALSE(keyPressed(keyEnter));
  sim::host().keyDown(keyEnter);
  frame();
  EXPECT_TRUE(keyPressed(keyEnter));
}

// While the entry box types, no key may also act on the editor; its typing and clicks still come.
TEST_F(Poll, WhileTheEntryBoxIsOpenKeysAnswerFalseButRawTestsAndTheMouseStillWork) {
  setTextEntryOpen(true);
  sim::host().keyDown(keyA);
  setRawMouseFlagsForTest(true, false);
  setRawMouseFocus(true);
  handleRawMouse({0, 0x0001, 0, 0, 0});
  frame();
  EXPECT_FALSE(keyPressed(keyA));
  EXPECT_FALSE(keyHeld(keyA));
  EXPECT_TRUE(keyPressedRaw(keyA));
  EXPECT_TRUE(keyHeldRaw(keyA));
  EXPECT_TRUE(mousePressed(0));
  setTextEntryOpen(false);
  EXPECT_TRUE(keyPressed(keyA));
}

// The system's gamepad key codes would double every controller press as a key press.
TEST_F(Poll, GamepadKeyCodesAndCodesAbove255ChangeNothing) {
  struct Case {
    std::uint32_t code;
    bool counted;
  } cases[] = {{firstGamepadKey - 1, true}, {firstGamepadKey, false}, {firstGamepadKey + 2, false},
               {lastGamepadKey, false},     {lastGamepadKey + 1, true}, {0xFF, true}};
  for (const Case& c : cases) {
    sim::host().keyDown(c.code);
    frame();
    EXPECT_EQ(keyPressed(static_cast<int>(c.code)), c.counted) << std::hex << c.code;
    EXPECT_EQ(keyHeld(static_cast<int>(c.code)), c.counted) << std::hex << c.code;
    sim::host().keyUp(c.code);
  }
  std::uint32_t before = lastKeyboardTick();
  sim::host().runFrame();
  sim::host().keyDown(0x100);
  sim::host().keyDown(0xC5);
  EXPECT_EQ(lastKeyboardTick(), before);
}

// Nothing promises the callback runs on the script's thread: messages from another thread while
// the poll reads must all be counted, none torn (the thread sanitizer build checks the sharing).
TEST_F(Poll, KeyMessagesFromAnotherThreadDuringPollsAreAllCounted) {
  constexpr std::uint32_t presses = 3000;
  std::thread sender([] {
    for (std::uint32_t i = 0; i < presses; ++i) {
      onKeyboardMessage(keyA, 1, 0, false, false, false, false);
      onKeyboardMessage(keyA, 1, 0, false, false, true, true);
    }
  });
  for (int i = 0; i < 300; ++i) pollInput();
  sender.join();
  pollInput();
  EXPECT_EQ(keyboardPresses(keyA), presses);
  EXPECT_EQ(keyboardDownMessages(), presses);
  EXPECT_FALSE(keyHeld(keyA));
}

// A key let go while another program has the keyboard sends the game no key-up: Alt of Alt+Tab
// stayed held for good (a slow camera, a silent controller) until its next press.
TEST_F(Poll, KeysHeldWhenTheGameLosesTheForegroundAreLetGo) {
  sim::host().setKeyRepeat(false);
  constexpr int alt = keyAlt;
  for (sim::Host::Focus away : {sim::Host::Focus::otherProgram, sim::Host::Focus::none}) {
    frame();
    if (!gameWindowFocused()) GTEST_SKIP() << "the game's window isn't in front here";
    sim::host().keyDown(alt);
    sim::host().keyDown(keyW);
    frame();
    ASSERT_TRUE(keyHeld(alt) && keyHeld(keyW));
    sim::host().setFocus(away);
    frame();
    EXPECT_FALSE(keyHeld(alt) || keyHeldRaw(alt) || keyHeld(keyW));
    sim::host().setFocus(sim::Host::Focus::game);
    frame();
    EXPECT_FALSE(keyHeld(alt) || keyHeld(keyW) || keyboardAnyKeyDown());
    EXPECT_FALSE(keyPressed(alt)) << "a release is no press";
    sim::host().keyDown(alt);  // the next press holds again
    frame();
    EXPECT_TRUE(keyHeld(alt) && keyPressed(alt));
    sim::host().keyUp(alt);
    sim::host().keyUp(keyW);
  }
}

TEST_F(Poll, KeyTestsAnswerFalseOutsideOneTo255) {
  for (int vk : {0, -1, 256, 1000}) {
    consumeKey(vk);  // must not write outside the table
    EXPECT_FALSE(keyHeld(vk) || keyPressed(vk) || keyHeldRaw(vk) || keyPressedRaw(vk)) << vk;
  }
}

TEST(EditorKeyCode, IsF1ToF12AndF1OutsideTheTable) {
  struct Case {
    std::int32_t index;
    int code;
  } cases[] = {{0, keyF1}, {1, keyF2}, {9, keyF10}, {11, keyF12}, {12, keyF1}, {-1, keyF1}};
  for (const Case& c : cases) EXPECT_EQ(editorKeyCode(c.index), c.code) << c.index;
}

// --- the mouse, from the raw counters (the raw mouse thread's handler called directly) ---------

class RawPoll : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    setRawMouseFlagsForTest(true, false);  // as setRawMouse(on) leaves it, without the thread
    frame();                         // the focus, seen by the handler
  }
  void record(std::uint16_t buttons, std::int16_t wheel = 0, std::int32_t x = 0,
              std::int32_t y = 0, std::uint16_t flags = 0) {
    handleRawMouse({flags, buttons, wheel, x, y});
  }
};

// A click between two frames goes down and up before the poll: the press counter still tells.
TEST_F(RawPoll, AClickBetweenFramesIsPressedOnceAndNotHeld) {
  record(0x0001);
  record(0x0002);
  frame();
  EXPECT_TRUE(mousePressed(0));
  EXPECT_FALSE(mouseHeld(0));
  EXPECT_FALSE(mousePressed(1));
  frame();
  EXPECT_FALSE(mousePressed(0));
}

TEST_F(RawPoll, AHeldButtonIsPressedOnTheFirstFrameAndHeldUntilItsUp) {
  record(0x0004);
  frame();
  EXPECT_TRUE(mousePressed(1));
  EXPECT_TRUE(mouseHeld(1));
  EXPECT_TRUE(mouseHeld(3));  // any other value by its lowest bit
  frame();
  EXPECT_FALSE(mousePressed(1));
  EXPECT_TRUE(mouseHeld(1));
  record(0x0008);
  frame();
  EXPECT_FALSE(mouseHeld(1));
}

// Whole notches only: a fraction is neither rounded up nor carried over to the next event.
TEST_F(RawPoll, WheelNotchesAreWholeAndFractionsAreDropped) {
  struct Case {
    std::vector<std::int16_t> deltas;
    int steps;
  } cases[] = {{{120}, 1}, {{60, 60}, 0}, {{-240}, -2}, {{-119}, 0}, {{240, -120}, 1},
               {{360, 90}, 3}};
  for (const Case& c : cases) {
    for (std::int16_t d : c.deltas) record(0x0400, d);
    frame();
    EXPECT_EQ(wheelSteps(), c.steps) << "first delta " << c.deltas.front();
  }
  frame();
  EXPECT_EQ(wheelSteps(), 0);
}

// Movement is only live with the editor's registration in force; without it the camera looks with
// the game's input, so any stale counts must read as zero.
TEST_F(RawPoll, MouseLookIsLiveOnlyWhenWantedAndRegistered) {
  record(0, 0, 7, -4);
  frame();
  float dx = 1, dy = 1;
  EXPECT_FALSE(mouseLook(dx, dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  setRawMouseFlagsForTest(true, true);
  record(0, 0, 7, -4);
  record(0, 0, 3, 1);
  frame();
  EXPECT_TRUE(mouseLook(dx, dy));
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, -3);
  setRawMouseFlagsForTest(true, false);
}

// An absolute device's first position has nothing to differ from: no jump on registration.
TEST_F(RawPoll, AnAbsoluteDeviceMovesNothingAtFirstThenByScaledDifferences) {
  setRawMouseFlagsForTest(true, true);
  setRawMouse(false);  // also what a fresh registration starts from: no previous position
  setRawMouseFlagsForTest(true, true);
  int width = 0, height = 0;
  os::screenSize(false, width, height);
  record(0, 0, 30000, 30000, 0x0001);
  frame();
  float dx = 1, dy = 1;
  mouseLook(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  record(0, 0, 30000 + 65535 / 4, 30000 - 65535 / 2, 0x0001);
  frame();
  mouseLook(dx, dy);
  EXPECT_EQ(dx, static_cast<float>(std::int64_t{width} * (65535 / 4) / 65535));
  EXPECT_EQ(dy, static_cast<float>(std::int64_t{height} * -(65535 / 2) / 65535));  // toward zero
  int desktop = 0;
  os::screenSize(true, desktop, height);
  record(0, 0, 30000 + 65535 / 4 + 65535, 0, 0x0003);  // the virtual desktop's width
  frame();
  mouseLook(dx, dy);
  EXPECT_EQ(dx, static_cast<float>(desktop));
  setRawMouseFlagsForTest(true, false);
}

// What the mouse did for another program must not turn the camera or click once the game is back.
TEST_F(RawPoll, FocusLossDropsClicksMovementAndWheel) {
  if (!gameWindowFocused()) GTEST_SKIP() << "the game's window isn't in front here";
  setRawMouseFlagsForTest(true, true);
  sim::host().setFocus(sim::Host::Focus::otherProgram);
  record(0x0400, 120, 5, 5);  // the handler still sees the game in front: counted, then dropped
  frame();
  float dx = 1, dy = 1;
  EXPECT_FALSE(gameWindowFocused());
  EXPECT_EQ(wheelSteps(), 0);
  std::uint32_t quiet = lastRawMouseTick();
  record(0x0001 | 0x0004 | 0x0400, 240, 9, 9);  // with the focus away: nothing counted at all
  EXPECT_EQ(lastRawMouseTick(), quiet);
  sim::host().setFocus(sim::Host::Focus::game);
  frame();
  if (!gameWindowFocused()) GTEST_SKIP() << "the window system didn't give the focus back";
  EXPECT_TRUE(mouseLook(dx, dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(wheelSteps(), 0);
  EXPECT_FALSE(mousePressed(0));
  EXPECT_FALSE(mousePressed(1));
  EXPECT_FALSE(mouseHeld(1));
  setRawMouseFlagsForTest(true, false);
}

// A button let go outside the game (or while the editor was closed) must not stay down in the raw
// counters: a drag begun in the game would never end. Releases count whenever they come.
TEST_F(RawPoll, ButtonsAreLetGoAwayFromTheGameAndTheirReleasesAreNeverDropped) {
  if (!gameWindowFocused()) GTEST_SKIP() << "the game's window isn't in front here";
  struct Case {
    const char* name;
    bool leaveTheGame;  // else the editor closes meanwhile
    bool releaseSeen;   // the up record reaches the thread while away
  } cases[] = {{"alt+tab, up record away", true, true},
               {"alt+tab, up record lost", true, false},
               {"editor closed, up record", false, true}};
  for (const Case& c : cases) {
    record(0x0001 | 0x0004);
    frame();
    ASSERT_TRUE(mouseHeld(0) && mouseHeld(1)) << c.name;
    if (c.leaveTheGame) {
      sim::host().setFocus(sim::Host::Focus::otherProgram);
      frame();
    } else {
      setRawMouseFlagsForTest(false, false);
    }
    if (c.releaseSeen) record(0x0002 | 0x0008);
    EXPECT_FALSE(rawButtonDown(0) || rawButtonDown(1)) << c.name;
    sim::host().setFocus(sim::Host::Focus::game);
    setRawMouseFlagsForTest(true, false);
    frame();
    EXPECT_FALSE(mouseHeld(0) || mouseHeld(1)) << c.name;
    EXPECT_FALSE(mousePressed(0) || mousePressed(1)) << c.name;
  }
}

// --- the asynchronous buttons and the window: the machine's own, driven as a user would ------

#define QOR_SKIP_WITHOUT_SYSTEM_MOUSE()                                                          \
  if (!sim::mouseReachesPlugin())                                                      \
  GTEST_SKIP() << "Wine's null driver (no X display): the system's mouse and window can't be set"

// Without raw input (the editor closed, or registration refused) clicks still come this way.
TEST_F(Poll, TheAsynchronousButtonStateHoldsAndPressesWithoutRawInput) {
  QOR_SKIP_WITHOUT_SYSTEM_MOUSE();
  devices().mouseButton(0, true);
  frame();
  EXPECT_TRUE(mouseHeld(0));
  EXPECT_TRUE(mousePressed(0));
  frame();
  EXPECT_TRUE(mouseHeld(0));
  EXPECT_FALSE(mousePressed(0));
  sim::host().setFocus(sim::Host::Focus::none);
  frame();
  EXPECT_FALSE(mouseHeld(0));
  devices().mouseButton(0, false);
}

// Fractions of a minimised or tiny window would blow every pixel size up.
TEST_F(Poll, TheScreenSizeFollowsTheFocusedWindowAbove64Pixels) {
  QOR_SKIP_WITHOUT_SYSTEM_MOUSE();
  frame();
  EXPECT_EQ(screenWidth(), 1920);
  EXPECT_EQ(screenHeight(), 1080);
  struct Case {
    int width, height;
    float seenWidth, seenHeight;
  } cases[] = {{1280, 720, 1280, 720}, {64, 600, 1280, 720}, {800, 64, 1280, 720},
               {65, 65, 65, 65},       {0, 0, 65, 65},       {2560, 1440, 2560, 1440}};
  for (const Case& c : cases) {
    devices().setClientSize(c.width, c.height);
    frame();
    EXPECT_EQ(screenWidth(), c.seenWidth) << c.width << "x" << c.height;
    EXPECT_EQ(screenHeight(), c.seenHeight) << c.width << "x" << c.height;
  }
  sim::host().setFocus(sim::Host::Focus::otherProgram);  // another program's window: not ours
  frame();
  EXPECT_EQ(screenWidth(), 2560);
}

}  // namespace
}  // namespace qor
