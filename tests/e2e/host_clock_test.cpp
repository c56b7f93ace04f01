// The Windows host's paced clock is the real performance counter: frames keep to a schedule of 60
// a second by waiting, and a stall is slept through, so the plug-in measures what the host says.
// The host's time is each frame's scheduled start, and the real time may only run behind it. Only
// those lower bounds are checked: how far behind a busy machine runs is no fault of the host's.

#include <windows.h>

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/platform.h"
#include "platform/win32/sim_clock.h"

namespace {

// The same counter the host reads, in seconds.
double realSeconds() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A host that paces its frames in real time, as qor-sim's does unless told otherwise.
void pacedHost() {
  sim::setRealTimePacing(true);
  sim::resetHost();
}

// A frame never starts before its scheduled start: the real time is at or past the host's.
void expectNotEarly(double hostSeconds, const char* what) {
  EXPECT_GE(realSeconds() - hostSeconds, 0.0) << what << ": a frame started early";
}

// Frames that don't wait run thousands a second, and the plug-in would measure next to no time.
TEST(WindowsHostClock, PacesFramesToSixtyASecond) {
  pacedHost();
  sim::host().runFrame();
  double start = sim::host().clockSeconds();
  sim::host().runFrames(60);
  EXPECT_GE(sim::host().clockSeconds() - start, 1.0 - 1e-4);
  expectNotEarly(sim::host().clockSeconds(), "60 frames");
}

// The host's clock moves by exactly the stall, the stall is really slept through, and the next
// frame is a sixtieth again. (A stall shorter than the frame's own work can't be kept by a real
// clock; these are longer.)
TEST(WindowsHostClock, AStallIsSleptThroughAndTheNextFrameIsOrdinaryAgain) {
  const double stalls[] = {0.25, 1.0 / 120};
  for (double stall : stalls) {
    pacedHost();
    sim::host().runFrame();
    double start = sim::host().clockSeconds();
    sim::host().stallNextFrame(stall);
    sim::host().runFrame();
    EXPECT_GE(sim::host().clockSeconds() - start, stall - 1e-6) << stall;
    expectNotEarly(sim::host().clockSeconds(), "the stalled frame");
    double stalled = sim::host().clockSeconds();
    sim::host().runFrame();
    EXPECT_GE(sim::host().clockSeconds() - stalled, 1.0 / 60 - 1e-6) << stall;
    expectNotEarly(sim::host().clockSeconds(), "the frame after");
  }
}

// A frame that ran long moves the schedule, as a game's long frame does: the next frame starts at
// once, and the ones after it are a sixtieth apart again, not hurried to catch up.
TEST(WindowsHostClock, AFrameThatRanLongMovesTheSchedule) {
  const double overruns[] = {0.040, 0.300};
  for (double overrun : overruns) {
    pacedHost();
    sim::host().runFrame();
    double start = sim::host().clockSeconds();
    Sleep(static_cast<DWORD>(overrun * 1000));
    sim::host().runFrame();
    EXPECT_GE(sim::host().clockSeconds() - start, overrun) << overrun;
    expectNotEarly(sim::host().clockSeconds(), "the frame after the long one");
    double moved = sim::host().clockSeconds();
    sim::host().runFrames(30);
    EXPECT_GE(sim::host().clockSeconds() - moved, 0.5 - 1e-4) << overrun;
    expectNotEarly(sim::host().clockSeconds(), "30 frames later");
  }
}

// The plug-in reads the virtual clock through the export, and must find none while frames are
// paced: its readings would stand still between frames the machine really waits for.
TEST(WindowsHostClock, TheVirtualClockIsExportedOnlyWhileFramesAreNotPaced) {
  auto find = reinterpret_cast<QorSimClockFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"Trovanel.dll"), "qorSimClock")));
  ASSERT_NE(find, nullptr);
  const QorSimClock* clock = find();
  ASSERT_NE(clock, nullptr) << "a virtual host by default";
  EXPECT_EQ(clock->size, sizeof(QorSimClock));
  EXPECT_EQ(clock->performanceFrequency, sim::clockFrequency);
  sim::host().stallNextFrame(0.25);
  sim::host().runFrame();
  EXPECT_EQ(clock->performanceCounter(), sim::host().clockTicks());
  EXPECT_EQ(clock->tickCount(), sim::host().tickCount());
  pacedHost();
  EXPECT_EQ(find(), nullptr);
}

}  // namespace
