#include <gtest/gtest.h>

#include "host/host.h"
#include "platform/os.h"

namespace {

// The plug-in's counter and tick count are the simulated host's virtual clock (on Windows through
// the export of Trovanel.dll, on Linux through the hook table), not the machine's: each frame moves
// them by exactly its length, however long the machine took over it, and nothing else moves them.
TEST(OsClock, MovesByEachFramesLengthOnTheHostsVirtualClock) {
  struct Step {
    double stall;  // below 0: an ordinary frame
    std::int64_t ticks;
    const char* name;
  } steps[] = {
      {-1, 166666, "the first sixtieth"},
      {-1, 166667, "the second, so that three make exactly 50 ms"},
      {-1, 166667, "the third"},
      {0.25, 2500000, "a stall"},
      {0, 0, "a frame of no time"},
      {-1, 166666, "an ordinary frame again"},
  };
  sim::resetHost();
  ASSERT_EQ(os::performanceFrequency(), sim::clockFrequency);
  for (const Step& step : steps) {
    std::int64_t before = os::performanceCounter();
    EXPECT_EQ(os::performanceCounter(), before) << step.name << ": moved between frames";
    if (step.stall >= 0) sim::host().stallNextFrame(step.stall);
    sim::host().runFrame();
    EXPECT_EQ(os::performanceCounter() - before, step.ticks) << step.name;
    EXPECT_EQ(os::performanceCounter(), sim::host().clockTicks()) << step.name;
    EXPECT_EQ(os::tickCount(), sim::host().tickCount()) << step.name;
  }
}

}  // namespace
