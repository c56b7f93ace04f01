// The Windows host's clock is the real performance counter: frames keep to a schedule of 60 a
// second by waiting, and a stall is slept through, so the plug-in measures what the host says.
// The host's time is each frame's scheduled start; the real time may only run behind it, by at
// most the jitter of a late wake-up.

#include <windows.h>

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/platform.h"

namespace {

// The same counter the host reads, in seconds.
double realSeconds() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// User and kernel time of the whole process, in seconds.
double cpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// How far the real time is past the scheduled start `hostSeconds`: never before it, and not
// later than a late wake-up.
void expectOnSchedule(double hostSeconds, const char* what) {
  double behind = realSeconds() - hostSeconds;
  EXPECT_GE(behind, 0.0) << what << ": a frame started early";
  EXPECT_LT(behind, sim::frameJitterSeconds()) << what << ": the schedule slipped";
}

// Frames that don't wait run thousands a second; frames that spin for their wait burn a core.
TEST(WindowsHostClock, PacesFramesToSixtyASecondWithoutBurningACore) {
  sim::resetHost();
  sim::host().runFrame();
  double start = sim::host().clockSeconds(), cpu = cpuSeconds(), wall = realSeconds();
  sim::host().runFrames(60);
  EXPECT_NEAR(sim::host().clockSeconds() - start, 1.0, 1e-4);
  expectOnSchedule(sim::host().clockSeconds(), "60 frames");
  EXPECT_LT(cpuSeconds() - cpu, 0.5 * (realSeconds() - wall)) << "the wait keeps a core busy";
}

// The host's clock moves by exactly the stall, the stall is really slept through, and the next
// frame is a sixtieth again. (A stall shorter than the frame's own work can't be kept by a real
// clock; these are longer.)
TEST(WindowsHostClock, AStallIsSleptThroughAndTheNextFrameIsOrdinaryAgain) {
  const double stalls[] = {0.25, 1.0 / 120};
  for (double stall : stalls) {
    sim::resetHost();
    sim::host().runFrame();
    double start = sim::host().clockSeconds();
    sim::host().stallNextFrame(stall);
    sim::host().runFrame();
    EXPECT_NEAR(sim::host().clockSeconds() - start, stall, 1e-6) << stall;
    expectOnSchedule(sim::host().clockSeconds(), "the stalled frame");
    sim::host().runFrame();
    EXPECT_NEAR(sim::host().clockSeconds() - start, stall + 1.0 / 60, 1e-6) << stall;
    expectOnSchedule(sim::host().clockSeconds(), "the frame after");
  }
}

// A frame that ran long moves the schedule, as a game's long frame does: the next frame starts at
// once, and the ones after it are a sixtieth apart again, not hurried to catch up.
TEST(WindowsHostClock, AFrameThatRanLongMovesTheSchedule) {
  const double overruns[] = {0.040, 0.300};
  for (double overrun : overruns) {
    sim::resetHost();
    sim::host().runFrame();
    double start = sim::host().clockSeconds();
    Sleep(static_cast<DWORD>(overrun * 1000));
    sim::host().runFrame();
    EXPECT_GE(sim::host().clockSeconds() - start, overrun) << overrun;
    expectOnSchedule(sim::host().clockSeconds(), "the frame after the long one");
    double moved = sim::host().clockSeconds();
    sim::host().runFrames(30);
    EXPECT_NEAR(sim::host().clockSeconds() - moved, 0.5, 1e-4) << overrun;
    expectOnSchedule(sim::host().clockSeconds(), "30 frames later");
  }
}

}  // namespace
