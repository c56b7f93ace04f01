#include "input/raw_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "input/bindings.h"
#include "input/keyboard.h"
#include "input_fixture.h"
#include "platform/os.h"

namespace qor {
namespace {

// The process's mouse registration now, or none.
bool mouseRegistration(os::RawInputDevice& out) {
  std::vector<os::RawInputDevice> devices;
  if (!os::registeredRawInputDevices(devices)) return false;
  for (const os::RawInputDevice& d : devices) {
    if (d.usagePage == 1 && d.usage == 2) {
      out = d;
      return true;
    }
  }
  return false;
}

std::ptrdiff_t logLinesWith(const char* text) {
  const auto& lines = sim::host().logLines();
  return std::count_if(lines.begin(), lines.end(),
                       [text](const std::string& l) { return l.find(text) != std::string::npos; });
}

class RawMouseThreadTest : public InputTest {
 protected:
  // Linux: the host's settle has the thread's work done. Windows: the real thread, waited for as
  // long as it takes (a thread that never gets there is the runner's hung case, not a slow one).
  template <typename Done>
  bool eventually(Done done) {
    sim::settleRawInput();
#ifdef _WIN32
    while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
#endif
    return done();
  }
  bool editorRegistered() {
    os::RawInputDevice d;
    return rawMouseRegistered() && mouseRegistration(d) && (d.flags & os::rawInputSink);
  }
  void TearDown() override {
    InputTest::TearDown();
    sim::setGameRawMouse(false);
  }
};

// Each opening runs a thread of its own, and each closing ends it only once the game has its
// mouse back: nothing of the editor's may be left running or registered while it is closed.
TEST_F(RawMouseThreadTest, EachOpeningRunsAThreadAndEachClosingEndsItWithTheGamesMouseBack) {
  sim::setGameRawMouse(true);
  os::RawInputDevice game;
  if (!mouseRegistration(game)) GTEST_SKIP() << "no window for the game's registration here";
  frame();
  for (int round = 0; round < 3; ++round) {
    setRawMouse(true);
    EXPECT_NE(rawMouseThreadId(), 0u) << "round " << round;
    ASSERT_TRUE(eventually([&] { return editorRegistered(); })) << "round " << round;
    setRawMouse(false);
    // No waiting here: the closing returns once the thread is done.
    EXPECT_EQ(rawMouseThreadId(), 0u) << "round " << round;
    EXPECT_FALSE(rawMouseRegistered()) << "round " << round;
    os::RawInputDevice now;
    ASSERT_TRUE(mouseRegistration(now)) << "round " << round;
    EXPECT_EQ(now.target, game.target) << "round " << round;
    EXPECT_EQ(now.flags, game.flags);
    std::uint64_t before = sim::gameRawMouseRecords();
    devices().mouseMove(3, 3);
    if (sim::mouseReachesPlugin()) {
      EXPECT_EQ(sim::gameRawMouseRecords(), before + 1) << "the game's mouse works again";
    }
  }
  // Announced once for the plug-in's life, not once a thread.
  EXPECT_EQ(logLinesWith("mouse: raw input on"), 1);
  EXPECT_EQ(logLinesWith("mouse: raw input on (the game had it: window "), 1);
  EXPECT_EQ(logLinesWith("flags 0x30; given back on leaving)"), 1);
}

// Restoring a registration nobody had would leave the editor's window holding the mouse.
TEST_F(RawMouseThreadTest, WithNoPriorRegistrationClosingRemovesTheEditors) {
  frame();
  setRawMouse(true);
  ASSERT_TRUE(eventually([&] { return editorRegistered(); }));
  EXPECT_EQ(logLinesWith("[QOR] mouse: raw input on"), 1);
  EXPECT_EQ(logLinesWith("the game had it"), 0);
  setRawMouse(false);
  os::RawInputDevice left;
  EXPECT_FALSE(mouseRegistration(left));
  EXPECT_FALSE(rawMouseRegistered());
}

// The thread's own records must reach the poll: movement, buttons and wheel through the counters.
TEST_F(RawMouseThreadTest, RecordsSentToTheEditorsWindowReachThePoll) {
  if (!sim::mouseReachesPlugin()) {
    GTEST_SKIP() << "Wine's null driver (no X display): the system's mouse can't be driven here";
  }
  frame();
  setRawMouse(true);
  frame();
  devices().mouseMove(12, -5);
  devices().mouseMove(1, 1);
  devices().mouseButton(1, true);
  devices().mouseButton(1, false);
  devices().mouseWheel(-120);
  frame();
  float dx = 0, dy = 0;
  EXPECT_TRUE(mouseLook(dx, dy));
  EXPECT_EQ(dx, 13);
  EXPECT_EQ(dy, -4);
  EXPECT_TRUE(mousePressed(1));
  EXPECT_FALSE(mouseHeld(1));
  EXPECT_EQ(wheelSteps(), -1);
  EXPECT_EQ(sim::gameRawMouseRecords(), 0u);
}

// Events of a closed editor must neither move anything later nor silence the controller.
TEST_F(RawMouseThreadTest, EventsWhileTheEditorIsClosedChangeNoCounter) {
  frame();
  setRawMouse(true);
  frame();
  setRawMouse(false);
  frame();
  std::uint32_t quiet = lastRawMouseTick();
  handleRawMouse({0, 0x0001 | 0x0400, 120, 4, 4});  // a record still queued as the editor closed
  RawMotion motion = takeRawMotion();
  EXPECT_EQ(motion.dx, 0);
  EXPECT_EQ(motion.wheel, 0);
  EXPECT_EQ(rawButtonPresses(0), 0u);
  EXPECT_EQ(lastRawMouseTick(), quiet);
}

// The thread never calls the host (the simulated one stops the run if it does): the opening waits
// for its start and writes what it queued, so the line is there in the frame the editor opens.
TEST_F(RawMouseThreadTest, TheStartsLinesAreInTheLogWhenTheOpeningReturns) {
  frame();
  setRawMouse(true);
  EXPECT_TRUE(rawMouseRegistered());
  EXPECT_EQ(logLinesWith("[QOR] mouse: raw input on"), 1);
}

// Unloading with the editor open must not leave a thread behind nor the mouse registered to a
// window that's gone; the stop returns only once both are so.
TEST_F(RawMouseThreadTest, StoppingEndsTheThreadAndGivesTheMouseBack) {
  stopRawMouse();  // never started: nothing
  EXPECT_EQ(rawMouseThreadId(), 0u);
  frame();
  setRawMouse(true);
  ASSERT_TRUE(eventually([&] { return editorRegistered(); }));
  stopRawMouse();
  EXPECT_EQ(rawMouseThreadId(), 0u);
  EXPECT_FALSE(rawMouseWanted());
  os::RawInputDevice left;
  EXPECT_FALSE(mouseRegistration(left));
  EXPECT_EQ(logLinesWith("did not stop"), 0);
}

// A second load in the same process starts from what the first left unless the reset forgets it
// all: keys, counters, the announcement, and a thread still running (the unload with the editor
// open) is stopped first.
TEST_F(RawMouseThreadTest, ResetInputStopsTheThreadAndStartsEverythingAfresh) {
  resetInput();  // nothing ran yet: safe
  frame();
  sim::host().keyDown(keyA);
  setRawMouse(true);
  ASSERT_TRUE(editorRegistered());
  handleRawMouse({0, 0x0001 | 0x0400, 120, 0, 0});
  frame();
  ASSERT_TRUE(keyHeldRaw(keyA));
  resetInput();
  EXPECT_EQ(rawMouseThreadId(), 0u);
  EXPECT_FALSE(rawMouseWanted() || rawMouseRegistered());
  os::RawInputDevice left;
  EXPECT_FALSE(mouseRegistration(left));
  EXPECT_FALSE(keyHeldRaw(keyA) || keyPressedRaw(keyA) || mousePressed(0));
  EXPECT_EQ(keyboardPresses(keyA), 0u);
  EXPECT_EQ(rawButtonPresses(0), 0u);
  EXPECT_EQ(wheelSteps(), 0);
  EXPECT_FALSE(lastInputWasPad());
  setRawMouse(true);
  EXPECT_EQ(logLinesWith("[QOR] mouse: raw input on"), 2) << "announced again by the new load";
  sim::host().keyUp(keyA);
}

}  // namespace
}  // namespace qor
